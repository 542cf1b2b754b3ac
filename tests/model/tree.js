'use strict';
// Compact views of plan trees for assertions: names, types and order, or those plus notes and ids.
const { FOLDER } = require('../../app/assets/tree-model.js');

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
// children only for a folder that has some.
function standardJson(root) {
  const reduce = (n) => Object.assign(
    { name: n.name, type: n.type },
    n.note ? { note: n.note } : {},
    n.type === FOLDER && n.children.length ? { children: n.children.map(reduce) } : {},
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

module.exports = { shape, build, standardJson, allNodes };
