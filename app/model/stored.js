// Nestwork model/stored.js: the stored form of a plan, what JSON comes in as a plan (ours, tree -J), and
// the one entry for any pasted or loaded text: a plan, or the reason it holds none.
Planner.part('stored', ['plan', 'reader'], function (plan, reader) {
  'use strict';

  var FOLDER = plan.FOLDER;
  var FILE = plan.FILE;
  var MAX_DEPTH = plan.MAX_DEPTH;
  var isRecord = plan.isRecord;
  var makeNode = plan.makeNode;
  var node = plan.node;
  var uid = plan.uid;
  var isSpace = reader.isSpace;
  var readTextTree = reader.readTextTree;
  var looksLikeJson = reader.looksLikeJson;

  function readName(value) {
    var raw = value.name;
    if (raw === undefined || raw === null) raw = value.title;
    var name = '';
    if (typeof raw === 'string') name = raw.trim();
    else if (typeof raw === 'number' || typeof raw === 'boolean') name = String(raw).trim();
    return name === '' ? 'untitled' : name;
  }

  // The stored keys in order; the marks follow only where they are true.
  var STORED_KEYS = ['id', 'name', 'type', 'note', 'children', 'optional', 'more'];

  // Exactly the stored keys in order, a trimmed name, a unique id (`ids` null: any id, checked later).
  function isStoredNode(n, ids) {
    if (!isRecord(n) || Array.isArray(n)) return false;
    var k = 0;
    for (var key in n) {
      while (k > 4 && k < STORED_KEYS.length && key !== STORED_KEYS[k]) k++;
      if (key !== STORED_KEYS[k++]) return false;
    }
    var name = n.name;
    if (k < 5 || ('optional' in n && n.optional !== true) || ('more' in n && (n.more !== true || n.type !== FOLDER)) ||
        typeof n.id !== 'string' || n.id === '' || (ids !== null && ids.has(n.id)) || typeof name !== 'string' ||
        name === '' || isSpace(name.charCodeAt(0)) || isSpace(name.charCodeAt(name.length - 1)) ||
        (n.type !== FOLDER && n.type !== FILE) || typeof n.note !== 'string' || !Array.isArray(n.children) ||
        (n.type === FILE && n.children.length > 0)) return false;
    if (ids !== null) ids.add(n.id);
    return true;
  }

  // Stored plans are kept as is if one walk shows converting would change nothing.
  function isStoredTree(root, idsLater) {
    var ids = idsLater ? null : new Set();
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

  // `idsLater`: a stored plan's ids are taken unchecked; renewRepeatedIds checks them afterwards.
  function normalizeDoc(value, keepIds, idsLater) {
    var source = value;
    if (isRecord(value)) {
      var r = value.root;
      if (r !== undefined && r !== null && r !== false && r !== 0 && r !== '') source = r;
    }
    if (!isRecord(source)) return null;
    if (Array.isArray(source) && isTreeListing(source)) return { version: 1, root: readTreeListing(source) };
    if (keepIds === true && isStoredTree(source, idsLater === true)) return { version: 1, root: source };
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
      var more = record.more === true;
      if (children.length > 0 || more) type = FOLDER;
      var made = makeNode(id, name, type, note, children);
      if (record.optional === true) made.optional = true;
      if (more) made.more = true;
      return made;
    }

    return { version: 1, root: convert(source, 0) };
  }

  // A fresh id for each node whose id an earlier node carries; the ids given, in plan order. One set
  // operation a node: a repeat leaves the set's size as it was.
  function renewRepeatedIds(root) {
    var seen = new Set();
    var renewed = [];
    var stack = [root];
    while (stack.length) {
      var n = stack.pop();
      var size = seen.size;
      seen.add(n.id);
      if (seen.size === size) {
        do n.id = uid(); while (seen.has(n.id));
        seen.add(n.id);
        renewed.push(n.id);
      }
      var kids = n.children;
      for (var i = kids.length - 1; i >= 0; i--) stack.push(kids[i]);
    }
    return renewed;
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

  // Whether a parsed JSON value is meant as a plan: a record with a name, title, children or root, or
  // a tree -J listing. Anything else (a package.json, a list of numbers) is data, not a plan.
  function holdsPlan(value) {
    var source = value;
    if (isRecord(value) && isRecord(value.root)) source = value.root;
    if (!isRecord(source)) return false;
    if (Array.isArray(source)) return isTreeListing(source);
    return source.name !== undefined || source.title !== undefined || Array.isArray(source.children);
  }

  // "line 3, column 5" from a JSON.parse message that gives a position.
  function whereJsonFails(text, message) {
    var match = /position (\d+)/.exec(message);
    if (match === null) return '';
    var at = Math.min(Number(match[1]), text.length);
    var line = 1;
    var lineStart = 0;
    for (var i = 0; i < at; i++) {
      if (text.charCodeAt(i) === 10) {
        line++;
        lineStart = i + 1;
      }
    }
    return ' (line ' + line + ', column ' + (at - lineStart + 1) + ')';
  }

  // No text holds these: NUL and the other controls (tab, line ends, form feed and escape aside).
  var CONTROL_RE = /[\u0000-\u0008\u000e-\u001a\u001c-\u001f]/;
  var CONTROL_ALL_RE = /[\u0000-\u0008\u000e-\u001a\u001c-\u001f]/g;
  var REPLACEMENT_ALL_RE = /\ufffd/g;
  // A few such characters are let through (a stray one in a name); more than this share is no text.
  var CONTROL_SHARE = 0.001;
  var REPLACEMENT_SHARE = 0.01;
  var FEW = 2;

  function countAll(text, re) {
    var found = text.match(re);
    return found === null ? 0 : found.length;
  }

  function fail(code, reason) {
    return { doc: null, code: code, reason: reason };
  }

  // Any pasted or loaded text: { doc, form } with form "json", "drawing", "windows", "list" or "paths";
  // or { doc: null, code, reason } with the reason to show. `options.onProgress(fraction)` reports.
  function readText(text, options) {
    if (typeof text !== 'string') return fail('empty', 'There is no text to read');
    var trimmed = text.trim();
    if (trimmed === '') return fail('empty', 'The text is empty');
    var first = trimmed.charCodeAt(0);
    // JSON that parses stands whatever its names hold; the checks for bytes are for text.
    if (first === 0x7b || first === 0x5b) {
      var value;
      var problem = null;
      try {
        value = JSON.parse(trimmed);
      } catch (err) {
        problem = err;
      }
      if (problem === null) {
        if (!holdsPlan(value)) return fail('json', 'This JSON holds no plan: it has no name, children or root');
        var doc = normalizeDoc(value);
        if (doc) return { doc: doc, form: 'json' };
      }
      var refused = refuseBytes(text);
      if (refused !== null) return refused;
      if (problem !== null && looksLikeJson(trimmed)) {
        return fail('json', 'This looks like JSON but does not parse' + whereJsonFails(trimmed, String(problem && problem.message)));
      }
    } else {
      var bytes = refuseBytes(text);
      if (bytes !== null) return bytes;
    }
    var read = readTextTree(text, options);
    if (read.root === null) return fail(read.code, read.reason);
    return { doc: { version: 1, root: read.root }, form: read.form };
  }

  // Bytes that are no text: control characters, or many characters a decoding could not read.
  function refuseBytes(text) {
    if (CONTROL_RE.test(text)) {
      var controls = countAll(text, CONTROL_ALL_RE);
      if (text.indexOf('\u0000') !== -1 || (controls > FEW && controls > text.length * CONTROL_SHARE)) {
        return fail('binary', 'This is not text: it holds control characters that no text file holds');
      }
    }
    if (text.indexOf('\ufffd') !== -1) {
      var replaced = countAll(text, REPLACEMENT_ALL_RE);
      if (replaced > FEW && replaced > text.length * REPLACEMENT_SHARE) {
        return fail('undecoded', 'Too many characters of this text could not be decoded (shown as \ufffd)');
      }
    }
    return null;
  }

  function parseDocText(text) {
    if (typeof text !== 'string') return null;
    return readText(text).doc;
  }

  // What a preview shows of a plan without the plan itself: its counts and its first `limit` entries
  // in pre-order, each with its depth.
  function previewDoc(doc, limit) {
    var stats = plan.countStats(doc.root);
    var rows = [];
    plan.walk(doc.root, function (n, d) {
      if (rows.length < limit) rows.push({ depth: d, name: n.name, type: n.type });
    });
    return { folders: stats.folders, files: stats.files, depth: stats.depth, rows: rows };
  }

  // The reader as a Web Worker's script, for a Blob: it reads each text posted to it ({ id, text }) and
  // answers { id, progress } as it goes, then { id, done: true, doc, form, code, reason }. With
  // `preview: n` it answers `preview` (counts and the first n entries) in place of the plan, which
  // costs the page nothing to take in.
  function readerWorkerSource() {
    return Planner.partsSource(['stored']) + '\n(' + function (host) {
      var stored = host.Planner.need('stored');
      host.onmessage = function (event) {
        var data = event.data || {};
        var id = data.id;
        var result = stored.readText(data.text, {
          onProgress: function (fraction) {
            host.postMessage({ id: id, progress: fraction });
          }
        });
        var answer = { id: id, done: true, doc: result.doc, form: result.form || null, code: result.code || null,
          reason: result.reason || null };
        if (typeof data.preview === 'number') {
          answer.preview = result.doc ? stored.previewDoc(result.doc, data.preview) : null;
          answer.doc = null;
        }
        host.postMessage(answer);
      };
    }.toString() + ')(globalThis);\n';
  }

  return {
    normalizeDoc: normalizeDoc,
    renewRepeatedIds: renewRepeatedIds,
    parseDocText: parseDocText,
    readText: readText,
    previewDoc: previewDoc,
    readerWorkerSource: readerWorkerSource
  };
});
