// Nestwork tree-model.js: the plan document, its text renderings and the reader for pasted text and JSON.
// Pure logic: no page access, so it runs unchanged in the page and under Node.
(function (host) {
  'use strict';

  var FOLDER = 'folder';
  var FILE = 'file';

  // Deepest depth a plan may reach (root at 0). Deeper plans cannot survive a save and reload,
  // and thousands of levels overflow JSON.stringify and recursive callers.
  var MAX_DEPTH = 80;
  // Nesting that JSON.stringify handles without meeting the call-stack limit, with room to spare.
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

  // ---- ids and nodes ----

  function uid() {
    seq = (seq + 1) % SEQ_LIMIT;
    var now = Date.now();
    if (now !== lastMs) {
      lastMs = now;
      lastMsText = now.toString(36);
    }
    return 'n' + lastMsText + seq.toString(36) + drawRandomDigits();
  }

  // The first four base-36 digits of Math.random(), computed the way Number#toString(36) does;
  // near the edges, where its rounding or a short expansion could differ, ask toString itself.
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

  // ---- walking and lookup (explicit stacks, so depth never meets the call-stack limit) ----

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
      // Decided after the visitor ran: a visitor may turn a file into a folder.
      if (child.type === FOLDER) {
        top++;
        lists[top] = child.children;
        next[top] = 0;
      }
    }
  }

  function find(root, id) {
    if (root.id === id) return { node: root, parent: null, index: -1, depth: 0, ancestors: [] };
    if (root.type !== FOLDER) return null;
    // The open folders from the root down; the ancestor list is copied only for the hit.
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
        return { node: child, parent: parent, index: i, depth: top + 1, ancestors: path.slice(0, top + 1) };
      }
      if (child.type === FOLDER && child.children.length > 0) {
        top++;
        path[top] = child;
        next[top] = 0;
      }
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

  // ---- edits: every change to a plan, each handing back the change that undoes it ----
  // A result is { done: true, undo: change } or { done: false, reason }; a refused edit changes nothing.
  // A change is a plain record that applyChange carries out, so history can replay it either way.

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

  // `index` is the place among the new parent's children once the node has left its old place.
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

  // Explorer's order of names: letter case ignored, runs of digits compared by their value
  // ("file2" before "file10"); names equal that way keep a fixed order by their exact text.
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

  // Sorts a folder's whole subtree: folders first, then files, each in Explorer's order.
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

  // Puts folders' children back in a recorded order of ids (the undo of a sort).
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

  // Carries out a change that an edit handed back; the result holds the change that undoes this one.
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

  function toAscii(root) {
    var lines = [label(root)];
    if (root.type === FOLDER) {
      // Per depth: the prefix of its lines, and how many children of the current parent are still to come.
      var prefixes = ['', ''];
      var left = [0, root.children.length];
      var drawLine = function (n, d) {
        var last = --left[d] === 0;
        var prefix = prefixes[d];
        lines.push(prefix + (last ? ASCII_ELBOW : ASCII_TEE) + label(n));
        if (n.type === FOLDER) {
          prefixes[d + 1] = prefix + (last ? ASCII_BLANK : ASCII_PIPE);
          left[d + 1] = n.children.length;
        }
      };
      for (var i = 0; i < root.children.length; i++) walk(root.children[i], drawLine, 1);
    }
    return lines.join('\n').trimEnd();
  }

  // Line forms whose line depends only on the node and its depth.
  function renderByDepth(root, unit, marker) {
    var pads = [''];
    var lines = [];
    walk(root, function (n, d) {
      while (pads.length <= d) pads.push(pads[pads.length - 1] + unit);
      lines.push(pads[d] + marker + label(n));
    });
    return lines.join('\n');
  }

  function toIndented(root, unit) {
    return renderByDepth(root, typeof unit === 'string' && unit !== '' ? unit : '  ', '');
  }

  function toMarkdown(root) {
    return renderByDepth(root, '  ', '- ');
  }

  function toPaths(root) {
    // Pre-order: when a node at depth d is visited, paths[d - 1] still holds its parent's path.
    var paths = [];
    var lines = [];
    walk(root, function (n, d) {
      var path = d === 0 ? n.name : paths[d - 1] + '/' + n.name;
      paths[d] = path;
      lines.push(n.type === FOLDER ? path + '/' : path);
    });
    return lines.join('\n');
  }

  function toPlainJson(root) {
    var reduced = reduceTree(root);
    if (reduced === null) return writePlainJson(root);
    return JSON.stringify({ version: 1, root: reduced }, null, 2);
  }

  // The tree as JSON records without ids, empty notes or a file's list; null when too deep to stringify.
  function reduceTree(root) {
    // Per depth: the list that receives the records of that depth.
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

  // The same text as the standard two-space layout, written without recursion for very deep trees.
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

  // ---- reading text and JSON ----

  function isSpace(c) {
    if (c === 32 || (c >= 9 && c <= 13)) return true;
    if (c < 0xa0) return false;
    return c === 0xa0 || c === 0x1680 || (c >= 0x2000 && c <= 0x200a) || c === 0x2028 || c === 0x2029 ||
      c === 0x202f || c === 0x205f || c === 0x3000 || c === 0xfeff;
  }

  // Whitespace, box horizontals, hyphens and en dashes: the rule drawn after a connector.
  function isRule(c) {
    return c === 0x2500 || c === 0x2d || c === 0x2013 || isSpace(c);
  }

  function skipSpace(s, from, to) {
    var i = from;
    while (i < to && isSpace(s.charCodeAt(i))) i++;
    return i;
  }

  // The four characters of CONNECTOR_CHARS.
  function isConnector(c) {
    return c === 0x251c || c === 0x2514 || c === 0x2570 || c === 0x256d;
  }

  // Length of a list marker with the whitespace after it at s[from..to), or 0 when there is none.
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

  // Reads the lines into parallel arrays: names, connector flags and offsets (connector column or indent).
  // Lines are read in place by index; only names are cut out of the text.
  function readRows(text, ascii) {
    var rows = { names: [], connectors: [], offsets: [] };
    var n = text.length;
    var lf = text.indexOf('\n');
    var cr = text.indexOf('\r');
    var tab = text.indexOf('\t');
    var pos = 0;
    for (;;) {
      // Each search resumes where the last one stopped, so the text is scanned once.
      if (lf !== -1 && lf < pos) lf = text.indexOf('\n', pos);
      if (cr !== -1 && cr < pos) cr = text.indexOf('\r', pos);
      if (tab !== -1 && tab < pos) tab = text.indexOf('\t', pos);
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
      if (tab !== -1 && tab < end) {
        var line = text.slice(pos, end).replace(TAB_RE, '    ');
        readRow(line, 0, line.length, ascii, rows);
      } else {
        readRow(text, pos, end, ascii, rows);
      }
      if (after === -1) break;
      pos = after;
    }
    return rows;
  }

  // One line, s[start..end), with its tabs already expanded.
  function readRow(s, start, end, ascii, rows) {
    var lead = skipSpace(s, start, end);
    if (lead === end) return;
    var stop = end;
    while (isSpace(s.charCodeAt(stop - 1))) stop--;
    var at = -1;
    if (ascii) {
      for (var i = lead; i < stop; i++) {
        if (isConnector(s.charCodeAt(i))) {
          at = i;
          break;
        }
      }
    }
    var from;
    var offset;
    if (at !== -1) {
      offset = at - start;
      from = at + 1;
      while (from < stop && isRule(s.charCodeAt(from))) from++;
    } else {
      offset = lead - start;
      from = lead;
    }
    // Whitespace is already behind `from`: skipped above, eaten by the rule run, or taken with the marker.
    from += measureMarker(s, from, stop);
    if (from >= stop) return;
    rows.names.push(s.slice(from, stop));
    rows.connectors.push(at !== -1);
    rows.offsets.push(offset);
  }

  function computeLevels(rows, ascii) {
    var count = rows.names.length;
    var unit = 0;
    var i;
    for (i = 0; i < count; i++) {
      var o = rows.offsets[i];
      if (o > 0 && (!ascii || rows.connectors[i]) && (unit === 0 || o < unit)) unit = o;
    }
    if (unit === 0) unit = ascii ? 4 : 2;
    var levels = new Array(count);
    for (i = 0; i < count; i++) {
      if (ascii) levels[i] = rows.connectors[i] ? Math.floor((2 * rows.offsets[i] + unit) / (2 * unit)) : 0;
      else levels[i] = Math.floor(rows.offsets[i] / unit);
    }
    return levels;
  }

  function hasRootLine(rows, ascii) {
    var count = rows.names.length;
    if (count === 1) return true;
    if (ascii) return !rows.connectors[0];
    if (rows.offsets[0] !== 0) return false;
    for (var i = 1; i < count; i++) {
      if (rows.offsets[i] > 0) return true;
    }
    return false;
  }

  function makeRowNode(name) {
    var end = name.length;
    while (end > 0) {
      var c = name.charCodeAt(end - 1);
      if (c !== 0x2f && c !== 0x5c) break;
      end--;
    }
    var folder = end < name.length;
    return node(end > 0 ? name.slice(0, end) : 'untitled', folder ? FOLDER : FILE);
  }

  function parseTextTree(text) {
    if (typeof text !== 'string') return null;
    var ascii = CONNECTOR_RE.test(text);
    var rows = readRows(text, ascii);
    var count = rows.names.length;
    if (count === 0) return null;
    var levels = computeLevels(rows, ascii);
    var rooted = hasRootLine(rows, ascii);
    var base = rooted ? makeRowNode(rows.names[0]) : node('nestwork', FOLDER);

    // Slot map by level: the latest node at each level with its depth; null marks an entry dropped
    // for lying too deep, so that its own entries are dropped too. Levels from `filled` on are empty.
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
        child = makeRowNode(rows.names[i]);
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

  function normalizeDoc(value, keepIds) {
    var source = value;
    if (isRecord(value)) {
      var r = value.root;
      if (r !== undefined && r !== null && r !== false && r !== 0 && r !== '') source = r;
    }
    if (!isRecord(source)) return null;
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

    // Recursion is bounded: nothing below MAX_DEPTH is converted.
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

  // ---- the plan as folders and files on disk ----

  // Characters no Windows name may hold ("/" included: it would split the name), and its device names,
  // alone or before an extension ("nul.txt").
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

  // Names Windows cannot create, by node id: its reason. Siblings whose names are equal when letter
  // case is ignored are all listed, since Windows keeps only one of them.
  function findWindowsNameProblems(root) {
    var problems = new Map();
    walk(root, function (n) {
      var reason = describeWindowsProblem(n.name);
      if (reason) problems.set(n.id, reason);
      if (n.type !== FOLDER || n.children.length < 2) return;
      var seen = new Map();
      var kids = n.children;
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
    });
    return problems;
  }

  // Set before the clashing node's own visit: a problem of its own name then takes the place of this one.
  function markClash(problems, n, other) {
    problems.set(n.id, n.name === other.name ? 'Another entry in this folder has the same name' :
      'Windows sees this as the same name as \u201c' + other.name + '\u201d');
  }

  // A name that is one path segment anywhere: not "." or "..", no separator, no NUL.
  function isPathSegment(name) {
    return name !== '' && name !== '.' && name !== '..' && !/[\/\\\u0000]/.test(name);
  }

  // The plan's entries as relative paths in pre-order ({ path, type }), the root's name first. An
  // entry whose name is no single path segment is left out with everything inside it, so that no
  // path reaches outside the root; `leftOut` counts those entries.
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

  // A POSIX shell script that makes the plan in the current folder: every folder with mkdir -p, then
  // every file empty unless something is there already. Every path is one quoted word starting with
  // "./", so no name is read as an option or expanded, and `set -C` keeps ">" from replacing a file.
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
    findWindowsNameProblems: findWindowsNameProblems,
    listEntries: listEntries,
    toShellScript: toShellScript,
    MAX_DEPTH: MAX_DEPTH
  };

  host.TreeModel = TreeModel;
  if (typeof module === 'object' && module !== null && typeof module.exports === 'object') module.exports = TreeModel;
})(typeof globalThis !== 'undefined' ? globalThis : this);
