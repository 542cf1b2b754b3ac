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
  // The id's pieces, joined: a join makes one flat string, where `+` would leave a rope that every
  // save then walks again (an imported plan's ids all come from here).
  var idParts = ['n', '', '', ''];

  function uid() {
    seq = (seq + 1) % SEQ_LIMIT;
    var now = Date.now();
    if (now !== lastMs) {
      lastMs = now;
      idParts[1] = now.toString(36);
    }
    idParts[2] = seq.toString(36);
    idParts[3] = drawRandomDigits();
    return idParts.join('');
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

  // Every folder is checked before any is changed: a refusal changes nothing.
  function restoreOrder(root, orders) {
    var found = [];
    for (var k = 0; k < orders.length; k++) {
      var ref = find(root, orders[k].id);
      if (!ref || ref.node.type !== FOLDER) return refuse(REFUSED.unknownId);
      var byId = new Map();
      var kids = ref.node.children;
      for (var i = 0; i < kids.length; i++) byId.set(kids[i].id, kids[i]);
      var ids = orders[k].ids;
      if (ids.length !== kids.length || byId.size !== kids.length || !ids.every(function (x) { return byId.has(x); })) {
        return refuse(REFUSED.unknownId);
      }
      found.push({ folder: ref.node, byId: byId, ids: ids });
    }
    var undone = [];
    for (var j = 0; j < found.length; j++) {
      var f = found[j];
      undone.push({ id: f.folder.id, ids: f.folder.children.map(idOf) });
      f.folder.children = f.ids.map(function (x) { return f.byId.get(x); });
    }
    return done({ op: 'order', orders: undone });
  }

  // ---- several entries at once ----

  // The refs (as find gives them) of the nodes with these ids, in the plan's order, in one walk.
  function findAll(root, ids) {
    return findSelected(root, ids, undefined, true).refs;
  }

  // One walk for a selection: the refs of its topmost entries (inside no other one of them: what an
  // edit moves, each with all it holds), and how many of the ids it found, how many are folders and how
  // many of those hold entries. `extraId`: a node whose ref to give too (`extra`), wherever it lies;
  // `all`: the refs of all it found too (`refs`).
  function findSelected(root, ids, extraId, all) {
    var wanted = ids instanceof Set ? ids : new Set(ids);
    var found = { tops: [], count: 0, folders: 0, full: 0, extra: null, refs: [] };
    var note = function (n) {
      found.count++;
      if (n.type !== FOLDER) return;
      found.folders++;
      if (n.children.length) found.full++;
    };
    var rootRef = { node: root, parent: null, index: -1, depth: 0, ancestors: [] };
    if (root.id === extraId) found.extra = rootRef;
    // The depth of the last topmost entry while the walk is inside it, else -1.
    var inside = -1;
    if (wanted.has(root.id)) {
      note(root);
      found.tops.push(rootRef);
      if (all) found.refs.push(rootRef);
      inside = 0;
    }
    var complete = function () {
      return found.count === wanted.size && (extraId === undefined || found.extra !== null);
    };
    if (root.type !== FOLDER || complete()) return found;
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
      var depth = top + 1;
      if (inside >= depth) inside = -1;
      var hit = wanted.has(child.id);
      if (hit || child.id === extraId) {
        var ref = null;
        if (hit) note(child);
        if ((hit && (inside < 0 || all)) || child.id === extraId) {
          ref = { node: child, parent: parent, index: i, depth: depth, ancestors: path.slice(0, depth) };
        }
        if (child.id === extraId) found.extra = ref;
        if (hit && all) found.refs.push(ref);
        if (hit && inside < 0) {
          found.tops.push(ref);
          inside = depth;
        }
        if (complete()) break;
      }
      if (child.type === FOLDER && child.children.length > 0) {
        top++;
        path[top] = child;
        next[top] = 0;
      }
    }
    return found;
  }

  function findTopmost(root, ids) {
    return findSelected(root, ids).tops;
  }

  // What an edit of several entries does to each folder it touches: the children that leave it, and
  // those that come, each before the child that was at `at` (the list's length for its end). `path`:
  // the folder's ancestors and the folder itself, as they are before the edit.
  function touchFolder(changes, path) {
    var folder = path[path.length - 1];
    var entry = changes.get(folder);
    if (!entry) {
      entry = { folder: folder, path: path, leaving: new Set(), coming: [] };
      changes.set(folder, entry);
    }
    return entry;
  }

  function leaveFolder(changes, ref) {
    touchFolder(changes, ref.ancestors).leaving.add(ref.node);
  }

  function comeToFolder(changes, path, at, n) {
    var entry = touchFolder(changes, path);
    entry.coming.push({ at: clampIndex(at, entry.folder.children.length), node: n });
  }

  function byPlace(a, b) {
    return a.at - b.at;
  }

  // The folders' new children lists, checked (no folder inside itself, nothing past MAX_DEPTH) and
  // then set together; one record undoes them all.
  function applyChanges(root, changes) {
    var from = new Map();
    changes.forEach(function (entry) {
      entry.leaving.forEach(function (n) { from.set(n, entry); });
    });
    var arrived = new Set();
    // Nodes whose parent changes, and the folder each goes to.
    var placed = new Map();
    var lists = [];
    var changed = false;
    var entries = Array.from(changes.values());
    for (var e = 0; e < entries.length; e++) {
      var entry = entries[e];
      var kids = entry.folder.children;
      var coming = entry.coming.slice().sort(byPlace);
      if (coming.length && entry.folder.type !== FOLDER) return refuse(REFUSED.fileParent);
      var list = [];
      var k = 0;
      for (var i = 0; i <= kids.length; i++) {
        while (k < coming.length && coming[k].at <= i) {
          var n = coming[k++].node;
          if (arrived.has(n)) return refuse(REFUSED.unknownId);
          arrived.add(n);
          if (from.get(n) !== entry) placed.set(n, entry);
          list.push(n);
        }
        if (i < kids.length && !entry.leaving.has(kids[i])) list.push(kids[i]);
      }
      if (!changed && !sameList(list, kids)) changed = true;
      lists.push(list);
    }
    if (!changed) return refuse(REFUSED.unchanged);
    var problem = checkPlacement(placed);
    if (problem) return refuse(problem);
    var removed = [];
    from.forEach(function (entry, n) {
      if (!arrived.has(n)) removed.push(n);
    });
    var undo = [];
    var folders = [];
    for (e = 0; e < entries.length; e++) {
      var folder = entries[e].folder;
      undo.push({ id: folder.id, ids: folder.children.map(idOf) });
      folders.push(folder);
      folder.children = lists[e];
    }
    var record = { op: 'lists', lists: undo, nodes: removed };
    listedFolders.set(record, folders);
    return done(record);
  }

  // The folders each record of several entries names, as nodes, for whoever follows the edit that
  // made it: finding them again would walk the plan.
  var listedFolders = new WeakMap();

  function foldersOf(record) {
    return listedFolders.get(record) || null;
  }

  function sameList(a, b) {
    if (a.length !== b.length) return false;
    for (var i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
    return true;
  }

  // Where each folder that takes a node from elsewhere will lie: up its new parents to the root. A
  // walk that comes back to a node has put a folder inside itself.
  function checkPlacement(placed) {
    var depthOf = new Map();
    var problem = null;
    placed.forEach(function (entry, n) {
      if (problem) return;
      var depth = depthAfter(entry, placed, depthOf);
      if (depth < 0) problem = REFUSED.ownSubtree;
      else if (findBottomDepth(n, depth + 1) > MAX_DEPTH) problem = REFUSED.depth;
    });
    return problem;
  }

  function depthAfter(entry, placed, depthOf) {
    var seen = [];
    var path = entry.path;
    var j = path.length - 1;
    var base = 0;
    for (;;) {
      var x = path[j];
      if (depthOf.has(x)) {
        base = depthOf.get(x);
        break;
      }
      if (seen.indexOf(x) !== -1) return -1;
      seen.push(x);
      var to = placed.get(x);
      if (to) {
        path = to.path;
        j = path.length - 1;
      } else if (j > 0) {
        j--;
      } else {
        // The root.
        seen.pop();
        depthOf.set(x, 0);
        break;
      }
    }
    for (var k = seen.length - 1; k >= 0; k--) depthOf.set(seen[k], base + seen.length - k);
    return depthOf.get(entry.folder);
  }

  // Each folder's children as the record lists them, from its own and the record's nodes.
  function restoreLists(root, lists, nodes) {
    if (!Array.isArray(lists) || !Array.isArray(nodes)) return refuse(REFUSED.unknownId);
    var ids = [];
    for (var k = 0; k < lists.length; k++) {
      if (!isRecord(lists[k]) || !Array.isArray(lists[k].ids)) return refuse(REFUSED.unknownId);
      ids.push(lists[k].id);
    }
    var refs = findAll(root, ids);
    if (refs.length !== lists.length) return refuse(REFUSED.unknownId);
    var byId = new Map();
    for (k = 0; k < lists.length; k++) byId.set(lists[k].id, lists[k].ids);
    var pool = new Map();
    var add = function (n) {
      if (!isRecord(n) || pool.has(n.id)) return false;
      pool.set(n.id, n);
      return true;
    };
    for (k = 0; k < refs.length; k++) {
      if (refs[k].node.type !== FOLDER || !refs[k].node.children.every(add)) return refuse(REFUSED.unknownId);
    }
    if (!nodes.every(add)) return refuse(REFUSED.unknownId);
    var changes = new Map();
    var used = new Set();
    for (k = 0; k < refs.length; k++) {
      var ref = refs[k];
      var entry = touchFolder(changes, ref.ancestors.concat(ref.node));
      ref.node.children.forEach(function (n) { entry.leaving.add(n); });
      var wanted = byId.get(ref.node.id);
      for (var i = 0; i < wanted.length; i++) {
        var n = pool.get(wanted[i]);
        if (!n || used.has(n)) return refuse(REFUSED.unknownId);
        used.add(n);
        entry.coming.push({ at: 0, node: n });
      }
    }
    return applyChanges(root, changes);
  }

  // Refs of a selection's topmost entries, refused for an empty one or one holding the root.
  function movableRefs(refs) {
    if (!refs.length) return refuse(REFUSED.unknownId);
    for (var k = 0; k < refs.length; k++) if (!refs[k].parent) return refuse(REFUSED.root);
    return refs;
  }

  // `found`, in these edits: what findSelected gives for `ids` (with the target as its extra for a
  // drop), when the caller has it already; else they walk for it.
  function removeNodes(root, ids, found) {
    var refs = movableRefs((found || findSelected(root, ids)).tops);
    if (!Array.isArray(refs)) return refs;
    var changes = new Map();
    refs.forEach(function (ref) { leaveFolder(changes, ref); });
    return applyChanges(root, changes);
  }

  // Before, after or into the target row, in the plan's order, as a drop of several rows puts them.
  function dropNodes(root, ids, targetId, where, found) {
    // The target found in the same walk.
    if (!found || !found.extra || found.extra.node.id !== targetId) found = findSelected(root, ids, targetId);
    var refs = movableRefs(found.tops);
    if (!Array.isArray(refs)) return refs;
    var target = found.extra;
    if (!target) return refuse(REFUSED.unknownId);
    var path;
    var at;
    if (where === 'into') {
      path = target.ancestors.concat(target.node);
      at = target.node.children.length;
    } else {
      if (!target.parent) return refuse(REFUSED.besideRoot);
      path = target.ancestors;
      at = target.index + (where === 'after' ? 1 : 0);
    }
    var changes = new Map();
    refs.forEach(function (ref) {
      leaveFolder(changes, ref);
      comeToFolder(changes, path, at, ref.node);
    });
    return applyChanges(root, changes);
  }

  // Runs of neighbouring siblings, per folder: [{ ref (the first), refs }].
  function runsOf(refs) {
    var runs = [];
    var last = null;
    var byParent = new Map();
    refs.forEach(function (ref) {
      last = byParent.get(ref.parent);
      if (last && last.refs[last.refs.length - 1].index === ref.index - 1) {
        last.refs.push(ref);
        return;
      }
      last = { ref: ref, refs: [ref] };
      byParent.set(ref.parent, last);
      runs.push(last);
    });
    return runs;
  }

  // Each run of selected siblings trades places with the sibling above (-1) or below (+1) it; none
  // moves unless all can.
  function shiftNodes(root, ids, direction, found) {
    var refs = movableRefs((found || findSelected(root, ids)).tops);
    if (!Array.isArray(refs)) return refs;
    var changes = new Map();
    var runs = runsOf(refs);
    for (var k = 0; k < runs.length; k++) {
      var run = runs[k].refs;
      var first = run[0];
      var end = run[run.length - 1].index;
      var at = direction < 0 ? first.index - 1 : end + 2;
      if (at < 0 || at > first.parent.children.length) return refuse(REFUSED.unchanged);
      run.forEach(function (ref) {
        leaveFolder(changes, ref);
        comeToFolder(changes, ref.ancestors, at, ref.node);
      });
    }
    return applyChanges(root, changes);
  }

  // Each run of selected siblings goes to the end of the folder just above it, keeping its order.
  function indentNodes(root, ids, found) {
    var refs = (found || findSelected(root, ids)).tops;
    if (!refs.length) return refuse(REFUSED.unknownId);
    var changes = new Map();
    var runs = runsOf(refs);
    for (var k = 0; k < runs.length; k++) {
      var first = runs[k].ref;
      var above = first.parent && first.index > 0 ? first.parent.children[first.index - 1] : null;
      if (!above || above.type !== FOLDER) return refuse(REFUSED.fileParent);
      var path = first.ancestors.concat(above);
      runs[k].refs.forEach(function (ref) {
        leaveFolder(changes, ref);
        comeToFolder(changes, path, above.children.length, ref.node);
      });
    }
    return applyChanges(root, changes);
  }

  // Each selected entry goes out of its folder to just after it; none moves unless all can.
  function outdentNodes(root, ids, found) {
    var refs = (found || findSelected(root, ids)).tops;
    if (!refs.length) return refuse(REFUSED.unknownId);
    var changes = new Map();
    for (var k = 0; k < refs.length; k++) {
      var ref = refs[k];
      if (ref.depth < 2) return refuse(REFUSED.noOutdent);
      var path = ref.ancestors.slice(0, -1);
      var grandparent = path[path.length - 1];
      leaveFolder(changes, ref);
      comeToFolder(changes, path, grandparent.children.indexOf(ref.parent) + 1, ref.node);
    }
    return applyChanges(root, changes);
  }

  // New nodes, each into its folder before the child that was at `index`: { parentId, index, node }.
  function insertNodes(root, places) {
    if (!Array.isArray(places) || !places.length) return refuse(REFUSED.unknownId);
    var refs = findAll(root, places.map(function (p) { return p.parentId; }));
    var byId = new Map();
    refs.forEach(function (ref) { byId.set(ref.node.id, ref); });
    var changes = new Map();
    for (var k = 0; k < places.length; k++) {
      var ref = byId.get(places[k].parentId);
      if (!ref) return refuse(REFUSED.unknownId);
      if (ref.node.type !== FOLDER) return refuse(REFUSED.fileParent);
      comeToFolder(changes, ref.ancestors.concat(ref.node), places[k].index, places[k].node);
    }
    return applyChanges(root, changes);
  }

  // What the edits of several entries would do with these, for the controls that offer them: counts,
  // whether the root is among them, whether the block moves up, down, in and out, and the type all of
  // them convert to (`convertTo`; `convert` when none holds entries that stop it).
  function describeNodes(root, ids) {
    return describeFound(findSelected(root, ids));
  }

  // The same from what findSelected gives.
  function describeFound(found) {
    var tops = found.tops;
    var runs = runsOf(tops);
    var withRoot = tops.length > 0 && !tops[0].parent;
    var movable = tops.length > 0 && !withRoot;
    var count = found.count;
    var to = !count ? null : found.folders === count ? FILE : found.folders === 0 ? FOLDER : null;
    return {
      count: count,
      folders: found.folders,
      files: count - found.folders,
      withRoot: withRoot,
      up: movable && runs.every(function (run) { return run.ref.index > 0; }),
      down: movable && runs.every(function (run) {
        return run.refs[run.refs.length - 1].index < run.ref.parent.children.length - 1;
      }),
      indent: movable && runs.every(function (run) { return run.ref.index > 0; }),
      outdent: tops.length > 0 && tops.every(function (ref) { return ref.depth >= 2; }),
      convertTo: to,
      convert: to === FOLDER || (to === FILE && found.full === 0)
    };
  }

  // Every entry of the list that is not of `type` becomes it; none does unless all can.
  function setTypes(root, ids, type) {
    var next = type === FILE ? FILE : FOLDER;
    var refs = findAll(root, ids);
    if (!refs.length) return refuse(REFUSED.unknownId);
    var changing = refs.filter(function (ref) { return ref.node.type !== next; });
    if (!changing.length) return refuse(REFUSED.unchanged);
    if (changing.some(function (ref) { return ref.node.children.length > 0; })) return refuse(REFUSED.hasChildren);
    changing.forEach(function (ref) {
      ref.node.type = next;
      ref.node.children = [];
    });
    return done({ op: 'types', ids: changing.map(function (ref) { return ref.node.id; }), type: next === FILE ? FOLDER : FILE });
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
      case 'lists': return restoreLists(root, change.lists, change.nodes);
      case 'types': return Array.isArray(change.ids) ? setTypes(root, change.ids, change.type) : refuse(REFUSED.unknownId);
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
    findAll: findAll,
    findTopmost: findTopmost,
    removeNodes: removeNodes,
    dropNodes: dropNodes,
    shiftNodes: shiftNodes,
    indentNodes: indentNodes,
    outdentNodes: outdentNodes,
    insertNodes: insertNodes,
    setTypes: setTypes,
    describeNodes: describeNodes,
    describeFound: describeFound,
    findSelected: findSelected,
    foldersOf: foldersOf,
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
