// Nestwork model/reader.js: pasted text back into a plan: drawn trees (ours, GNU and Windows tree, exa),
// indented, Markdown and numbered lists, path lists.
Planner.part('reader', ['plan'], function (plan) {
  'use strict';

  var FOLDER = plan.FOLDER;
  var FILE = plan.FILE;
  var MAX_DEPTH = plan.MAX_DEPTH;
  var node = plan.node;
  var walk = plan.walk;

  var CONNECTOR_CHARS = '\u251c\u2514\u2570\u256d';
  var CONNECTOR_RE = new RegExp('[' + CONNECTOR_CHARS + ']');
  var TAB_RE = /\t/g;
  // The folders the reader makes to hold a text with no root line.
  var madeUp = new WeakSet();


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
      madeUp.add(base);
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
    madeUp.add(top);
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

  // Whether the reader made this root up for a text that named none.
  function isMadeUpRoot(n) {
    return madeUp.has(n);
  }

  return {
    isSpace: isSpace,
    parseTextTree: parseTextTree,
    isMadeUpRoot: isMadeUpRoot
  };
});
