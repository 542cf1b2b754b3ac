// Nestwork model/names.js: names Windows cannot use, for a whole plan and kept up to date edit by edit.
Planner.part('names', ['plan', 'rules'], function (plan, rules) {
  'use strict';

  var FOLDER = plan.FOLDER;
  var find = plan.find;
  var walk = plan.walk;
  var isRecord = plan.isRecord;
  var isPatternName = rules.isPatternName;

  // Banned in Windows names ("/" splits one); device names, bare or with an extension.
  var WIN_BAD_CHAR_RE = /[<>:"|?*\\/\u0000-\u001f]/;
  var WIN_DEVICE_RE = /^(con|prn|aux|nul|com[1-9\u00b9\u00b2\u00b3]|lpt[1-9\u00b9\u00b2\u00b3])(\.|$)/i;
  // ext4, APFS and zip tools take 255 bytes a name; NTFS takes 255 UTF-16 units.
  var NAME_BYTES_MAX = 255;
  var TOO_LONG = 'Longer than 255 bytes in UTF-8: too long for most file systems';

  // A pattern names no one entry on disk.
  function describeWindowsProblem(name) {
    if (isPatternName(name)) return '';
    var bad = WIN_BAD_CHAR_RE.exec(name);
    if (bad) {
      return bad[0] < ' ' ? 'Windows does not allow control characters in a name' :
        'Windows does not allow \u201c' + bad[0] + '\u201d in a name';
    }
    var device = WIN_DEVICE_RE.exec(name);
    if (device) return '\u201c' + device[1] + '\u201d is a device name on Windows';
    var last = name.charCodeAt(name.length - 1);
    if (last === 46 || last === 32) return 'Windows drops a dot or space at the end of a name';
    return isTooLong(name) ? TOO_LONG : '';
  }

  // A UTF-16 unit is at most 3 bytes of UTF-8, so short names need no count.
  function isTooLong(name) {
    return name.length > NAME_BYTES_MAX / 3 && utf8Length(name) > NAME_BYTES_MAX;
  }

  // A lone surrogate counts as the U+FFFD it is written as.
  function utf8Length(text) {
    var bytes = 0;
    for (var i = 0; i < text.length; i++) {
      var c = text.charCodeAt(i);
      if (c < 0x80) bytes += 1;
      else if (c < 0x800) bytes += 2;
      else if (c >= 0xd800 && c < 0xdc00 && isLowSurrogate(text.charCodeAt(i + 1))) {
        bytes += 4;
        i++;
      } else bytes += 3;
    }
    return bytes;
  }

  function isLowSurrogate(c) {
    return c >= 0xdc00 && c <= 0xdfff;
  }

  // A root folder named "." stands for the folder the plan goes into, as `tree` draws the current one.
  function isHereRoot(root) {
    return root.name === '.' && root.type === FOLDER;
  }

  // A map of id to reason; also siblings equal but for case, as Windows keeps one.
  function findWindowsNameProblems(root) {
    var problems = checkSubtree(new Map(), root);
    if (isHereRoot(root)) problems.delete(root.id);
    return problems;
  }

  function checkSubtree(problems, top) {
    walk(top, function (n) {
      var reason = describeWindowsProblem(n.name);
      if (reason) problems.set(n.id, reason);
      if (n.type === FOLDER) markClashes(problems, n.children);
    });
    return problems;
  }

  // Brings `problems` of the plan before an edit up to date by the record that undoes it, rechecking
  // only the folders the edit touched: a whole check walks the plan. False when it cannot tell.
  function updateWindowsNameProblems(problems, root, undo) {
    if (!isRecord(undo)) return false;
    var ref;
    switch (undo.op) {
      case 'note':
      case 'mark':
        return true;
      case 'type':
        if (undo.id === root.id) recheckRoot(problems, root);
        return true;
      case 'types':
        if (Array.isArray(undo.ids) && undo.ids.indexOf(root.id) !== -1) recheckRoot(problems, root);
        return true;
      case 'rename':
        ref = find(root, undo.id);
        if (!ref) return false;
        if (ref.parent) recheckFolder(problems, ref.parent);
        else recheckRoot(problems, ref.node);
        return true;
      case 'remove':
        ref = find(root, undo.id);
        if (!ref || !ref.parent) return false;
        checkSubtree(problems, ref.node);
        recheckFolder(problems, ref.parent);
        return true;
      case 'insert':
        if (!isRecord(undo.node)) return false;
        walk(undo.node, function (n) { problems.delete(n.id); });
        return recheckFolderById(problems, root, undo.parentId);
      case 'move':
        ref = find(root, undo.id);
        if (!ref || !ref.parent) return false;
        recheckFolder(problems, ref.parent);
        return ref.parent.id === undo.parentId || recheckFolderById(problems, root, undo.parentId);
      case 'order':
        return Array.isArray(undo.orders) && undo.orders.every(function (order) {
          return recheckFolderById(problems, root, order.id);
        });
      case 'lists':
        return recheckLists(problems, root, undo);
      default:
        return false;
    }
  }

  // The entries that left go, those that came are checked whole, and each listed folder again.
  function recheckLists(problems, root, undo) {
    if (!Array.isArray(undo.lists) || !Array.isArray(undo.nodes)) return false;
    undo.nodes.forEach(function (gone) {
      walk(gone, function (n) { problems.delete(n.id); });
    });
    var folders = plan.foldersOf(undo);
    if (!folders) {
      folders = plan.findAll(root, undo.lists.map(function (list) { return list.id; })).map(function (ref) { return ref.node; });
      if (folders.length !== undo.lists.length) return false;
    }
    var before = new Set();
    undo.lists.forEach(function (list) {
      list.ids.forEach(function (id) { before.add(id); });
    });
    folders.forEach(function (folder) {
      folder.children.forEach(function (kid) {
        if (!before.has(kid.id)) checkSubtree(problems, kid);
      });
      recheckFolder(problems, folder);
    });
    return true;
  }

  function recheckFolderById(problems, root, id) {
    var ref = find(root, id);
    if (!ref || ref.node.type !== FOLDER) return false;
    recheckFolder(problems, ref.node);
    return true;
  }

  // As the whole check leaves them: a child's own name problem wins over a clash.
  function recheckFolder(problems, folder) {
    var kids = folder.children;
    for (var i = 0; i < kids.length; i++) problems.delete(kids[i].id);
    markClashes(problems, kids);
    for (var j = 0; j < kids.length; j++) {
      var reason = describeWindowsProblem(kids[j].name);
      if (reason) problems.set(kids[j].id, reason);
    }
  }

  function recheckRoot(problems, n) {
    var reason = isHereRoot(n) ? '' : describeWindowsProblem(n.name);
    if (reason) problems.set(n.id, reason);
    else problems.delete(n.id);
  }

  function markClashes(problems, kids) {
    if (kids.length < 2) return;
    var seen = new Map();
    for (var i = 0; i < kids.length; i++) {
      if (isPatternName(kids[i].name)) continue;
      var key = kids[i].name.toLowerCase();
      var first = seen.get(key);
      if (first === undefined) {
        seen.set(key, kids[i]);
        continue;
      }
      markClash(problems, kids[i], first);
      markClash(problems, first, kids[i]);
    }
  }

  // Set before the node's visit, so its own name problem wins.
  function markClash(problems, n, other) {
    problems.set(n.id, n.name === other.name ? 'Another entry in this folder has the same name' :
      'Windows sees this as the same name as \u201c' + other.name + '\u201d');
  }

  // The check of one plan, kept: whole for a plan it has not seen, then brought up to date by each
  // edit's undo record, as a whole check walks every node.
  function makeNameCheck() {
    var problems = null;
    var checked = null;
    return {
      problemsOf: function (root) {
        if (problems === null || checked !== root) {
          problems = findWindowsNameProblems(root);
          checked = root;
        }
        return problems;
      },
      followEdit: function (root, undo) {
        if (problems !== null && checked === root && !updateWindowsNameProblems(problems, root, undo)) problems = null;
      }
    };
  }

  return {
    findWindowsNameProblems: findWindowsNameProblems,
    updateWindowsNameProblems: updateWindowsNameProblems,
    makeNameCheck: makeNameCheck,
    isTooLong: isTooLong,
    utf8Length: utf8Length,
    isHereRoot: isHereRoot,
    TOO_LONG: TOO_LONG
  };
});
