// Nestwork model/plan.js: the plan and its edits, each with the record that undoes it; walking, finding,
// counting; the names order that sorting and Explorer share.
Planner.part('plan', [], function () {
  'use strict';

  var FOLDER = 'folder';
  var FILE = 'file';

  // Root at 0; far deeper plans overflow JSON.stringify on save.
  var MAX_DEPTH = 80;

  var DIGITS = '0123456789abcdefghijklmnopqrstuvwxyz';
  var SEQ_LIMIT = 1000000;

  var seq = 0;
  var lastMs = -1;
  var lastMsText = '';


  function uid() {
    seq = (seq + 1) % SEQ_LIMIT;
    var now = Date.now();
    if (now !== lastMs) {
      lastMs = now;
      lastMsText = now.toString(36);
    }
    return 'n' + lastMsText + seq.toString(36) + drawRandomDigits();
  }

  // toString(36)'s first four digits, cheaper; toString itself where rounding could differ.
  function drawRandomDigits() {
    var r = Math.random();
    var f = r * 36;
    var d1 = f | 0;
    f = (f - d1) * 36;
    var d2 = f | 0;
    f = (f - d2) * 36;
    var d3 = f | 0;
    f = (f - d3) * 36;
    var d4 = f | 0;
    f -= d4;
    if (f < 1e-6 || f > 1 - 1e-6) return r.toString(36).slice(2, 6);
    return DIGITS[d1] + DIGITS[d2] + DIGITS[d3] + DIGITS[d4];
  }

  function makeNode(id, name, type, note, children) {
    return { id: id, name: name, type: type, note: note, children: children };
  }

  function node(name, type, children) {
    return makeNode(uid(), name, type === FILE ? FILE : FOLDER, '', Array.isArray(children) ? children : []);
  }

  function starterDoc() {
    var root = node('my-project', FOLDER, [
      node('src', FOLDER, [
        node('app', FOLDER, [node('layout.tsx', FILE), node('page.tsx', FILE)]),
        node('components', FOLDER, [node('nestwork-tree.tsx', FILE), node('toolbar.tsx', FILE)]),
        node('lib', FOLDER, [node('tree-model.ts', FILE)])
      ]),
      node('public', FOLDER, [node('favicon.svg', FILE)]),
      node('package.json', FILE),
      node('README.md', FILE)
    ]);
    return { version: 1, root: root };
  }


  // `leave`, when given, is called with each folder and its depth once its children are walked.
  function walk(start, visit, startDepth, leave) {
    var base = startDepth || 0;
    visit(start, base);
    if (start.type !== FOLDER) return;
    var lists = [start.children];
    var owners = leave ? [start] : null;
    var next = [0];
    var top = 0;
    while (top >= 0) {
      var list = lists[top];
      var i = next[top];
      if (i >= list.length) {
        if (owners !== null) leave(owners[top], base + top);
        top--;
        continue;
      }
      next[top] = i + 1;
      var child = list[i];
      visit(child, base + top + 1);
      // After visit(), which may make a file a folder.
      if (child.type === FOLDER) {
        top++;
        lists[top] = child.children;
        if (owners !== null) owners[top] = child;
        next[top] = 0;
      }
    }
  }

  // The path of the last node found, as nodes and their indices: an edit looks up one node, its parent
  // or a new neighbour several times over, and a whole search walks half the plan on average.
  var lastPath = null;

  function find(root, id) {
    if (root.id === id) return { node: root, parent: null, index: -1, depth: 0, ancestors: [] };
    if (root.type !== FOLDER) return null;
    var near = findNearLast(root, id);
    if (near) return near;
    // Copied only for the hit.
    var path = [root];
    var next = [0];
    var top = 0;
    while (top >= 0) {
      var parent = path[top];
      var kids = parent.children;
      var i = next[top];
      if (i >= kids.length) {
        top--;
        continue;
      }
      next[top] = i + 1;
      var child = kids[i];
      if (child.id === id) {
        var nodes = path.slice(0, top + 1);
        nodes.push(child);
        var indices = [-1];
        for (var d = 1; d <= top; d++) indices.push(next[d - 1] - 1);
        indices.push(i);
        lastPath = { nodes: nodes, indices: indices };
        return refAt(nodes, indices, top + 1);
      }
      if (child.type === FOLDER && child.children.length > 0) {
        top++;
        path[top] = child;
        next[top] = 0;
      }
    }
    return null;
  }

  function refAt(nodes, indices, depth) {
    return { node: nodes[depth], parent: nodes[depth - 1], index: indices[depth], depth: depth,
      ancestors: nodes.slice(0, depth) };
  }

  // On the remembered path, among the last node's children or among its siblings; only while every
  // step of that path still holds.
  function findNearLast(root, id) {
    var last = lastPath;
    if (!last || last.nodes[0] !== root) return null;
    var nodes = last.nodes;
    var indices = last.indices;
    for (var d = 1; d < nodes.length; d++) {
      var up = nodes[d - 1];
      if (up.type !== FOLDER || up.children[indices[d]] !== nodes[d]) {
        lastPath = null;
        return null;
      }
    }
    var deepest = nodes.length - 1;
    for (d = deepest; d >= 1; d--) {
      if (nodes[d].id === id) return refAt(nodes, indices, d);
    }
    return findAmongChildren(nodes, indices, deepest, id) || findAmongChildren(nodes, indices, deepest - 1, id);
  }

  function findAmongChildren(nodes, indices, depth, id) {
    var folder = nodes[depth];
    if (folder.type !== FOLDER) return null;
    var kids = folder.children;
    for (var i = 0; i < kids.length; i++) {
      if (kids[i].id !== id) continue;
      var path = nodes.slice(0, depth + 1);
      path.push(kids[i]);
      var at = indices.slice(0, depth + 1);
      at.push(i);
      lastPath = { nodes: path, indices: at };
      return refAt(path, at, depth + 1);
    }
    return null;
  }

  function pathOf(ref) {
    var path = '';
    var ancestors = ref.ancestors;
    for (var i = 0; i < ancestors.length; i++) path += ancestors[i].name + '/';
    return path + ref.node.name;
  }

  // The path as shown to people: a folder's ends with "/".
  function labelPath(ref) {
    return pathOf(ref) + (ref.node.type === FOLDER ? '/' : '');
  }

  // The node and everything inside it.
  function countEntries(start) {
    var count = 0;
    walk(start, function () {
      count++;
    });
    return count;
  }

  function countStats(root) {
    var folders = 0;
    var files = 0;
    var depth = 0;
    walk(root, function (n, d) {
      if (n.type === FOLDER) folders++;
      else files++;
      if (d + 1 > depth) depth = d + 1;
    });
    return { folders: folders, files: files, depth: depth };
  }

  function findBottomDepth(start, startDepth) {
    var bottom = startDepth;
    walk(start, function (n, d) {
      if (d > bottom) bottom = d;
    }, startDepth);
    return bottom;
  }

  var REFUSED = {
    unknownId: 'unknown-id',
    root: 'root',
    fileParent: 'file-parent',
    depth: 'depth',
    ownSubtree: 'own-subtree',
    hasChildren: 'has-children',
    notFolder: 'not-folder',
    unchanged: 'unchanged',
    noOutdent: 'no-outdent',
    besideRoot: 'beside-root'
  };

  function refuse(reason) {
    return { done: false, reason: reason };
  }

  function done(undo) {
    return { done: true, undo: undo };
  }

  function clampIndex(index, length) {
    var at = typeof index === 'number' && index === index ? Math.floor(index) : length;
    return at < 0 ? 0 : at > length ? length : at;
  }

  function insertNode(root, parentId, index, child) {
    var ref = find(root, parentId);
    if (!ref) return refuse(REFUSED.unknownId);
    if (ref.node.type !== FOLDER) return refuse(REFUSED.fileParent);
    if (findBottomDepth(child, ref.depth + 1) > MAX_DEPTH) return refuse(REFUSED.depth);
    ref.node.children.splice(clampIndex(index, ref.node.children.length), 0, child);
    return done({ op: 'remove', id: child.id });
  }

  function removeNode(root, id) {
    var ref = find(root, id);
    if (!ref) return refuse(REFUSED.unknownId);
    if (!ref.parent) return refuse(REFUSED.root);
    ref.parent.children.splice(ref.index, 1);
    return done({ op: 'insert', parentId: ref.parent.id, index: ref.index, node: ref.node });
  }

  // `index` counts once the node has left its old place.
  function moveNode(root, id, parentId, index) {
    var ref = find(root, id);
    if (!ref) return refuse(REFUSED.unknownId);
    if (!ref.parent) return refuse(REFUSED.root);
    var target = find(root, parentId);
    if (!target) return refuse(REFUSED.unknownId);
    if (target.node === ref.node || target.ancestors.indexOf(ref.node) !== -1) return refuse(REFUSED.ownSubtree);
    if (target.node.type !== FOLDER) return refuse(REFUSED.fileParent);
    if (findBottomDepth(ref.node, target.depth + 1) > MAX_DEPTH) return refuse(REFUSED.depth);
    ref.parent.children.splice(ref.index, 1);
    var kids = target.node.children;
    var at = clampIndex(index, kids.length);
    if (target.node === ref.parent && at === ref.index) {
      kids.splice(at, 0, ref.node);
      return refuse(REFUSED.unchanged);
    }
    kids.splice(at, 0, ref.node);
    return done({ op: 'move', id: id, parentId: ref.parent.id, index: ref.index });
  }

  function setType(root, id, type) {
    var ref = find(root, id);
    if (!ref) return refuse(REFUSED.unknownId);
    var next = type === FILE ? FILE : FOLDER;
    var n = ref.node;
    if (n.type === next) return refuse(REFUSED.unchanged);
    if (n.children.length > 0) return refuse(REFUSED.hasChildren);
    n.type = next;
    n.children = [];
    return done({ op: 'type', id: id, type: next === FILE ? FOLDER : FILE });
  }

  function renameNode(root, id, name) {
    var ref = find(root, id);
    if (!ref) return refuse(REFUSED.unknownId);
    if (typeof name !== 'string' || name === '' || name === ref.node.name) return refuse(REFUSED.unchanged);
    var before = ref.node.name;
    ref.node.name = name;
    return done({ op: 'rename', id: id, name: before });
  }

  function setNote(root, id, note) {
    var ref = find(root, id);
    if (!ref) return refuse(REFUSED.unknownId);
    var text = typeof note === 'string' ? note : '';
    if (text === ref.node.note) return refuse(REFUSED.unchanged);
    var before = ref.node.note;
    ref.node.note = text;
    return done({ op: 'note', id: id, note: before });
  }

  // The rule marks: `optional` on any entry, `more` (may hold entries the plan leaves out) on a
  // folder. A mark that is off is no member at all.
  var MARKS = { optional: true, more: true };

  function setMark(root, id, mark, on) {
    var ref = find(root, id);
    if (!ref || MARKS[mark] !== true) return refuse(REFUSED.unknownId);
    if (mark === 'more' && ref.node.type !== FOLDER) return refuse(REFUSED.notFolder);
    var before = ref.node[mark] === true;
    if (before === (on === true)) return refuse(REFUSED.unchanged);
    if (on === true) ref.node[mark] = true;
    else delete ref.node[mark];
    return done({ op: 'mark', id: id, mark: mark, on: before });
  }

  function isDigit(c) {
    return c >= 48 && c <= 57;
  }

  // Explorer's order: no case, digit runs by value (file2 < file10), then exact text.
  function compareNames(a, b) {
    var x = a.toLowerCase();
    var y = b.toLowerCase();
    var i = 0;
    var j = 0;
    while (i < x.length && j < y.length) {
      var c = x.charCodeAt(i);
      var d = y.charCodeAt(j);
      if (isDigit(c) && isDigit(d)) {
        var si = i;
        var sj = j;
        while (i < x.length && isDigit(x.charCodeAt(i))) i++;
        while (j < y.length && isDigit(y.charCodeAt(j))) j++;
        var ri = si;
        var rj = sj;
        while (ri < i - 1 && x.charCodeAt(ri) === 48) ri++;
        while (rj < j - 1 && y.charCodeAt(rj) === 48) rj++;
        if (i - ri !== j - rj) return i - ri - (j - rj);
        for (; ri < i; ri++, rj++) {
          if (x.charCodeAt(ri) !== y.charCodeAt(rj)) return x.charCodeAt(ri) - y.charCodeAt(rj);
        }
        continue;
      }
      if (c !== d) return c - d;
      i++;
      j++;
    }
    if (x.length - i !== y.length - j) return x.length - i - (y.length - j);
    return a < b ? -1 : a > b ? 1 : 0;
  }

  function compareEntries(a, b) {
    if (a.type !== b.type) return a.type === FOLDER ? -1 : 1;
    return compareNames(a.name, b.name);
  }

  function isSortedEntries(list) {
    for (var i = 1; i < list.length; i++) {
      if (compareEntries(list[i - 1], list[i]) > 0) return false;
    }
    return true;
  }

  // Folders, then files, in Explorer's order, all the way down.
  function sortFolder(root, id) {
    var ref = find(root, id);
    if (!ref) return refuse(REFUSED.unknownId);
    if (ref.node.type !== FOLDER) return refuse(REFUSED.notFolder);
    var orders = [];
    walk(ref.node, function (n) {
      if (n.type !== FOLDER || isSortedEntries(n.children)) return;
      orders.push({ id: n.id, ids: n.children.map(idOf) });
      n.children.sort(compareEntries);
    });
    return orders.length ? done({ op: 'order', orders: orders }) : refuse(REFUSED.unchanged);
  }

  function idOf(n) {
    return n.id;
  }

  function restoreOrder(root, orders) {
    var undone = [];
    for (var k = 0; k < orders.length; k++) {
      var ref = find(root, orders[k].id);
      if (!ref || ref.node.type !== FOLDER) return refuse(REFUSED.unknownId);
      var byId = new Map();
      var kids = ref.node.children;
      for (var i = 0; i < kids.length; i++) byId.set(kids[i].id, kids[i]);
      var ids = orders[k].ids;
      if (ids.length !== kids.length || !ids.every(function (x) { return byId.has(x); })) {
        return refuse(REFUSED.unknownId);
      }
      undone.push({ id: orders[k].id, ids: kids.map(idOf) });
      ref.node.children = ids.map(function (x) { return byId.get(x); });
    }
    return done({ op: 'order', orders: undone });
  }

  function applyChange(root, change) {
    if (!isRecord(change)) return refuse(REFUSED.unknownId);
    switch (change.op) {
      case 'insert': return insertNode(root, change.parentId, change.index, change.node);
      case 'remove': return removeNode(root, change.id);
      case 'move': return moveNode(root, change.id, change.parentId, change.index);
      case 'type': return setType(root, change.id, change.type);
      case 'rename': return renameNode(root, change.id, change.name);
      case 'note': return setNote(root, change.id, change.note);
      case 'mark': return setMark(root, change.id, change.mark, change.on);
      case 'order': return restoreOrder(root, change.orders);
      default: return refuse(REFUSED.unknownId);
    }
  }


  function isRecord(value) {
    return typeof value === 'object' && value !== null;
  }

  // ---- edits the commands decide ----

  // Into the folder just above, at its end.
  function indentNode(root, id) {
    var ref = find(root, id);
    if (!ref) return refuse(REFUSED.unknownId);
    var above = ref.parent && ref.index > 0 ? ref.parent.children[ref.index - 1] : null;
    if (!above || above.type !== FOLDER) return refuse(REFUSED.fileParent);
    return moveNode(root, id, above.id, above.children.length);
  }

  // Out of its folder, just after it.
  function outdentNode(root, id) {
    var ref = find(root, id);
    if (!ref) return refuse(REFUSED.unknownId);
    if (ref.depth < 2) return refuse(REFUSED.noOutdent);
    var grandparent = ref.ancestors[ref.ancestors.length - 2];
    var result = moveNode(root, id, grandparent.id, grandparent.children.indexOf(ref.parent) + 1);
    return result.done ? result : refuse(REFUSED.noOutdent);
  }

  // Before, after or into the target row, as a drop puts it.
  function dropNode(root, id, targetId, where) {
    var target = find(root, targetId);
    if (!target || id === targetId) return refuse(REFUSED.unknownId);
    if (where === 'into') return moveNode(root, id, target.node.id, target.node.children.length);
    if (!target.parent) return refuse(REFUSED.besideRoot);
    var kids = target.parent.children;
    var at = target.index + (where === 'after' ? 1 : 0);
    // The index counts children after the node left its place.
    var from = -1;
    for (var i = 0; i < kids.length; i++) if (kids[i].id === id) from = i;
    if (from >= 0 && from < at) at--;
    return moveNode(root, id, target.parent.id, at);
  }

  var NAME_MAX = 80;
  var SLASHES_RE = /[/\\]/g;
  var SEPARATOR_RE = /[/\\]/;
  var SPACES_RE = /\s+/g;

  function cleanName(value) {
    return String(value).replace(SLASHES_RE, '-').replace(SPACES_RE, ' ').trim();
  }

  // What a typed name becomes: no separators, one space between words, at most NAME_MAX characters.
  function sanitizeName(value) {
    return cleanName(value).slice(0, NAME_MAX);
  }

  // Whether sanitizeName cuts the value at NAME_MAX.
  function isNameCut(value) {
    return cleanName(value).length > NAME_MAX;
  }

  // The first "name copy", "name copy 2"… no sibling has, shortened for the suffix to fit.
  function copyName(name, siblings) {
    var taken = new Set();
    for (var k = 0; k < siblings.length; k++) taken.add(siblings[k].name);
    for (var i = 1; ; i++) {
      var suffix = i === 1 ? ' copy' : ' copy ' + i;
      var base = name;
      while (base && !sanitizeName(base + suffix).endsWith(suffix.trim())) base = base.slice(0, -1);
      var candidate = sanitizeName(base + suffix);
      if (!taken.has(candidate)) return candidate;
    }
  }

  // What the model published before its edits took records: true when the node moved.
  function indent(ref) {
    return indentNode(ref.ancestors.length ? ref.ancestors[0] : ref.node, ref.node.id).done;
  }

  function outdent(ref) {
    return outdentNode(ref.ancestors.length ? ref.ancestors[0] : ref.node, ref.node.id).done;
  }

  return {
    FOLDER: FOLDER,
    FILE: FILE,
    MAX_DEPTH: MAX_DEPTH,
    REFUSED: REFUSED,
    uid: uid,
    makeNode: makeNode,
    node: node,
    starterDoc: starterDoc,
    walk: walk,
    find: find,
    pathOf: pathOf,
    countStats: countStats,
    isRecord: isRecord,
    insertNode: insertNode,
    removeNode: removeNode,
    moveNode: moveNode,
    setType: setType,
    renameNode: renameNode,
    setNote: setNote,
    sortFolder: sortFolder,
    compareNames: compareNames,
    applyChange: applyChange,
    setMark: setMark,
    labelPath: labelPath,
    countEntries: countEntries,
    indentNode: indentNode,
    outdentNode: outdentNode,
    dropNode: dropNode,
    NAME_MAX: NAME_MAX,
    SEPARATOR_RE: SEPARATOR_RE,
    sanitizeName: sanitizeName,
    isNameCut: isNameCut,
    copyName: copyName,
    indent: indent,
    outdent: outdent
  };
});
