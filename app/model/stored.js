// Nestwork model/stored.js: the stored form of a plan and what JSON comes in as a plan (ours, tree -J).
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
  var parseTextTree = reader.parseTextTree;

  function readName(value) {
    var raw = value.name;
    if (raw === undefined || raw === null) raw = value.title;
    var name = '';
    if (typeof raw === 'string') name = raw.trim();
    else if (typeof raw === 'number' || typeof raw === 'boolean') name = String(raw).trim();
    return name === '' ? 'untitled' : name;
  }

  var STORED_KEYS = ['id', 'name', 'type', 'note', 'children'];

  // Exactly the stored keys in order, a trimmed name, a unique id (`ids` null: any id, checked later).
  function isStoredNode(n, ids) {
    if (!isRecord(n) || Array.isArray(n)) return false;
    var k = 0;
    for (var key in n) {
      if (key !== STORED_KEYS[k++]) return false;
    }
    var name = n.name;
    if (k !== 5 || typeof n.id !== 'string' || n.id === '' || (ids !== null && ids.has(n.id)) || typeof name !== 'string' ||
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
      if (children.length > 0) type = FOLDER;
      return makeNode(id, name, type, note, children);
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

  return {
    normalizeDoc: normalizeDoc,
    renewRepeatedIds: renewRepeatedIds,
    parseDocText: parseDocText
  };
});
