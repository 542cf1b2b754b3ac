'use strict';
// Compact views of plan trees for assertions: names, types and order, or those plus notes and ids.
const TreeModel = require('../lib/model.js').TreeModel;

const { FOLDER } = TreeModel;

// "web/" for a folder, "main.ts" for a file; folders list their children in order.
function shape(n) {
  const own = n.type === FOLDER ? n.name + '/' : n.name;
  return n.children.length ? { [own]: n.children.map(shape) } : own;
}

// The tree from an outline like { 'web/': ['main.ts', { 'src/': [] }] }, built with the model's own node().
function build(outline, TM) {
  if (typeof outline === 'string') {
    const folder = outline.endsWith('/');
    return TM.node(folder ? outline.slice(0, -1) : outline, folder ? TM.FOLDER : TM.FILE);
  }
  const [key] = Object.keys(outline);
  const folder = key.endsWith('/');
  return TM.node(folder ? key.slice(0, -1) : key, folder ? TM.FOLDER : TM.FILE, outline[key].map((c) => build(c, TM)));
}

// The plain JSON form as JSON.stringify lays it out: records without ids, a note only when there is one,
// children only for a folder that has some, the marks only where true.
function standardJson(root) {
  const reduce = (n) => Object.assign(
    { name: n.name, type: n.type },
    n.note ? { note: n.note } : {},
    n.type === FOLDER && n.children.length ? { children: n.children.map(reduce) } : {},
    n.optional === true ? { optional: true } : {},
    n.more === true && n.type === FOLDER ? { more: true } : {},
  );
  return JSON.stringify({ version: 1, root: reduce(root) }, null, 2);
}

function allNodes(root) {
  const out = [];
  const stack = [root];
  while (stack.length) {
    const n = stack.pop();
    out.push(n);
    for (let i = n.children.length - 1; i >= 0; i--) stack.push(n.children[i]);
  }
  return out;
}

// The plan a pasted text of these lines reads into, and its shape.
const read = (lines) => TreeModel.parseDocText(lines.join('\n'));
const readShape = (lines) => shape(read(lines).root);

// Edit operations for random tests, as fast-check records of the form { op, a, b, c }; the "several"
// ones act on one to four nodes picked from `a` in steps of `b`.
const EDIT_OPS = ['insert', 'remove', 'move', 'type', 'rename', 'note', 'sort', 'insert several', 'remove several',
  'drop several', 'shift several', 'indent several', 'outdent several', 'type several'];
const WHERE = ['before', 'after', 'into'];

// Runs one random edit on nodes picked by `a` and `b`; `child` is inserted, `name` renames or notes.
function runEdit(TM, root, { op, a, b, c }, child, name) {
  const nodes = allNodes(root);
  const pick = (k) => nodes[k % nodes.length];
  const several = Array.from({ length: 1 + (c % 4) }, (_, i) => pick(a + i * (b + 1)).id);
  switch (op) {
    case 'insert': return TM.insertNode(root, pick(a).id, b, child);
    case 'remove': return TM.removeNode(root, pick(a).id);
    case 'move': return TM.moveNode(root, pick(a).id, pick(b).id, c % 4);
    case 'type': return TM.setType(root, pick(a).id, b % 2 ? TM.FILE : TM.FOLDER);
    case 'rename': return TM.renameNode(root, pick(a).id, name);
    case 'note': return TM.setNote(root, pick(a).id, name);
    case 'sort': return TM.sortFolder(root, pick(a).id);
    case 'insert several': return TM.insertNodes(root, [{ parentId: pick(a).id, index: b, node: child },
      { parentId: pick(c).id, index: c, node: TM.node(name, TM.FILE) }]);
    case 'remove several': return TM.removeNodes(root, several);
    case 'drop several': return TM.dropNodes(root, several, pick(b).id, WHERE[c % 3]);
    case 'shift several': return TM.shiftNodes(root, several, b % 2 ? 1 : -1);
    case 'indent several': return TM.indentNodes(root, several);
    case 'outdent several': return TM.outdentNodes(root, several);
    case 'type several': return TM.setTypes(root, several, b % 2 ? TM.FILE : TM.FOLDER);
    default: throw new Error('no edit ' + op);
  }
}

module.exports = { shape, build, standardJson, allNodes, read, readShape, EDIT_OPS, runEdit };
