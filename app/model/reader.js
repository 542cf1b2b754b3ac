// Nestwork model/reader.js: pasted text back into a plan: drawn trees (ours, GNU and Windows tree, exa, hand
// drawings), indented, Markdown and numbered lists, path lists; and what is no tree at all, with the reason.
Planner.part('reader', ['plan', 'entry'], function (plan, entry) {
  'use strict';

  var FOLDER = plan.FOLDER;
  var FILE = plan.FILE;
  var MAX_DEPTH = plan.MAX_DEPTH;
  var node = plan.node;
  var walk = plan.walk;
  var isSpace = entry.isSpace;
  var isSlash = entry.isSlash;
  var isCorner = entry.isCorner;
  var isBar = entry.isBar;
  var isRule = entry.isRule;
  var isBoxRule = entry.isBoxRule;
  var readEntry = entry.readEntry;
  var measureMarker = entry.measureMarker;
  var measureTaskBox = entry.measureTaskBox;
  var classifyText = entry.classifyText;
  var TEXT_PROSE = entry.TEXT_PROSE;
  var TEXT_CODE = entry.TEXT_CODE;

  var TAB_RE = /\t/g;
  // Colour and cursor sequences that `tree -C` and `ls --color` leave in a saved listing.
  var ANSI_RE = /\u001b\[[0-9;?]*[ -/]*[@-~]/g;
  // A Windows tree header: a volume serial number (as Windows writes it in any language), before the root.
  var SERIAL_RE = /(?:^|[^0-9A-Fa-f])[0-9A-F]{4}-[0-9A-F]{4}(?![0-9A-Fa-f])|[0-9A-F]{8} [0-9A-F]{4}:[0-9A-F]{4}/;
  var ROOT_PATH_RE = /^(?:[A-Za-z]:(?:\.|\\.*)?|\\\\[^\\]+\\.*)$/;
  // Any folder mark: a "/" after a name, before whitespace or the line's end.
  var SLASH_MARK_RE = /[^\s/\\]\/(?=[ \t]*(?:$|[\r\n#])|\s\s)/m;
  // Lines a Windows header may stand after: prompts, fences.
  var HEADER_LOOKAHEAD = 8;
  // Markdown table rows and their rules.
  var TABLE_RE = /^\|.*\s\|\s.*\|$/;
  var TABLE_RULE_RE = /^\|[\s:|-]*\|[\s:|-]*\|$/;
  // What an entry's notes, gaps and quoting start with (JavaScript's \s is the reader's whitespace).
  var MARK_RE = /[\s`]/g;

  // A text tree's kind: plain text (indented, Markdown and numbered lists, path lists), a drawing with
  // connectors, or Windows tree output (its header or its connector set, files under bars).
  var PLAIN_TEXT = 0;
  var DRAWN = 1;
  var WINDOWS = 2;
  var FORMS = ['list', 'drawing', 'windows'];

  // Row flags.
  var CONNECTOR = 1;
  var MARKED = 2;
  var FOLDER_MARK = 4;
  var OPTIONAL = 8;
  var MORE = 16;
  var FILE_LINE = 32;
  var ARROW = 64;
  var PATH = 128;
  var QUOTED = 256;

  // Progress is reported this often (characters read).
  var PROGRESS_STEP = 1 << 18;
  // The folders the reader makes to hold a text with no root line.
  var madeUp = new WeakSet();

  var held = { name: '', folder: false, note: '', optional: false, more: false, arrow: false, quoted: false, weak: false };

  // The rows read so far, as parallel lists, and what the text showed on the way. `windowsHeader`:
  // the text is Windows tree output under its header, whose names are taken as they stand.
  function makeRows(kind, text, windowsHeader) {
    return {
      kind: kind, text: text, windowsHeader: windowsHeader, names: [], cols: [], flags: [], notes: [], count: 0,
      connectors: 0, minCol: -1, windowsChecked: false, restart: false, prose: 0, code: 0, markup: 0, kept: 0,
      indented: false, paths: false, reportAtEnd: false, dotRoot: false, slashRoot: false, nameStart: 0, markAt: -1
    };
  }

  // Three rules of one kind, then the name with no space: Windows tree's connector.
  function isWindowsConnector(s, at, to, rule) {
    if (at + 4 >= to) return false;
    if (s.charCodeAt(at + 1) !== rule || s.charCodeAt(at + 2) !== rule || s.charCodeAt(at + 3) !== rule) return false;
    var c = s.charCodeAt(at + 4);
    return c !== rule && !isSpace(c);
  }

  // A connector after leading bars and whitespace: a corner, or a bar, "`", "+" or "\" before a rule.
  // -1 when there is none (`rows.nameStart`: where the text starts past the bars), -2 for bars only.
  function findConnector(s, from, to, rows) {
    var i = from;
    var windows = rows.kind === WINDOWS;
    for (; i < to; i++) {
      var c = s.charCodeAt(i);
      if (c === 0x20 || c === 0xa0) continue;
      // The common bar and corners first: most rows of a drawing are these.
      if (c === 0x2502 && !windows) {
        var after = i + 1 < to ? s.charCodeAt(i + 1) : 0x20;
        if (after === 0x20 || after === 0xa0) continue;
      } else if ((c === 0x251c || c === 0x2514) && !windows) {
        return i;
      }
      if (windows) {
        // Windows tree's own connectors only: a name may start with anything else.
        var rule = c === 0x251c || c === 0x2514 ? 0x2500 : c === 0x2b || c === 0x5c ? 0x2d : 0;
        if (rule !== 0 && s.charCodeAt(i + 1) === rule && s.charCodeAt(i + 2) === rule && s.charCodeAt(i + 3) === rule) return i;
        if (isBar(c) && (i + 1 === to || isSpace(s.charCodeAt(i + 1)))) continue;
        if (!isSpace(c)) break;
        continue;
      }
      if (isCorner(c)) return i;
      var next = i + 1 < to ? s.charCodeAt(i + 1) : 0;
      if (isBar(c)) {
        if (next === 0x2d || next === 0x5f || next === 0x2013 || isBoxRule(next)) return i;
        if (next === 0x20 && s.charCodeAt(i + 2) === 0x2d && s.charCodeAt(i + 3) === 0x20) return i;
        if (next === 0 || isSpace(next)) continue;
        break;
      }
      if ((c === 0x60 || c === 0x2b || c === 0x5c) && (next === 0x2d || isBoxRule(next))) return i;
      if (!isSpace(c)) break;
    }
    rows.nameStart = i;
    return i === to ? -2 : -1;
  }

  // Past the connector at `at` and its rule.
  function skipConnector(s, at, stop, kind) {
    var from = at + 1;
    if (kind === WINDOWS) {
      // Three rules exactly; the name may start with one.
      var rule = s.charCodeAt(from);
      if (isRule(rule)) {
        while (from < stop && from <= at + 3 && s.charCodeAt(from) === rule) from++;
      }
    } else {
      while (from < stop && (isRule(s.charCodeAt(from)) || s.charCodeAt(from) === 0x5f)) from++;
    }
    while (from < stop && isSpace(s.charCodeAt(from))) from++;
    if (kind === WINDOWS) return from;
    // "├── ──b", "└── - c": box horizontals after the gap, and hyphens before more whitespace, belong
    // to the drawing; a hyphen before a name starts the name ("-rf").
    for (;;) {
      var k = from;
      while (k < stop && isRule(s.charCodeAt(k))) k++;
      if (k === from) return from;
      if (k < stop && !isSpace(s.charCodeAt(k))) {
        while (from < k && isBoxRule(s.charCodeAt(from))) from++;
        return from;
      }
      from = k;
      while (from < stop && isSpace(s.charCodeAt(from))) from++;
    }
  }

  // Whether the text from `lead` holds no entry: headings, comments, markup, rules, prompts, reports.
  // Sets `rows` counters as it learns.
  function isNoEntryLine(s, lead, stop, atStart, rows) {
    var first = s.charCodeAt(lead);
    if (first === 0x23 || first === 0x2f) return entry.isCommentLine(s, lead, stop);
    var text;
    if (first === 0x3c) {
      text = s.slice(lead, stop);
      if (entry.isMarkupLine(text)) {
        rows.markup++;
        return true;
      }
      return false;
    }
    if ((first === 0x60 || first === 0x7e) && entry.isFenceLine(s.slice(lead, stop))) return true;
    if (first === 0x2d || first === 0x2a || first === 0x5f || first === 0x3d || first === 0x7e || first === 0x22 ||
      first === 0x27 || first === 0x2b) {
      if (stop - lead >= 3 && entry.isRuleLine(s.slice(lead, stop))) return true;
    }
    if (first >= 48 && first <= 57) {
      if (entry.isReportLine(s.slice(lead, stop))) {
        rows.reportAtEnd = true;
        return true;
      }
    }
    if ((first === 0x46 || first === 0x56) && entry.isHeaderLine(s.slice(lead, stop))) return true;
    if (atStart && mayBePrompt(s, lead, stop, first) && entry.isPromptLine(s.slice(lead, stop))) return true;
    return false;
  }

  // Cheap signs of a prompt, before its pattern is tried: a mark, "PS", a drive, a user@host.
  function mayBePrompt(s, lead, stop, first) {
    if (first === 0x24 || first === 0x25 || first === 0x3e || first === 0x5b || first === 0x28 || first >= 0xbb) return true;
    var isLetter = (first >= 65 && first <= 90) || (first >= 97 && first <= 122);
    if (!isLetter) return false;
    var second = s.charCodeAt(lead + 1);
    if (second === 0x3a || (first === 0x50 && second === 0x53)) return true;
    for (var i = lead + 1; i < stop; i++) {
      var c = s.charCodeAt(i);
      if (c === 0x40) return true;
      if (c === 0x2f || c === 0x20) return false;
    }
    return false;
  }

  // One line of text, tabs expanded, from `start` to `end` (its line break excluded).
  function readLine(s, start, end, rows) {
    var lead = start;
    while (lead < end && isSpace(s.charCodeAt(lead))) lead++;
    if (lead === end) return;
    var stop = end;
    while (isSpace(s.charCodeAt(stop - 1))) stop--;
    var kind = rows.kind;
    var flags = 0;
    var col;
    var from;
    var first = s.charCodeAt(lead);
    if (first === 0x250c && rows.count === 0 && kind !== WINDOWS) {
      // "┌ app": a drawing's root.
      lead++;
      while (lead < stop && (isRule(s.charCodeAt(lead)) || isSpace(s.charCodeAt(lead)))) lead++;
      if (lead === stop) return;
      first = s.charCodeAt(lead);
    }
    if (first === 0x7c && kind !== WINDOWS && s.charCodeAt(stop - 1) === 0x7c && TABLE_RULE_RE.test(s.slice(lead, stop))) {
      rows.markup++;
      return;
    }
    var at = findConnector(s, lead, stop, rows);
    if (at === -2) return;
    if (at === -1 && first === 0x7c && kind !== WINDOWS && s.charCodeAt(stop - 1) === 0x7c && TABLE_RE.test(s.slice(lead, stop))) {
      rows.markup++;
      return;
    }
    if (at >= 0) {
      flags = CONNECTOR;
      var c = s.charCodeAt(at);
      if (kind === DRAWN && !rows.windowsChecked && (isCorner(c) ? isWindowsConnector(s, at, stop, 0x2500) :
        (c === 0x2b || c === 0x5c) && isWindowsConnector(s, at, stop, 0x2d))) {
        // Windows tree's connector set, and no folder marked with "/" anywhere: its output.
        rows.windowsChecked = true;
        if (!SLASH_MARK_RE.test(rows.text)) {
          rows.restart = true;
          return;
        }
      }
      col = at - start;
      from = skipConnector(s, at, stop, kind);
      if (rows.minCol === -1 || col < rows.minCol) rows.minCol = col;
      rows.connectors++;
    } else if (rows.nameStart > lead || (kind === WINDOWS && lead > start)) {
      // A file line: Windows tree lists a folder's files one unit inside it, under its bars.
      flags = FILE_LINE;
      from = rows.nameStart;
      if (!rows.windowsHeader && entry.isCommentLine(s, from, stop)) return;
      col = from - start - 4;
      if (col < 0) col = 0;
    } else if (kind === WINDOWS) {
      // The root line, or Windows' own messages ("No subfolders exist", "Invalid path - …").
      if (rows.count > 0 || (rows.windowsHeader && !ROOT_PATH_RE.test(s.slice(lead, stop)))) return;
      from = lead;
      col = 0;
    } else {
      if (isNoEntryLine(s, lead, stop, lead === start, rows)) return;
      from = lead;
      col = lead - start;
      if (col > 0) rows.indented = true;
    }
    readRow(s, from, stop, col, flags, rows);
  }

  // The row's entry from `from`: its marker and task box, then what its text holds.
  function readRow(s, from, stop, col, flags, rows) {
    var markdown = false;
    if (!rows.windowsHeader) {
      var marker = measureMarker(s, from, stop);
      if (marker > 0) {
        from += marker;
        from += measureTaskBox(s, from, stop);
        if ((flags & CONNECTOR) === 0) {
          flags |= MARKED;
          markdown = true;
        }
        if (from >= stop) return;
      }
    }
    var name;
    if (rows.windowsHeader) {
      // No Windows name is "...": Windows drops the trailing dots of names ("…" is a name, though).
      if (s.charCodeAt(from) === 0x2e && entry.moreLength(s, from, stop) === stop - from) {
        pushRow(rows, '', col, flags | MORE, '');
        return;
      }
      name = s.slice(from, stop);
    } else {
      readEntry(s, from, stop, markdown, held, !markdown && !holdsMarks(s, from, stop, rows));
      if (held.more) {
        pushRow(rows, '', col, flags | MORE, '');
        return;
      }
      name = held.name;
      if (name === '') return;
      if ((name.indexOf('/') !== -1 || name.indexOf('\\') !== -1) && holdsPath(name)) {
        flags |= PATH;
        rows.paths = true;
      }
      // Connector rows, paths and quoted names are structure; other text may be prose or code.
      if ((flags & (CONNECTOR | PATH)) === 0 && !held.quoted && !entry.isPlainName(name)) {
        var cls = classifyText(name, held.weak);
        if (cls === TEXT_PROSE) {
          rows.prose++;
          return;
        }
        if (cls === TEXT_CODE) {
          rows.code++;
          // No file system holds a name this long: a line of code or data.
          if (name.length > entry.MAX_NAME) return;
        }
      }
      if (held.folder) flags |= FOLDER_MARK;
      if (held.optional) flags |= OPTIONAL;
      if (held.arrow) flags |= ARROW;
      if (held.quoted) flags |= QUOTED;
    }
    if (rows.count === 0) {
      // GNU tree's root is "." or "./"; the "/" means folders are marked.
      rows.dotRoot = name === '.';
      rows.slashRoot = (flags & FOLDER_MARK) !== 0;
    }
    rows.reportAtEnd = false;
    pushRow(rows, name, col, flags, rows.windowsHeader ? '' : held.note);
  }

  // A separator between two name characters ("src/main.ts", "./a", "C:\Users").
  function holdsPath(name) {
    for (var i = 1; i < name.length - 1; i++) {
      if (isSlash(name.charCodeAt(i)) && isNameChar(name.charCodeAt(i - 1)) && isNameChar(name.charCodeAt(i + 1))) return true;
    }
    return false;
  }

  function isNameChar(c) {
    return !isSlash(c) && !isSpace(c);
  }

  // Whether s[from, to) holds whitespace or a backtick, from the mark search that resumes line by line.
  function holdsMarks(s, from, to, rows) {
    if (s !== rows.text) return true;
    if (rows.markAt < from) {
      MARK_RE.lastIndex = from;
      rows.markAt = MARK_RE.test(s) ? MARK_RE.lastIndex - 1 : s.length;
    }
    return rows.markAt < to;
  }

  function pushRow(rows, name, col, flags, note) {
    var i = rows.count++;
    rows.names.push(name);
    rows.cols.push(col);
    rows.flags.push(flags);
    if (note !== '') rows.notes[i] = note;
    if ((flags & MORE) === 0) rows.kept++;
  }

  // The volume serial line as Windows writes it in any language: unindented, no path in it.
  function isSerialLine(line) {
    var c = line.charCodeAt(0);
    return !isCorner(c) && !isBar(c) && c !== 0x60 && c !== 0x2d && c !== 0x2a && line.indexOf('/') === -1 &&
      line.indexOf('\\') === -1 && SERIAL_RE.test(line);
  }

  // Where reading starts when a Windows tree header (its volume serial line, then the root's path)
  // heads the text; -1 when none does.
  function findWindowsHeader(text) {
    var pos = 0;
    var seen = [];
    for (var k = 0; k < HEADER_LOOKAHEAD && pos <= text.length; k++) {
      var lf = text.indexOf('\n', pos);
      var end = lf === -1 ? text.length : lf;
      var line = text.slice(pos, end).trim();
      if (line !== '' && !entry.isFenceLine(line) && !entry.isPromptLine(line)) seen.push([line, end]);
      if (seen.length >= 2) {
        var a = seen[seen.length - 2];
        var b = seen[seen.length - 1];
        if ((isSerialLine(a[0]) || entry.isHeaderLine(a[0])) && ROOT_PATH_RE.test(b[0])) return a[1];
        if (seen.length === 2 && isSerialLine(b[0]) && !ROOT_PATH_RE.test(a[0]) && isSpace(text.charCodeAt(pos)) === false) {
          // Title and serial line with no root after them: an "Invalid path" listing.
          var nextLf = text.indexOf('\n', end + 1);
          var next = text.slice(end + 1, nextLf === -1 ? text.length : nextLf).trim();
          if (!ROOT_PATH_RE.test(next)) return end;
        }
        if (seen.length >= 3) return -1;
      }
      if (lf === -1) break;
      pos = lf + 1;
    }
    return -1;
  }

  // Every line from `pos`, in one scan; line ends LF, CRLF or CR. Stops early to restart as WINDOWS.
  function readLines(text, pos, rows, onProgress) {
    var n = text.length;
    var lf = text.indexOf('\n', pos);
    var cr = text.indexOf('\r', pos);
    var tab = text.indexOf('\t', pos);
    var nextReport = onProgress ? pos + PROGRESS_STEP : Infinity;
    for (;;) {
      // Searches resume where they stopped.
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
        readLine(line, 0, line.length, rows);
      } else {
        readLine(text, pos, end, rows);
      }
      if (rows.restart) return;
      if (after === -1) break;
      pos = after;
      if (pos >= nextReport) {
        onProgress(pos / n);
        nextReport = pos + PROGRESS_STEP;
      }
    }
  }

  function readRows(text, onProgress) {
    var start = findWindowsHeader(text);
    var rows;
    if (start !== -1) {
      rows = makeRows(WINDOWS, text, true);
      readLines(text, start + 1, rows, onProgress);
    } else {
      rows = makeRows(DRAWN, text, false);
      readLines(text, 0, rows, onProgress);
      if (rows.restart) {
        rows = makeRows(WINDOWS, text, false);
        readLines(text, 0, rows, onProgress);
      }
    }
    rows.text = null;
    if (rows.kind !== WINDOWS && rows.connectors === 0) rows.kind = PLAIN_TEXT;
    return rows;
  }

  // Drops link targets and, if folders are marked, the *=|> of executables, sockets, FIFOs, doors.
  function trimListing(rows) {
    for (var i = 0; i < rows.count; i++) {
      if (rows.flags[i] & ARROW) rows.notes[i] = undefined;
      var name = rows.names[i];
      if (!rows.slashRoot || name.length < 2 || (rows.flags[i] & QUOTED)) continue;
      var c = name.charCodeAt(name.length - 1);
      if (c === 0x2a || c === 0x3d || c === 0x7c || c === 0x3e) rows.names[i] = name.slice(0, -1);
    }
  }

  // Each row's column for nesting: drawn rows without a connector stand with the first level.
  function settleColumns(rows) {
    if (rows.kind !== DRAWN) return;
    var top = rows.minCol;
    for (var i = 0; i < rows.count; i++) {
      if ((rows.flags[i] & (CONNECTOR | FILE_LINE)) === 0) rows.cols[i] = top;
    }
  }

  function hasRootLine(rows) {
    var count = rows.count;
    var flags = rows.flags;
    if (flags[0] & MORE) return false;
    if (count === 1) return true;
    if (rows.kind !== PLAIN_TEXT) return (flags[0] & (CONNECTOR | FILE_LINE)) === 0;
    var cols = rows.cols;
    var c0 = cols[0];
    var deeper = true;
    var marked = (flags[0] & MARKED) === 0;
    for (var i = 1; i < count; i++) {
      if (cols[i] <= c0) deeper = false;
      if (cols[i] < c0 || (flags[i] & MARKED) === 0) marked = false;
    }
    // A single first row with every other row deeper; or a heading row above a list.
    return deeper || marked;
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

  function isEllipsis(part) {
    return part !== '' && entry.moreLength(part, 0, part.length) === part.length;
  }

  // Whether the last path split ended in "...".
  var splitMore = false;

  // A path's names: unquoted, trimmed, empty ones dropped; a last "..." is a mark on its folder.
  function splitPath(name) {
    var parts = [];
    splitMore = false;
    var from = 0;
    for (var i = 0; i <= name.length; i++) {
      if (i < name.length && !isSlash(name.charCodeAt(i))) {
        if (name.charCodeAt(i) === 0x60) {
          var spanEnd = entry.codeSpanEnd(name, i, name.length);
          if (spanEnd !== -1) i = spanEnd - 1;
        }
        continue;
      }
      var part = name.slice(from, i);
      from = i + 1;
      if (part.charCodeAt(0) === 0x60) {
        part = entry.unquote(part);
      } else {
        if (isSpace(part.charCodeAt(0)) || isSpace(part.charCodeAt(part.length - 1))) part = part.trim();
        if (i === name.length && parts.length > 0 && isEllipsis(part)) {
          splitMore = true;
          continue;
        }
      }
      if (part !== '') parts.push(part);
    }
    return parts;
  }

  function markNode(n, flags, note) {
    if (note !== undefined) n.note = note;
    if (flags & OPTIONAL) n.optional = true;
    return n;
  }

  function markMore(n) {
    n.type = FOLDER;
    n.more = true;
  }

  // The node of a row that is no path.
  function makeRowNode(name, flags, note) {
    return markNode(node(name, (flags & FOLDER_MARK) ? FOLDER : FILE), flags, note);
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

  // A row holding a path: folders (one with the same name already there is used again), then the
  // row's own entry. Returns [first, last, depth of last] or null when nothing fits within MAX_DEPTH.
  function placePath(known, parent, depth, name, flags, note) {
    var parts = splitPath(name);
    var more = splitMore && parts.length > 0;
    if (parts.length === 0) return null;
    var at = parent;
    var first = null;
    var d = depth;
    for (var k = 0; k < parts.length; k++) {
      if (d >= MAX_DEPTH) return first === null ? null : [first, at, d, true];
      var last = k === parts.length - 1;
      var child = last || at === null ? undefined : findEntry(known, at, parts[k]);
      if (child === undefined || child.type !== FOLDER) {
        child = last ? makeRowNode(parts[k], flags, note) : node(parts[k], FOLDER);
        if (at !== null) addEntry(known, at, child);
      }
      if (first === null) first = child;
      at = child;
      d++;
    }
    if (more) markMore(at);
    return [first, at, d, false];
  }

  // The tree of the rows: each row goes under the nearest row above it that stands further left.
  function buildTree(rows) {
    var count = rows.count;
    var kind = rows.kind;
    var names = rows.names;
    var cols = rows.cols;
    var flags = rows.flags;
    var notes = rows.notes;
    var known = new Map();
    var rooted = hasRootLine(rows);
    var top;
    var base;
    var baseDepth = 0;
    if (!rooted) {
      top = base = node('nestwork', FOLDER);
      madeUp.add(top);
    } else if (kind === WINDOWS) {
      top = base = makeRowNode(windowsRootName(names[0]), flags[0] | FOLDER_MARK, notes[0]);
    } else if (flags[0] & PATH) {
      var placed = placePath(known, null, -1, names[0], flags[0], notes[0]);
      if (placed === null) return null;
      top = placed[0];
      base = placed[1];
      baseDepth = placed[2];
    } else {
      top = base = makeRowNode(names[0], flags[0], notes[0]);
    }
    // GNU tree's "." is the folder it lists, even when empty.
    if (rows.dotRoot && rows.reportAtEnd) base.type = FOLDER;

    var stackCols = [];
    var stackNodes = [];
    var stackDepths = [];
    var depth = -1;
    for (var i = rooted ? 1 : 0; i < count; i++) {
      var col = cols[i];
      while (depth >= 0 && stackCols[depth] >= col) depth--;
      var parent = depth >= 0 ? stackNodes[depth] : base;
      var parentDepth = depth >= 0 ? stackDepths[depth] : baseDepth;
      var f = flags[i];
      if (f & MORE) {
        if (parent !== null) markMore(parent);
        continue;
      }
      var child = null;
      var childDepth = parentDepth + 1;
      if (parent !== null && parentDepth < MAX_DEPTH) {
        if (f & PATH) {
          var path = placePath(known, parent, parentDepth, names[i], f, notes[i]);
          if (path !== null && !path[3]) {
            child = path[1];
            childDepth = path[2];
          }
        } else {
          child = makeRowNode(names[i], f, notes[i]);
          parent.children.push(child);
        }
        // Windows tree draws connectors for folders only.
        if (child !== null && kind === WINDOWS && (f & CONNECTOR)) child.type = FOLDER;
      }
      depth++;
      stackCols[depth] = col;
      stackNodes[depth] = child;
      stackDepths[depth] = childDepth;
    }

    walk(top, function (n, d) {
      if (d >= MAX_DEPTH) n.children.length = 0;
      if (n.children.length > 0) n.type = FOLDER;
    });
    return top;
  }

  // ---- Path lists ----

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

  function nextSeparator(path, from, ticked) {
    var slash = path.indexOf('/', from);
    var backslash = path.indexOf('\\', from);
    if (slash === -1) slash = path.length;
    if (ticked) {
      var tick = path.indexOf('`', from);
      if (tick !== -1 && tick < slash && (backslash === -1 || tick < backslash)) {
        // A quoted name's separators are its own.
        var spanEnd = entry.codeSpanEnd(path, tick, path.length);
        if (spanEnd !== -1) return nextSeparator(path, spanEnd, true);
      }
    }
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

  function readPart(path, from, end) {
    var part = path.slice(from, end);
    if (part.charCodeAt(0) === 0x60) return entry.unquote(part);
    if (isSpace(part.charCodeAt(0)) || isSpace(part.charCodeAt(part.length - 1))) part = part.trim();
    return part;
  }

  // Siblings by first appearance. Root: the deepest folder holding all absolute paths, or the only
  // top folder of relative ones.
  function readPathList(rows) {
    var names = rows.names;
    var flags = rows.flags;
    var count = rows.count;
    var absolute = true;
    var i;
    for (i = 0; i < count && absolute; i++) absolute = (flags[i] & MORE) !== 0 || isAbsolutePath(names[i]);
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
      if (flags[i] & MORE) {
        markMore(lastCount >= 2 ? lastNodes[lastCount - 2] : top);
        continue;
      }
      var path = names[i];
      if ((flags[i] & (QUOTED | PATH)) === QUOTED) {
        // A name quoted whole is one name, whatever it holds.
        var one = findEntry(known, top, path);
        if (one === undefined) {
          one = node(path, FILE);
          addEntry(known, top, one);
        }
        lastPath = '';
        lastCount = 0;
        if (flags[i] & FOLDER_MARK) one.type = FOLDER;
        markNode(one, flags[i], rows.notes[i]);
        if (listed !== null) listed.add(one);
        continue;
      }
      var k = countShared(path, lastPath, lastEnds, lastCount);
      var at = k > 0 ? lastNodes[k - 1] : top;
      var from = k > 0 ? lastEnds[k - 1] + 1 : 0;
      var more = false;
      var ticked = path.indexOf('`') !== -1;
      while (from <= path.length && k < deepest) {
        var end = nextSeparator(path, from, ticked);
        var raw = path.charCodeAt(from) !== 0x60;
        var part = readPart(path, from, end);
        from = end + 1;
        if (part === '') continue;
        if (raw && end === path.length && k > 0 && isEllipsis(part)) {
          more = true;
          break;
        }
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
      if (more) {
        markMore(at);
        continue;
      }
      if (from <= path.length) {
        // Cut at `deepest`: the rest lay inside this entry.
        if (countParts(path.slice(from)) > 0) at.type = FOLDER;
        continue;
      }
      if (at === top) continue;
      if (flags[i] & FOLDER_MARK) at.type = FOLDER;
      markNode(at, flags[i], rows.notes[i]);
      if (listed !== null) listed.add(at);
    }
    var root = top;
    if (absolute) {
      while (root.children.length === 1 && root.children[0].type === FOLDER && !root.more && (root === top || !listed.has(root))) {
        root = root.children[0];
      }
    } else if (top.children.length === 1 && top.children[0].type === FOLDER && !top.more) {
      root = top.children[0];
    }
    walk(root, function (n, d) {
      if (d >= MAX_DEPTH) n.children.length = 0;
    });
    return root;
  }

  // ---- Reading ----

  function refuse(code, reason) {
    return { root: null, code: code, reason: reason };
  }

  var REASONS = {
    prose: 'This reads as prose, not as a list of folders and files',
    code: 'This looks like source code or data, not a list of folders and files',
    markup: 'This is HTML or other markup, not a list of folders and files',
    empty: 'Nothing in the text reads as a folder or file name'
  };

  // What the rows say about the text when it is no tree: prose, code or data, markup.
  function judgeRows(rows) {
    var kept = rows.kept;
    if (kept === 0 || rows.count === 0) {
      if (rows.prose > 0) return 'prose';
      if (rows.markup > 0) return 'markup';
      if (rows.code > 0) return 'code';
      return 'empty';
    }
    // A drawing is structure enough; captions and prose around it are left out.
    if (rows.connectors > 0) return null;
    if (rows.prose > kept) return 'prose';
    if (rows.markup >= 4 && rows.markup >= kept) return 'markup';
    if (kept >= 4 && rows.code * 2 >= kept) return 'code';
    return null;
  }

  // Reads a text tree: { root, form } or { root: null, code, reason }. `options.onProgress(fraction)`
  // is called as the lines are read.
  function readTextTree(text, options) {
    if (typeof text !== 'string') return refuse('empty', REASONS.empty);
    var onProgress = options && typeof options.onProgress === 'function' ? options.onProgress : null;
    if (text.indexOf('\u001b') !== -1) text = text.replace(ANSI_RE, '');
    var rows = readRows(text, onProgress);
    var verdict = judgeRows(rows);
    if (verdict !== null) return refuse(verdict, REASONS[verdict]);
    var kind = rows.kind;
    // GNU tree output only.
    if (kind !== WINDOWS && (rows.reportAtEnd || rows.dotRoot)) trimListing(rows);
    var root;
    if (kind === PLAIN_TEXT && !rows.indented && rows.paths) {
      root = readPathList(rows);
    } else {
      settleColumns(rows);
      root = buildTree(rows);
    }
    if (root === null) return refuse('empty', REASONS.empty);
    if (onProgress) onProgress(1);
    return { root: root, form: rows.paths && kind === PLAIN_TEXT && !rows.indented ? 'paths' : FORMS[kind] };
  }

  function parseTextTree(text) {
    return readTextTree(text).root;
  }

  // Whether the reader made this root up for a text that named none.
  function isMadeUpRoot(n) {
    return madeUp.has(n);
  }

  return {
    isSpace: isSpace,
    looksLikeJson: entry.looksLikeJson,
    readTextTree: readTextTree,
    parseTextTree: parseTextTree,
    isMadeUpRoot: isMadeUpRoot
  };
});
