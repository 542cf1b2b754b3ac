// The plan, its edits, renderings and readers; no DOM, so Node runs it too.
(function (host) {
  'use strict';

  var FOLDER = 'folder';
  var FILE = 'file';

  // Root at 0; far deeper plans overflow JSON.stringify on save.
  var MAX_DEPTH = 80;
  // Nests well within the call-stack limit.
  var STRINGIFY_DEPTH = 1000;

  var CONNECTOR_CHARS = '\u251c\u2514\u2570\u256d';
  var CONNECTOR_RE = new RegExp('[' + CONNECTOR_CHARS + ']');
  var TAB_RE = /\t/g;
  var DIGITS = '0123456789abcdefghijklmnopqrstuvwxyz';
  var SEQ_LIMIT = 1000000;

  var ASCII_TEE = '\u251c\u2500\u2500 ';
  var ASCII_ELBOW = '\u2514\u2500\u2500 ';
  var ASCII_PIPE = '\u2502   ';
  var ASCII_BLANK = '    ';

  var seq = 0;
  var lastMs = -1;
  var lastMsText = '';

  // ---- ids, nodes ----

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

  // ---- walking (explicit stacks: no call-stack limit) ----

  function walk(start, visit, startDepth) {
    var base = startDepth || 0;
    visit(start, base);
    if (start.type !== FOLDER) return;
    var lists = [start.children];
    var next = [0];
    var top = 0;
    while (top >= 0) {
      var list = lists[top];
      var i = next[top];
      if (i >= list.length) {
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

  function siblingsOf(ref) {
    return ref.parent ? ref.parent.children : [ref.node];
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

  function indent(ref) {
    if (!ref.parent || ref.index <= 0) return false;
    var siblings = siblingsOf(ref);
    var target = siblings[ref.index - 1];
    if (!target || target.type !== FOLDER) return false;
    if (findBottomDepth(ref.node, ref.depth + 1) > MAX_DEPTH) return false;
    siblings.splice(ref.index, 1);
    target.children.push(ref.node);
    return true;
  }

  function outdent(ref) {
    if (ref.depth < 2) return false;
    var parent = ref.parent;
    var grandparent = ref.ancestors[ref.ancestors.length - 2];
    var at = parent.children.indexOf(ref.node);
    var parentAt = grandparent.children.indexOf(parent);
    if (at < 0 || parentAt < 0) return false;
    parent.children.splice(at, 1);
    grandparent.children.splice(parentAt + 1, 0, ref.node);
    return true;
  }

  // ---- edits: {done: true, undo} or {done: false, reason}; refusals change nothing ----
  // undo is a plain record for applyChange, so history replays it either way.

  var REFUSED = {
    unknownId: 'unknown-id',
    root: 'root',
    fileParent: 'file-parent',
    depth: 'depth',
    ownSubtree: 'own-subtree',
    hasChildren: 'has-children',
    notFolder: 'not-folder',
    unchanged: 'unchanged'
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
      case 'order': return restoreOrder(root, change.orders);
      default: return refuse(REFUSED.unknownId);
    }
  }

  // ---- renderings ----

  function label(n) {
    return n.type === FOLDER ? n.name + '/' : n.name;
  }

  function labelLength(n) {
    return n.type === FOLDER ? n.name.length + 1 : n.name.length;
  }

  // GNU tree's pieces under --charset=ascii.
  var PLAIN_TEE = '|-- ';
  var PLAIN_ELBOW = '`-- ';
  var PLAIN_PIPE = '|   ';
  // Comments align two past the longest noted line, at most here.
  var COMMENT_COLUMN = 60;
  var SPACES = ' '.repeat(COMMENT_COLUMN);
  var LINE_BREAKS_RE = /[\r\n]+/;

  function optionOf(options, name) {
    return options !== null && typeof options === 'object' ? options[name] : undefined;
  }

  function hasNote(n) {
    return typeof n.note === 'string' && n.note !== '';
  }

  // Trimmed; line-break runs and their spaces become one space.
  function flattenNote(note) {
    var text = note.trim();
    if (text.indexOf('\n') === -1 && text.indexOf('\r') === -1) return text;
    var lines = text.split(LINE_BREAKS_RE);
    var kept = [];
    for (var i = 0; i < lines.length; i++) {
      var line = lines[i];
      var from = 0;
      var to = line.length;
      while (from < to && (line.charCodeAt(from) === 0x20 || line.charCodeAt(from) === 9)) from++;
      while (to > from && (line.charCodeAt(to - 1) === 0x20 || line.charCodeAt(to - 1) === 9)) to--;
      if (to > from) kept.push(line.slice(from, to));
    }
    return kept.join(' ');
  }

  // Until the column is known, output is cut at each noted line; at the cap, written inline.
  function makeComments(options) {
    return optionOf(options, 'comments') === true ? { pieces: [], lengths: [], texts: [], longest: 0 } : null;
  }

  function commentGap(column, length) {
    return SPACES.slice(0, length >= COMMENT_COLUMN - 1 ? 2 : column - length);
  }

  // `out` ends with a noted line `length` long; returns what to go on with.
  function addComment(comments, out, length, note) {
    var text = flattenNote(note);
    if (text === '') return out;
    if (length > comments.longest) comments.longest = length;
    if (comments.longest + 2 >= COMMENT_COLUMN) return out + commentGap(COMMENT_COLUMN, length) + '# ' + text;
    comments.pieces.push(out);
    comments.lengths.push(length);
    comments.texts.push(text);
    return '';
  }

  function joinComments(comments, out) {
    if (comments === null || comments.pieces.length === 0) return out;
    var column = Math.min(comments.longest + 2, COMMENT_COLUMN);
    var text = '';
    for (var i = 0; i < comments.pieces.length; i++) {
      text += comments.pieces[i] + commentGap(column, comments.lengths[i]) + '# ' + comments.texts[i];
    }
    return text + out;
  }

  function toAscii(root, options) {
    var plain = optionOf(options, 'charset') === 'ascii';
    var comments = makeComments(options);
    var out = label(root);
    if (comments !== null && hasNote(root)) out = addComment(comments, out, out.length, root.note);
    if (root.type !== FOLDER) return joinComments(comments, out).trimEnd();
    // walk inlined: a closure costs a quarter more on wide plans; += beats joining lines.
    var tee = plain ? PLAIN_TEE : ASCII_TEE;
    var elbow = plain ? PLAIN_ELBOW : ASCII_ELBOW;
    var pipe = plain ? PLAIN_PIPE : ASCII_PIPE;
    var elbows = ['\n' + elbow];
    var tees = ['\n' + tee];
    var prefixes = [''];
    var lists = [root.children];
    var next = [0];
    var top = 0;
    while (top >= 0) {
      var list = lists[top];
      var i = next[top];
      if (i >= list.length) {
        top--;
        continue;
      }
      next[top] = i + 1;
      var n = list[i];
      var last = i === list.length - 1;
      out += (last ? elbows[top] : tees[top]) + n.name;
      if (n.type === FOLDER) out += '/';
      if (comments !== null && hasNote(n)) out = addComment(comments, out, 4 * (top + 1) + labelLength(n), n.note);
      if (n.type === FOLDER) {
        var prefix = prefixes[top] + (last ? ASCII_BLANK : pipe);
        top++;
        prefixes[top] = prefix;
        elbows[top] = '\n' + prefix + elbow;
        tees[top] = '\n' + prefix + tee;
        lists[top] = n.children;
        next[top] = 0;
      }
    }
    return joinComments(comments, out).trimEnd();
  }

  // Lines that depend only on node and depth.
  function renderByDepth(root, unit, marker, options) {
    var comments = makeComments(options);
    var pads = [''];
    var heads = [marker];
    var out = '';
    walk(root, function (n, d) {
      while (heads.length <= d) {
        pads.push(pads[pads.length - 1] + unit);
        heads.push('\n' + pads[pads.length - 1] + marker);
      }
      out += heads[d] + n.name;
      if (n.type === FOLDER) out += '/';
      if (comments !== null && hasNote(n)) out = addComment(comments, out, pads[d].length + marker.length + labelLength(n), n.note);
    });
    return joinComments(comments, out);
  }

  function toIndented(root, unit, options) {
    return renderByDepth(root, typeof unit === 'string' && unit !== '' ? unit : '  ', '', options);
  }

  function toMarkdown(root, options) {
    return renderByDepth(root, '  ', '- ', options);
  }

  function toPaths(root) {
    // Pre-order, so starts[d - 1] still holds the parent's "\n...path/".
    var starts = [];
    var out = '';
    walk(root, function (n, d) {
      if (d === 0) {
        out = label(n);
        starts[0] = '\n' + out;
        return;
      }
      var path = starts[d - 1] + n.name;
      if (n.type === FOLDER) {
        path += '/';
        starts[d] = path;
      }
      out += path;
    });
    return out;
  }

  function toPlainJson(root) {
    var reduced = reduceTree(root);
    if (reduced === null) return writePlainJson(root);
    return JSON.stringify({ version: 1, root: reduced }, null, 2);
  }

  // No ids, empty notes or file lists; null when too deep to stringify.
  function reduceTree(root) {
    var outs = [[]];
    var tooDeep = false;
    walk(root, function (n, d) {
      if (tooDeep) return;
      var record = { name: n.name, type: n.type };
      if (typeof n.note === 'string' && n.note !== '') record.note = n.note;
      outs[d].push(record);
      if (n.type === FOLDER && n.children.length > 0) {
        if (d >= STRINGIFY_DEPTH) tooDeep = true;
        else outs[d + 1] = record.children = [];
      }
    });
    return tooDeep ? null : outs[0][0];
  }

  // stringify's layout, without recursion, for very deep trees.
  function writePlainJson(root) {
    var pads = [''];
    function pad(width) {
      while (pads.length <= width) pads.push(pads[pads.length - 1] + ' ');
      return pads[width];
    }
    var out = ['{\n  "version": 1,\n  "root": '];
    var frames = [];
    var depthOf = [];
    var next = [];
    var top = -1;

    function open(n, width) {
      var inner = pad(width + 2);
      out.push('{\n' + inner + '"name": ' + JSON.stringify(n.name) + ',\n' + inner + '"type": ' + JSON.stringify(n.type));
      if (typeof n.note === 'string' && n.note !== '') out.push(',\n' + inner + '"note": ' + JSON.stringify(n.note));
      if (n.type === FOLDER && n.children.length > 0) {
        out.push(',\n' + inner + '"children": [');
        top++;
        frames[top] = n.children;
        depthOf[top] = width;
        next[top] = 0;
      } else {
        out.push('\n' + pad(width) + '}');
      }
    }

    open(root, 2);
    while (top >= 0) {
      var list = frames[top];
      var width = depthOf[top];
      var i = next[top];
      if (i < list.length) {
        next[top] = i + 1;
        out.push((i > 0 ? ',\n' : '\n') + pad(width + 4));
        open(list[i], width + 4);
      } else {
        top--;
        out.push('\n' + pad(width + 2) + ']\n' + pad(width) + '}');
      }
    }
    out.push('\n}');
    return out.join('');
  }

  // ---- reading ----

  function isSpace(c) {
    if (c === 32 || (c >= 9 && c <= 13)) return true;
    if (c < 0xa0) return false;
    return c === 0xa0 || c === 0x1680 || (c >= 0x2000 && c <= 0x200a) || c === 0x2028 || c === 0x2029 ||
      c === 0x202f || c === 0x205f || c === 0x3000 || c === 0xfeff;
  }

  // After a connector: whitespace, box horizontals, hyphens, en dashes.
  function isRule(c) {
    return c === 0x2500 || c === 0x2d || c === 0x2013 || isSpace(c);
  }

  function skipSpace(s, from, to) {
    var i = from;
    while (i < to && isSpace(s.charCodeAt(i))) i++;
    return i;
  }

  // CONNECTOR_CHARS.
  function isConnector(c) {
    return c === 0x251c || c === 0x2514 || c === 0x2570 || c === 0x256d;
  }

  // Marker and spaces: length, or 0.
  function measureMarker(s, from, to) {
    var i = from;
    var c = s.charCodeAt(i);
    if (c === 0x2d || c === 0x2a || c === 0x2b) {
      i++;
    } else {
      while (i < to && s.charCodeAt(i) >= 48 && s.charCodeAt(i) <= 57) i++;
      if (i === from || i >= to) return 0;
      c = s.charCodeAt(i);
      if (c !== 0x2e && c !== 0x29) return 0;
      i++;
    }
    return i < to && isSpace(s.charCodeAt(i)) ? skipSpace(s, i, to) - from : 0;
  }

  // A text tree's kind, settled after every line; path lists are plain text.
  var PLAIN_TEXT = 0; // indented, Markdown and numbered lists
  var DRAWN = 1; // connectors: Nestwork's own tree, GNU tree in either charset, exa and the like
  var WINDOWS = 2; // Windows tree: its header, connectors of three rules, file lines under bars

  var REPORT_RE = /^(?:\S+(?: bytes)? used in )?\d+ director(?:y|ies)(?:, \d+ files?)?$/;
  var HEADER_RE = /^(?:Folder PATH listing(?: for volume .*)?|Volume serial number is [0-9A-Fa-f][0-9A-Fa-f :-]*)$/;
  var FENCE_RE = /^(?:`{3,}|~{3,})[ \t]*[^\s`]*$/;

  function isSlash(c) {
    return c === 0x2f || c === 0x5c;
  }

  // "#"s or "//" at line start or after whitespace, then whitespace or the end; else -1.
  function findComment(s, start, from, to) {
    for (var i = from; i < to; i++) {
      var c = s.charCodeAt(i);
      if (c !== 0x23 && c !== 0x2f) continue;
      if (i > start && !isSpace(s.charCodeAt(i - 1))) continue;
      var end = commentMarkEnd(s, i, to);
      if (end !== -1 && (end === to || isSpace(s.charCodeAt(end)))) return i;
    }
    return -1;
  }

  function commentMarkEnd(s, i, to) {
    if (s.charCodeAt(i) === 0x2f) return s.charCodeAt(i + 1) === 0x2f ? i + 2 : -1;
    var end = i;
    while (end < to && s.charCodeAt(end) === 0x23) end++;
    return end;
  }

  // Three rules of one kind, then the name with no space.
  function isWindowsConnector(s, at, to, rule) {
    if (at + 4 >= to) return false;
    if (s.charCodeAt(at + 1) !== rule || s.charCodeAt(at + 2) !== rule || s.charCodeAt(at + 3) !== rule) return false;
    var c = s.charCodeAt(at + 4);
    return c !== rule && !isSpace(c);
  }

  // A box connector anywhere, or ASCII |`+\ then "--" after leading bars; -1 none, -2 bars only.
  function findConnector(s, from, to, boxes) {
    var i = from;
    for (; i < to; i++) {
      var c = s.charCodeAt(i);
      if (c === 0x20) continue;
      if (isConnector(c)) return i;
      if ((c === 0x7c || c === 0x60 || c === 0x2b || c === 0x5c) && i + 2 < to &&
        s.charCodeAt(i + 1) === 0x2d && s.charCodeAt(i + 2) === 0x2d) return i;
      if ((c === 0x2502 || c === 0x7c) && (i + 1 === to || isSpace(s.charCodeAt(i + 1)))) continue;
      if (!isSpace(c)) break;
    }
    if (i === to) return -2;
    if (boxes) {
      for (; i < to; i++) {
        if (isConnector(s.charCodeAt(i))) return i;
      }
    }
    return -1;
  }

  // Parallel arrays, only names sliced out; null when a Windows sign turns up outside WINDOWS.
  function readRows(text, kind) {
    var rows = {
      names: [], connectors: [], offsets: [], notes: [], marked: 0, spacers: [],
      windows: false, drawn: false, indented: false, reportAtEnd: false, dotRoot: false, slashRoot: false
    };
    var n = text.length;
    var boxes = CONNECTOR_RE.test(text);
    var lf = text.indexOf('\n');
    var cr = text.indexOf('\r');
    var tab = text.indexOf('\t');
    var hash = text.indexOf('#');
    var slashes = text.indexOf('//');
    var pos = 0;
    for (;;) {
      // Searches resume where they stopped: one scan.
      if (lf !== -1 && lf < pos) lf = text.indexOf('\n', pos);
      if (cr !== -1 && cr < pos) cr = text.indexOf('\r', pos);
      if (tab !== -1 && tab < pos) tab = text.indexOf('\t', pos);
      if (hash !== -1 && hash < pos) hash = text.indexOf('#', pos);
      if (slashes !== -1 && slashes < pos) slashes = text.indexOf('//', pos);
      var end;
      var after;
      if (lf === -1 && cr === -1) {
        end = n;
        after = -1;
      } else if (cr === -1 || (lf !== -1 && lf < cr)) {
        end = lf;
        after = lf + 1;
      } else {
        end = cr;
        after = text.charCodeAt(cr + 1) === 10 ? cr + 2 : cr + 1;
      }
      var commented = (hash !== -1 && hash < end) || (slashes !== -1 && slashes < end);
      if (tab !== -1 && tab < end) {
        var line = text.slice(pos, end).replace(TAB_RE, '    ');
        readRow(line, 0, line.length, commented, boxes, kind, rows);
      } else {
        readRow(text, pos, end, commented, boxes, kind, rows);
      }
      if (rows.windows && kind !== WINDOWS) return null;
      if (after === -1) break;
      pos = after;
    }
    return rows;
  }

  // Tabs expanded.
  function readRow(s, start, end, commented, boxes, kind, rows) {
    var lead = skipSpace(s, start, end);
    if (lead === end) return;
    var stop = end;
    while (isSpace(s.charCodeAt(stop - 1))) stop--;
    var note = '';
    if (commented) {
      var comment = findComment(s, start, lead, stop);
      if (comment !== -1) {
        note = s.slice(commentMarkEnd(s, comment, stop), stop).trim();
        stop = comment;
        while (stop > lead && isSpace(s.charCodeAt(stop - 1))) stop--;
        // A heading, or a comment alone under a bar: no entry.
        if (stop === lead || findConnector(s, lead, stop, false) === -2) return;
      }
    }
    var first = s.charCodeAt(lead);
    if ((first === 0x60 || first === 0x7e) && FENCE_RE.test(s.slice(lead, stop))) return;
    var at = findConnector(s, lead, stop, boxes);
    var spacer = false;
    if (at >= 0) {
      rows.drawn = true;
      var c = s.charCodeAt(at);
      if (c === 0x251c || c === 0x2514 ? isWindowsConnector(s, at, stop, 0x2500) :
        (c === 0x2b || c === 0x5c) && isWindowsConnector(s, at, stop, 0x2d)) {
        rows.windows = true;
      }
    } else if (at === -2) {
      if (kind === WINDOWS) return;
      spacer = true;
    } else if (first >= 48 && first <= 57 && REPORT_RE.test(s.slice(lead, stop))) {
      // GNU tree's report ("6 directories, 6 files") is no entry.
      rows.reportAtEnd = true;
      return;
    } else if ((first === 0x46 || first === 0x56) && HEADER_RE.test(s.slice(lead, stop))) {
      rows.windows = true;
      return;
    } else if (kind === WINDOWS && first === 0x4e && s.slice(lead, stop) === 'No subfolders exist') {
      return;
    }
    if (lead > start) rows.indented = true;
    rows.reportAtEnd = false;

    var from;
    var offset;
    if (at >= 0) {
      offset = at - start;
      from = at + 1;
      if (kind === WINDOWS) {
        // Three rules exactly; the name may start with one.
        var rule = isConnector(s.charCodeAt(at)) ? 0x2500 : 0x2d;
        while (from < stop && from <= at + 3 && s.charCodeAt(from) === rule) from++;
        from = skipSpace(s, from, stop);
      } else {
        while (from < stop && isRule(s.charCodeAt(from))) from++;
      }
    } else {
      from = lead;
      // A Windows file line sits a unit inside its folder.
      if (kind === WINDOWS) {
        while (from < stop && (s.charCodeAt(from) === 0x2502 || s.charCodeAt(from) === 0x7c || isSpace(s.charCodeAt(from)))) from++;
      }
      offset = from - start;
    }
    // `from` is past whitespace.
    var marker = measureMarker(s, from, stop);
    if (marker > 0) from += marker + measureTaskBox(s, from + marker, stop);
    if (from >= stop) return;
    var name = s.slice(from, stop);
    if (name.charCodeAt(0) === 0x60) name = unwrapCode(name);
    var count = rows.names.length;
    if (count === 0) {
      // GNU tree's root is "." or "./"; the "/" means folders are marked.
      rows.dotRoot = name === '.' || name === './';
      rows.slashRoot = name.charCodeAt(name.length - 1) === 0x2f;
    }
    if (spacer) rows.spacers.push(count);
    if (note !== '') rows.notes[count] = note;
    if (marker > 0) rows.marked++;
    rows.names.push(name);
    rows.connectors.push(at >= 0);
    rows.offsets.push(offset);
  }

  // "[ ]", "[x]", "[X]" and spaces: length, or 0.
  function measureTaskBox(s, from, to) {
    if (from + 3 >= to || s.charCodeAt(from) !== 0x5b || s.charCodeAt(from + 2) !== 0x5d) return 0;
    var c = s.charCodeAt(from + 1);
    if (c !== 0x20 && c !== 0x78 && c !== 0x58) return 0;
    return isSpace(s.charCodeAt(from + 3)) ? skipSpace(s, from + 3, to) - from : 0;
  }

  function unwrapCode(name) {
    var open = 0;
    while (name.charCodeAt(open) === 0x60) open++;
    var close = 0;
    while (close < name.length && name.charCodeAt(name.length - 1 - close) === 0x60) close++;
    if (open !== close || name.length <= 2 * open) return name;
    var inner = name.slice(open, name.length - open).trim();
    return inner === '' ? name : inner;
  }

  // Drops " -> target" and, if folders are marked, the *=|> of executables, sockets, FIFOs, doors.
  function trimListing(name, marked) {
    var arrow = name.indexOf(' -> ');
    if (arrow > 0) return name.slice(0, arrow);
    if (!marked || name.length < 2) return name;
    var c = name.charCodeAt(name.length - 1);
    return c === 0x2a || c === 0x3d || c === 0x7c || c === 0x3e ? name.slice(0, -1) : name;
  }

  // Bars-only lines are no entries in a drawing.
  function dropSpacers(rows) {
    var keep = 0;
    var next = 0;
    for (var i = 0; i < rows.names.length; i++) {
      if (next < rows.spacers.length && rows.spacers[next] === i) {
        next++;
        continue;
      }
      rows.names[keep] = rows.names[i];
      rows.connectors[keep] = rows.connectors[i];
      rows.offsets[keep] = rows.offsets[i];
      rows.notes[keep] = rows.notes[i];
      keep++;
    }
    rows.names.length = keep;
    rows.connectors.length = keep;
    rows.offsets.length = keep;
    rows.notes.length = keep;
  }

  function readText(text) {
    var rows = readRows(text, DRAWN);
    if (rows === null) rows = readRows(text, WINDOWS);
    rows.kind = rows.windows ? WINDOWS : rows.drawn ? DRAWN : PLAIN_TEXT;
    if (rows.kind === DRAWN && rows.spacers.length > 0) dropSpacers(rows);
    // GNU tree output only.
    if (rows.kind !== WINDOWS && (rows.reportAtEnd || rows.dotRoot)) {
      for (var i = 0; i < rows.names.length; i++) rows.names[i] = trimListing(rows.names[i], rows.slashRoot);
    }
    return rows;
  }

  function computeLevels(rows, kind) {
    var count = rows.names.length;
    var unit = 0;
    var i;
    for (i = 0; i < count; i++) {
      var o = rows.offsets[i];
      if (o > 0 && (kind === PLAIN_TEXT || rows.connectors[i]) && (unit === 0 || o < unit)) unit = o;
    }
    if (unit === 0) unit = kind === PLAIN_TEXT ? 2 : 4;
    var levels = new Array(count);
    for (i = 0; i < count; i++) {
      if (kind === PLAIN_TEXT) {
        levels[i] = Math.floor(rows.offsets[i] / unit);
      } else {
        var level = Math.floor((2 * rows.offsets[i] + unit) / (2 * unit));
        if (rows.connectors[i]) levels[i] = level;
        else levels[i] = kind === WINDOWS && level > 0 ? level - 1 : 0;
      }
    }
    return levels;
  }

  function hasRootLine(rows, kind, levels) {
    var count = rows.names.length;
    var i;
    if (count === 1) return true;
    if (kind === DRAWN) return !rows.connectors[0];
    if (kind === WINDOWS) return !rows.connectors[0] && rows.offsets[0] === 0;
    if (rows.offsets[0] !== 0) return false;
    // Marked on every row: several top-level entries allowed.
    if (rows.marked === count) {
      for (i = 1; i < count; i++) {
        if (levels[i] === 0) return false;
      }
      return true;
    }
    for (i = 1; i < count; i++) {
      if (rows.offsets[i] > 0) return true;
    }
    return false;
  }

  // A folder if it ends with "/" or "\"; those and trailing whitespace are dropped.
  function makeRowNode(name, note) {
    var end = name.length;
    var last = name.charCodeAt(end - 1);
    var n;
    if (!isSlash(last) && !isSpace(last)) {
      n = node(name, FILE);
    } else {
      while (end > 0 && isSpace(name.charCodeAt(end - 1))) end--;
      var folder = end > 0 && isSlash(name.charCodeAt(end - 1));
      while (end > 0 && (isSlash(name.charCodeAt(end - 1)) || isSpace(name.charCodeAt(end - 1)))) end--;
      n = node(end > 0 ? name.slice(0, end) : 'untitled', folder ? FOLDER : FILE);
    }
    if (note !== undefined) n.note = note;
    return n;
  }

  // Windows tree's root is the path listed: "C:." is ".", "C:\USERS\DEV\PROJ" is "PROJ".
  function windowsRootName(line) {
    var drive = /^[A-Za-z]:/.test(line);
    if (!drive && !isSlash(line.charCodeAt(0))) return line;
    var path = drive ? line.slice(2) : line;
    if (path === '.') return '.';
    var parts = path.split(/[\\/]+/);
    for (var i = parts.length - 1; i >= 0; i--) {
      var part = parts[i].trim();
      if (part !== '') return part;
    }
    return drive ? line.slice(0, 2) : line;
  }

  function parseTextTree(text) {
    if (typeof text !== 'string') return null;
    var rows = readText(text);
    var kind = rows.kind;
    var count = rows.names.length;
    if (count === 0) return null;
    if (kind === PLAIN_TEXT && !rows.indented && holdsPaths(rows.names)) return readPathList(rows);
    var levels = computeLevels(rows, kind);
    var rooted = hasRootLine(rows, kind, levels);
    var base;
    if (!rooted) {
      base = node('nestwork', FOLDER);
    } else if (kind === WINDOWS) {
      base = makeRowNode(windowsRootName(rows.names[0]), rows.notes[0]);
      base.type = FOLDER;
    } else {
      base = makeRowNode(rows.names[0], rows.notes[0]);
    }

    // Latest node and depth per level, empty from `filled`; null (too deep) drops its entries.
    var slotNodes = [];
    var slotDepths = [];
    var filled = 0;
    for (var i = rooted ? 1 : 0; i < count; i++) {
      var level = levels[i];
      var parent = base;
      var parentDepth = 0;
      if (level > 0 && level - 1 < filled && slotNodes[level - 1] !== undefined) {
        parent = slotNodes[level - 1];
        parentDepth = slotDepths[level - 1];
      }
      var child = null;
      if (parent !== null && parentDepth < MAX_DEPTH) {
        child = makeRowNode(rows.names[i], rows.notes[i]);
        // Windows tree draws connectors for folders only.
        if (kind === WINDOWS && rows.connectors[i]) child.type = FOLDER;
        parent.children.push(child);
      }
      while (filled < level) {
        slotNodes[filled] = undefined;
        slotDepths[filled] = 0;
        filled++;
      }
      slotNodes[level] = child;
      slotDepths[level] = parentDepth + 1;
      filled = level + 1;
    }

    walk(base, function (n) {
      if (n.children.length > 0) n.type = FOLDER;
    });
    return base;
  }

  // ---- path lists ----

  function isNameChar(c) {
    return !isSlash(c) && !isSpace(c);
  }

  // A separator between two names ("src/main.ts", "./a", "C:\Users").
  function holdsPaths(names) {
    for (var k = 0; k < names.length; k++) {
      var name = names[k];
      for (var i = 1; i < name.length - 1; i++) {
        if (isSlash(name.charCodeAt(i)) && isNameChar(name.charCodeAt(i - 1)) && isNameChar(name.charCodeAt(i + 1))) return true;
      }
    }
    return false;
  }

  function isAbsolutePath(path) {
    var c = path.charCodeAt(0);
    if (isSlash(c)) return true;
    return ((c >= 65 && c <= 90) || (c >= 97 && c <= 122)) && path.charCodeAt(1) === 0x3a &&
      (path.length === 2 || isSlash(path.charCodeAt(2)));
  }

  function countParts(path) {
    var count = 0;
    var inName = false;
    for (var i = 0; i < path.length; i++) {
      var c = path.charCodeAt(i);
      if (isSlash(c)) {
        inName = false;
      } else if (!inName && !isSpace(c)) {
        inName = true;
        count++;
      }
    }
    return count;
  }

  var SMALL_FOLDER = 8;

  function findEntry(known, folder, name) {
    var kids = folder.children;
    if (kids.length < SMALL_FOLDER) {
      for (var i = 0; i < kids.length; i++) {
        if (kids[i].name === name) return kids[i];
      }
      return undefined;
    }
    var byName = known.get(folder);
    if (byName === undefined) {
      byName = new Map();
      for (var k = 0; k < kids.length; k++) byName.set(kids[k].name, kids[k]);
      known.set(folder, byName);
    }
    return byName.get(name);
  }

  function addEntry(known, folder, child) {
    folder.children.push(child);
    folder.type = FOLDER;
    var byName = known.get(folder);
    if (byName !== undefined) byName.set(child.name, child);
  }

  function nextSeparator(path, from) {
    var slash = path.indexOf('/', from);
    var backslash = path.indexOf('\\', from);
    if (slash === -1) slash = path.length;
    return backslash !== -1 && backslash < slash ? backslash : slash;
  }

  // Names shared with the previous path.
  function countShared(path, last, ends, count) {
    // Most paths continue the last or sit beside it: try those first.
    for (var k = count; k > 0 && k >= count - 1; k--) {
      var end = ends[k - 1];
      if (path.length >= end && (end === path.length || isSlash(path.charCodeAt(end))) && path.startsWith(last.slice(0, end))) return k;
    }
    var same = 0;
    var limit = Math.min(path.length, last.length);
    while (same < limit && path.charCodeAt(same) === last.charCodeAt(same)) same++;
    // Shared: ends inside the common start, or at its end where this name ends too.
    var shared = 0;
    while (shared < count && (ends[shared] < same || (ends[shared] === same && (same === path.length || isSlash(path.charCodeAt(same)))))) shared++;
    return shared;
  }

  // Siblings by first appearance. Root: the deepest folder holding all absolute paths, or the only
  // top folder of relative ones.
  function readPathList(rows) {
    var names = rows.names;
    var count = names.length;
    var absolute = true;
    var i;
    for (i = 0; i < count && absolute; i++) absolute = isAbsolutePath(names[i]);
    // Root: no deeper than the first path's entry; nothing made past MAX_DEPTH below it.
    var deepest = MAX_DEPTH + (absolute ? countParts(names[0]) : 1);
    var top = node('nestwork', FOLDER);
    var known = new Map();
    var listed = absolute ? new Set() : null;
    // So a shared start is not split again.
    var lastPath = '';
    var lastEnds = [];
    var lastNodes = [];
    var lastCount = 0;
    for (i = 0; i < count; i++) {
      var path = names[i];
      var k = countShared(path, lastPath, lastEnds, lastCount);
      var at = k > 0 ? lastNodes[k - 1] : top;
      var from = k > 0 ? lastEnds[k - 1] + 1 : 0;
      while (from <= path.length && k < deepest) {
        var end = nextSeparator(path, from);
        var part = path.slice(from, end);
        from = end + 1;
        if (isSpace(part.charCodeAt(0)) || isSpace(part.charCodeAt(part.length - 1))) part = part.trim();
        if (part === '') continue;
        var child = findEntry(known, at, part);
        if (child === undefined) {
          child = node(part, FILE);
          addEntry(known, at, child);
        }
        at.type = FOLDER;
        lastEnds[k] = end;
        lastNodes[k] = child;
        k++;
        at = child;
      }
      lastPath = path;
      lastCount = k;
      if (from <= path.length) {
        // Cut at `deepest`: the rest lay inside this entry.
        if (countParts(path.slice(from)) > 0) at.type = FOLDER;
        continue;
      }
      if (at === top) continue;
      if (isSlash(path.charCodeAt(path.length - 1))) at.type = FOLDER;
      if (rows.notes[i] !== undefined) at.note = rows.notes[i];
      if (listed !== null) listed.add(at);
    }
    var root = top;
    if (absolute) {
      while (root.children.length === 1 && root.children[0].type === FOLDER && (root === top || !listed.has(root))) {
        root = root.children[0];
      }
    } else if (top.children.length === 1 && top.children[0].type === FOLDER) {
      root = top.children[0];
    }
    walk(root, function (n, d) {
      if (d >= MAX_DEPTH) n.children.length = 0;
    });
    return root;
  }

  function isRecord(value) {
    return typeof value === 'object' && value !== null;
  }

  function readName(value) {
    var raw = value.name;
    if (raw === undefined || raw === null) raw = value.title;
    var name = '';
    if (typeof raw === 'string') name = raw.trim();
    else if (typeof raw === 'number' || typeof raw === 'boolean') name = String(raw).trim();
    return name === '' ? 'untitled' : name;
  }

  var STORED_KEYS = ['id', 'name', 'type', 'note', 'children'];

  // Exactly the stored keys in order, a trimmed name, a unique id.
  function isStoredNode(n, ids) {
    if (!isRecord(n) || Array.isArray(n)) return false;
    var k = 0;
    for (var key in n) {
      if (key !== STORED_KEYS[k++]) return false;
    }
    var name = n.name;
    if (k !== 5 || typeof n.id !== 'string' || n.id === '' || ids.has(n.id) || typeof name !== 'string' ||
        name === '' || isSpace(name.charCodeAt(0)) || isSpace(name.charCodeAt(name.length - 1)) ||
        (n.type !== FOLDER && n.type !== FILE) || typeof n.note !== 'string' || !Array.isArray(n.children) ||
        (n.type === FILE && n.children.length > 0)) return false;
    ids.add(n.id);
    return true;
  }

  // Stored plans are kept as is if one walk shows converting would change nothing.
  function isStoredTree(root) {
    var ids = new Set();
    if (!isStoredNode(root, ids)) return false;
    var lists = [root.children];
    var next = [0];
    var top = 0;
    while (top >= 0) {
      var list = lists[top];
      var i = next[top];
      if (i >= list.length) {
        top--;
        continue;
      }
      next[top] = i + 1;
      var child = list[i];
      if (top + 1 > MAX_DEPTH || !isStoredNode(child, ids)) return false;
      if (child.children.length > 0) {
        top++;
        lists[top] = child.children;
        next[top] = 0;
      }
    }
    return true;
  }

  function normalizeDoc(value, keepIds) {
    var source = value;
    if (isRecord(value)) {
      var r = value.root;
      if (r !== undefined && r !== null && r !== false && r !== 0 && r !== '') source = r;
    }
    if (!isRecord(source)) return null;
    if (Array.isArray(source) && isTreeListing(source)) return { version: 1, root: readTreeListing(source) };
    if (keepIds === true && isStoredTree(source)) return { version: 1, root: source };
    var taken = keepIds === true ? new Set() : null;

    function idFor(record) {
      var id = record.id;
      if (taken === null) return uid();
      if (typeof id !== 'string' || id === '' || taken.has(id)) {
        do id = uid(); while (taken.has(id));
      }
      taken.add(id);
      return id;
    }

    // Recursion stops at MAX_DEPTH.
    function convert(record, depth) {
      var name = readName(record);
      var type = record.type === FILE ? FILE : FOLDER;
      var id = idFor(record);
      var note = typeof record.note === 'string' ? record.note : '';
      var children = [];
      var list = record.children;
      if (Array.isArray(list) && depth < MAX_DEPTH) {
        for (var i = 0; i < list.length; i++) {
          if (isRecord(list[i])) children.push(convert(list[i], depth + 1));
        }
      }
      if (children.length > 0) type = FOLDER;
      return makeNode(id, name, type, note, children);
    }

    return { version: 1, root: convert(source, 0) };
  }

  // GNU tree -J: records typed "directory", "file", "link"… and a closing "report".
  function isTreeListing(list) {
    for (var i = 0; i < list.length; i++) {
      if (isRecord(list[i]) && (list[i].type === 'directory' || list[i].type === 'report')) return true;
    }
    return false;
  }

  function isListingEntry(value) {
    if (!isRecord(value) || value.type === 'report') return false;
    return value.type === 'directory' || (value.name !== undefined && value.name !== null);
  }

  // Several top records go under a new top folder.
  function readTreeListing(list) {
    var tops = list.filter(isListingEntry);
    var depth = tops.length === 1 ? 0 : 1;
    var nodes = tops.map(function (record) {
      return readListingEntry(record, depth);
    });
    return nodes.length === 1 ? nodes[0] : node('nestwork', FOLDER, nodes);
  }

  // Recursion stops at MAX_DEPTH.
  function readListingEntry(record, depth) {
    var folder = record.type === 'directory';
    var children = [];
    var list = record.contents;
    if (folder && Array.isArray(list) && depth < MAX_DEPTH) {
      for (var i = 0; i < list.length; i++) {
        if (isListingEntry(list[i])) children.push(readListingEntry(list[i], depth + 1));
      }
    }
    return node(readName(record), folder ? FOLDER : FILE, children);
  }

  function parseDocText(text) {
    if (typeof text !== 'string') return null;
    var trimmed = text.trim();
    if (trimmed === '') return null;
    var first = trimmed.charCodeAt(0);
    if (first === 0x7b || first === 0x5b) {
      var value;
      var parsed = true;
      try {
        value = JSON.parse(trimmed);
      } catch (err) {
        parsed = false;
      }
      if (parsed) {
        var doc = normalizeDoc(value);
        if (doc) return doc;
      }
    }
    var root = parseTextTree(trimmed);
    return root ? { version: 1, root: root } : null;
  }

  // ---- decoding files ----

  // What cmd's `tree /F > tree.txt` writes from 0x80 (850 has the same boxes).
  var CP437_HIGH = 'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';
  // Well under any argument limit.
  var CHUNK = 8192;

  function toBytes(value) {
    if (ArrayBuffer.isView(value)) return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
    if (Object.prototype.toString.call(value) === '[object ArrayBuffer]') return new Uint8Array(value);
    return null;
  }

  function makeUnits() {
    var parts = [];
    var units = [];
    return {
      push: function (unit) {
        units.push(unit);
        if (units.length >= CHUNK) {
          parts.push(String.fromCharCode.apply(null, units));
          units = [];
        }
      },
      text: function () {
        parts.push(String.fromCharCode.apply(null, units));
        return parts.join('');
      }
    };
  }

  // Strict: null at the first invalid byte.
  function decodeUtf8(bytes, start) {
    var out = makeUnits();
    var n = bytes.length;
    var i = start;
    while (i < n) {
      var c = bytes[i];
      if (c < 0x80) {
        out.push(c);
        i++;
        continue;
      }
      var more;
      var point;
      if (c >= 0xc2 && c <= 0xdf) {
        more = 1;
        point = c & 0x1f;
      } else if (c >= 0xe0 && c <= 0xef) {
        more = 2;
        point = c & 0x0f;
      } else if (c >= 0xf0 && c <= 0xf4) {
        more = 3;
        point = c & 0x07;
      } else {
        return null;
      }
      if (i + more >= n) return null;
      // The second byte's range bars overlong forms, surrogates and points past U+10FFFF.
      var low = c === 0xe0 ? 0xa0 : c === 0xf0 ? 0x90 : 0x80;
      var high = c === 0xed ? 0x9f : c === 0xf4 ? 0x8f : 0xbf;
      for (var k = 1; k <= more; k++) {
        var b = bytes[i + k];
        if (b < low || b > high) return null;
        point = (point << 6) | (b & 0x3f);
        low = 0x80;
        high = 0xbf;
      }
      i += more + 1;
      if (point >= 0x10000) {
        point -= 0x10000;
        out.push(0xd800 + (point >> 10));
        out.push(0xdc00 + (point & 0x3ff));
      } else {
        out.push(point);
      }
    }
    return out.text();
  }

  function decodeUtf16(bytes, start, little) {
    var out = makeUnits();
    var i = start;
    for (; i + 1 < bytes.length; i += 2) out.push(little ? bytes[i] | (bytes[i + 1] << 8) : (bytes[i] << 8) | bytes[i + 1]);
    if (i < bytes.length) out.push(0xfffd);
    return out.text();
  }

  function decodeCp437(bytes) {
    var out = makeUnits();
    for (var i = 0; i < bytes.length; i++) out.push(bytes[i] < 0x80 ? bytes[i] : CP437_HIGH.charCodeAt(bytes[i] - 0x80));
    return out.text();
  }

  // UTF-16 by BOM, else UTF-8 if valid, else CP437; BOM dropped. null for non-buffers.
  function decodeText(bytes) {
    var b = toBytes(bytes);
    if (b === null) return null;
    if (b.length >= 2 && b[0] === 0xff && b[1] === 0xfe) return decodeUtf16(b, 2, true);
    if (b.length >= 2 && b[0] === 0xfe && b[1] === 0xff) return decodeUtf16(b, 2, false);
    var text = decodeUtf8(b, b.length >= 3 && b[0] === 0xef && b[1] === 0xbb && b[2] === 0xbf ? 3 : 0);
    return text !== null ? text : decodeCp437(b);
  }

  // ---- the plan on disk ----

  // Banned in Windows names ("/" splits one); device names, bare or with an extension.
  var WIN_BAD_CHAR_RE = /[<>:"|?*\\/\u0000-\u001f]/;
  var WIN_DEVICE_RE = /^(con|prn|aux|nul|com[1-9\u00b9\u00b2\u00b3]|lpt[1-9\u00b9\u00b2\u00b3])(\.|$)/i;

  function describeWindowsProblem(name) {
    var bad = WIN_BAD_CHAR_RE.exec(name);
    if (bad) {
      return bad[0] < ' ' ? 'Windows does not allow control characters in a name' :
        'Windows does not allow \u201c' + bad[0] + '\u201d in a name';
    }
    var device = WIN_DEVICE_RE.exec(name);
    if (device) return '\u201c' + device[1] + '\u201d is a device name on Windows';
    var last = name.charCodeAt(name.length - 1);
    if (last === 46 || last === 32) return 'Windows drops a dot or space at the end of a name';
    return '';
  }

  // A map of id to reason; also siblings equal but for case, as Windows keeps one.
  function findWindowsNameProblems(root) {
    var problems = new Map();
    walk(root, function (n) {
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
      case 'type':
        return true;
      case 'rename':
        ref = find(root, undo.id);
        if (!ref) return false;
        if (ref.parent) recheckFolder(problems, ref.parent);
        else recheckName(problems, ref.node);
        return true;
      case 'remove':
        ref = find(root, undo.id);
        if (!ref || !ref.parent) return false;
        findWindowsNameProblems(ref.node).forEach(function (reason, id) { problems.set(id, reason); });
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
      default:
        return false;
    }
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

  function recheckName(problems, n) {
    var reason = describeWindowsProblem(n.name);
    if (reason) problems.set(n.id, reason);
    else problems.delete(n.id);
  }

  function markClashes(problems, kids) {
    if (kids.length < 2) return;
    var seen = new Map();
    for (var i = 0; i < kids.length; i++) {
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

  function isPathSegment(name) {
    return name !== '' && name !== '.' && name !== '..' && !/[\/\\\u0000]/.test(name);
  }

  // Pre-order relative paths; a name that is no single segment drops its subtree, so none escapes.
  function listEntries(root) {
    var entries = [];
    var leftOut = 0;
    var paths = [];
    var cut = -1;
    walk(root, function (n, d) {
      if (cut !== -1 && d > cut) {
        leftOut++;
        return;
      }
      cut = -1;
      if (!isPathSegment(n.name)) {
        cut = d;
        leftOut++;
        return;
      }
      paths[d] = d === 0 ? n.name : paths[d - 1] + '/' + n.name;
      entries.push({ path: paths[d], type: n.type });
    });
    return { entries: entries, leftOut: leftOut };
  }

  function quoteShell(text) {
    return "'" + text.replace(/'/g, "'\\''") + "'";
  }

  // Each path a quoted "./" word: no option, no expansion. `set -C` spares existing files.
  function toShellScript(root) {
    var list = listEntries(root).entries;
    var lines = [
      '#!/bin/sh',
      'set -eu',
      '# Makes the planned folders and empty files here; anything already there is left as it is.',
      'set -C',
      'new_file() { [ -e "$1" ] || [ -L "$1" ] || : > "$1"; }'
    ];
    var files = [];
    for (var i = 0; i < list.length; i++) {
      var word = quoteShell('./' + list[i].path);
      if (list[i].type === FOLDER) lines.push('mkdir -p ' + word);
      else files.push('new_file ' + word);
    }
    return lines.concat(files).join('\n');
  }

  var TreeModel = {
    FOLDER: FOLDER,
    FILE: FILE,
    uid: uid,
    node: node,
    starterDoc: starterDoc,
    walk: walk,
    find: find,
    pathOf: pathOf,
    countStats: countStats,
    indent: indent,
    outdent: outdent,
    toAscii: toAscii,
    toIndented: toIndented,
    toMarkdown: toMarkdown,
    toPaths: toPaths,
    toPlainJson: toPlainJson,
    parseTextTree: parseTextTree,
    normalizeDoc: normalizeDoc,
    parseDocText: parseDocText,
    REFUSED: REFUSED,
    insertNode: insertNode,
    removeNode: removeNode,
    moveNode: moveNode,
    setType: setType,
    renameNode: renameNode,
    setNote: setNote,
    sortFolder: sortFolder,
    compareNames: compareNames,
    applyChange: applyChange,
    decodeText: decodeText,
    findWindowsNameProblems: findWindowsNameProblems,
    listEntries: listEntries,
    toShellScript: toShellScript,
    MAX_DEPTH: MAX_DEPTH,
    updateWindowsNameProblems: updateWindowsNameProblems
  };

  host.TreeModel = TreeModel;
  if (typeof module === 'object' && module !== null && typeof module.exports === 'object') module.exports = TreeModel;
})(typeof globalThis !== 'undefined' ? globalThis : this);
