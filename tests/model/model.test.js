'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const vm = require('node:vm');
const TM = require('../lib/model.js').TreeModel;
const { runModel } = require('./load.js');
const { shape, build, allNodes } = require('./tree.js');

// What Node code and the page's older callers use of the global: every member, each the model part's own.
const PUBLISHED = {
  plan: ['FOLDER', 'FILE', 'MAX_DEPTH', 'REFUSED', 'uid', 'node', 'starterDoc', 'walk', 'find', 'pathOf', 'countStats',
    'indent', 'outdent', 'insertNode', 'removeNode', 'moveNode', 'setType', 'renameNode', 'setNote', 'sortFolder',
    'compareNames', 'applyChange', 'setMark'],
  render: ['toAscii', 'toIndented', 'toMarkdown', 'toPaths', 'toPlainJson', 'findUncarriedNames'],
  reader: ['parseTextTree'],
  stored: ['normalizeDoc', 'parseDocText', 'readText', 'readerWorkerSource'],
  decode: ['decodeText'],
  names: ['findWindowsNameProblems', 'updateWindowsNameProblems'],
  disk: ['listEntries', 'toShellScript'],
  rules: ['isPatternName', 'compare', 'FINDING_KINDS', 'FINDING_TITLES', 'describeFinding', 'formatFinding', 'summarizeFindings'],
  ignore: ['SKIP_NAMES', 'readIgnoreFile', 'isIgnoredEntry', 'isIgnoredPath'],
};

test('published as classic scripts with no page access: TreeModel carries the parts’ own members, Templates the catalogue', () => {
  const page = runModel();
  assert.deepEqual(Object.keys(page).sort(), ['Planner', 'Templates', 'TreeModel']);
  for (const [part, members] of Object.entries(PUBLISHED)) {
    for (const member of members) {
      assert.ok(member in page.TreeModel, member);
      assert.equal(page.TreeModel[member], page.Planner.need(part)[member], `${member} is the ${part} part's own`);
    }
  }
  assert.equal(page.Templates, page.Planner.need('templates'));
  for (const hidden of ['seq', 'label', 'siblingsOf', 'CONNECTOR_CHARS']) assert.ok(!(hidden in page.TreeModel), hidden);
  assert.equal(globalThis.TreeModel, undefined, 'Node loads the model without touching its own global object');
});

// A fresh copy of the script with its clock and random source fixed: ids become predictable.
function modelWithFixedSources(now, random) {
  const context = vm.createContext({});
  vm.runInContext(`Date.now = () => ${now}; Math.random = () => ${random};`, context);
  return runModel(context).TreeModel;
}

test('uid: letter n, time, counter and four random digits, all base 36', () => {
  const now = 1766200000000;
  const model = modelWithFixedSources(now, 0.123456789);
  const time = now.toString(36);
  const rand = (0.123456789).toString(36).slice(2, 6);
  assert.equal(time.length, 8);
  assert.equal(model.uid(), 'n' + time + '1' + rand);
  assert.equal(model.uid(), 'n' + time + '2' + rand);
  const short = modelWithFixedSources(now, 0.5);
  assert.equal(short.uid(), 'n' + time + '1' + 'i');
  assert.equal(modelWithFixedSources(now, 0).uid(), 'n' + time + '1');
});

test('uid: ids made as fast as the model can make them never repeat, past the counter’s wrap too', () => {
  const ids = new Set();
  for (let i = 0; i < 1100000; i++) ids.add(TM.uid());
  assert.equal(ids.size, 1100000);
});

test('uid: consecutive real ids differ', () => {
  const ids = Array.from({ length: 5000 }, () => TM.uid());
  assert.equal(new Set(ids).size, ids.length);
  for (const id of ids) assert.match(id, /^n[0-9a-z]{8}[0-9a-z]{1,4}[0-9a-z]{0,4}$/);
});

test('node: members in order, type rule, children list kept', () => {
  const kids = [TM.node('a', TM.FILE)];
  const n = TM.node('src', 'folder', kids);
  assert.deepEqual(Object.keys(n), ['id', 'name', 'type', 'note', 'children']);
  assert.equal(n.children, kids);
  assert.equal(n.note, '');
  for (const [type, expected] of [['file', 'file'], ['folder', 'folder'], [undefined, 'folder'], ['File', 'folder'], ['x', 'folder']]) {
    assert.equal(TM.node('x', type).type, expected, String(type));
  }
  assert.deepEqual(TM.node(' raw ', 'file').name, ' raw ');
  assert.deepEqual(TM.node('x').children, []);
});

test('starterDoc: the starter plan, new ids on every call', () => {
  const a = TM.starterDoc();
  const b = TM.starterDoc();
  assert.equal(a.version, 1);
  assert.deepEqual(shape(a.root), {
    'my-project/': [
      { 'src/': [{ 'app/': ['layout.tsx', 'page.tsx'] }, { 'components/': ['nestwork-tree.tsx', 'toolbar.tsx'] }, { 'lib/': ['tree-model.ts'] }] },
      { 'public/': ['favicon.svg'] },
      'package.json',
      'README.md',
    ],
  });
  assert.deepEqual(TM.countStats(a.root), { folders: 6, files: 8, depth: 4 });
  assert.deepEqual(shape(b.root), shape(a.root));
  const ids = [...allNodes(a.root), ...allNodes(b.root)].map((n) => n.id);
  assert.equal(new Set(ids).size, 28);
  assert.ok(allNodes(a.root).every((n) => n.note === ''));
});

test('walk: pre-order with depths, start depth, type decided after the visitor', () => {
  const root = build({ 'r/': [{ 'a/': ['b'] }, 'c'] }, TM);
  const seen = [];
  TM.walk(root, (n, d) => seen.push(n.name + '@' + d));
  assert.deepEqual(seen, ['r@0', 'a@1', 'b@2', 'c@1']);
  const fromFive = [];
  TM.walk(root.children[0], (n, d) => fromFive.push(d), 5);
  assert.deepEqual(fromFive, [5, 6]);

  // c is a file holding an entry: not descended until a visitor makes it a folder.
  root.children[1].children.push(TM.node('inside', TM.FILE));
  const plain = [];
  TM.walk(root, (n) => plain.push(n.name));
  assert.ok(!plain.includes('inside'));
  const promoted = [];
  TM.walk(root, (n) => {
    promoted.push(n.name);
    if (n.children.length) n.type = TM.FOLDER;
  });
  assert.deepEqual(promoted, ['r', 'a', 'b', 'c', 'inside']);
  // And the other way: a folder turned into a file by the visitor is not entered.
  const cut = [];
  TM.walk(root, (n) => {
    cut.push(n.name);
    if (n.name === 'a') n.type = TM.FILE;
  });
  assert.deepEqual(cut, ['r', 'a', 'c', 'inside']);
});

test('walk: each folder is left once its children are walked, empty ones too, at its own depth', () => {
  const root = build({ 'r/': [{ 'a/': ['b', { 'e/': [] }] }, 'c'] }, TM);
  const events = [];
  TM.walk(root, (n, d) => events.push('visit ' + n.name + '@' + d), 3, (n, d) => events.push('leave ' + n.name + '@' + d));
  assert.deepEqual(events, ['visit r@3', 'visit a@4', 'visit b@5', 'visit e@5', 'leave e@5', 'leave a@4', 'visit c@4', 'leave r@3']);
  const file = [];
  TM.walk(TM.node('f', TM.FILE), () => {}, 0, (n) => file.push(n.name));
  assert.deepEqual(file, []);
});

test('a root file: walk, countStats, find and pathOf', () => {
  const root = TM.node('README.md', TM.FILE);
  let visits = 0;
  TM.walk(root, () => visits++);
  assert.equal(visits, 1);
  assert.deepEqual(TM.countStats(root), { folders: 0, files: 1, depth: 1 });
  const ref = TM.find(root, root.id);
  assert.deepEqual(ref, { node: root, parent: null, index: -1, depth: 0, ancestors: [] });
  assert.equal(TM.pathOf(ref), 'README.md');
});

test('countStats: empty folders count as levels', () => {
  assert.deepEqual(TM.countStats(TM.node('web', TM.FOLDER)), { folders: 1, files: 0, depth: 1 });
  assert.deepEqual(TM.countStats(build({ 'r/': [{ 'e/': [] }] }, TM)), { folders: 2, files: 0, depth: 2 });
});

test('find: references, misses and the files it does not enter', () => {
  const doc = TM.starterDoc();
  const src = doc.root.children[0];
  const app = src.children[0];
  const layout = app.children[0];
  const ref = TM.find(doc.root, layout.id);
  assert.equal(ref.node, layout);
  assert.equal(ref.parent, app);
  assert.equal(ref.index, 0);
  assert.equal(ref.depth, 3);
  assert.deepEqual(ref.ancestors, [doc.root, src, app]);
  assert.equal(TM.pathOf(ref), 'my-project/src/app/layout.tsx');
  assert.equal(TM.pathOf(TM.find(doc.root, doc.root.id)), 'my-project');
  const readme = TM.find(doc.root, doc.root.children[3].id);
  assert.equal(readme.index, 3);
  assert.deepEqual(readme.ancestors, [doc.root]);

  assert.equal(TM.find(doc.root, 'no-such-id'), null);
  assert.equal(TM.find(doc.root, null), null);
  assert.equal(TM.find(doc.root, undefined), null);
  const hidden = TM.node('hidden', TM.FILE);
  doc.root.children[2].children.push(hidden);
  assert.equal(TM.find(doc.root, hidden.id), null);
});

test('find: each reference has its own ancestor list', () => {
  const doc = TM.starterDoc();
  const a = TM.find(doc.root, doc.root.children[0].children[0].children[0].id);
  const b = TM.find(doc.root, doc.root.children[0].children[0].children[1].id);
  assert.notEqual(a.ancestors, b.ancestors);
  a.ancestors.pop();
  assert.equal(b.ancestors.length, 3);
  assert.equal(TM.find(doc.root, doc.root.children[1].children[0].id).ancestors.length, 2);
});

test('pathOf writes names as they are', () => {
  const root = build({ 'a/b/': ['c'] }, TM);
  assert.equal(TM.pathOf(TM.find(root, root.children[0].id)), 'a/b/c');
});

test('indent: preconditions and the move', async (t) => {
  await t.test('refusals change nothing', () => {
    const root = build({ 'r/': ['first', 'second', { 'f/': [] }] }, TM);
    const before = JSON.stringify(root);
    for (const target of [root, root.children[0], root.children[1]]) {
      assert.equal(TM.indent(TM.find(root, target.id)), false, target.name);
    }
    assert.equal(JSON.stringify(root), before);
  });
  await t.test('into the folder above, at its end, keeping the subtree', () => {
    const root = build({ 'r/': [{ 'a/': ['x', 'y'] }, { 'b/': ['inner'] }, 'c'] }, TM);
    const moved = root.children[1];
    moved.note = 'kept';
    assert.equal(TM.indent(TM.find(root, moved.id)), true);
    assert.deepEqual(shape(root), { 'r/': [{ 'a/': ['x', 'y', { 'b/': ['inner'] }] }, 'c'] });
    assert.equal(root.children[0].children[2], moved);
    assert.equal(moved.note, 'kept');
  });
  await t.test('into an empty folder', () => {
    const root = build({ 'r/': [{ 'e/': [] }, 'c'] }, TM);
    assert.equal(TM.indent(TM.find(root, root.children[1].id)), true);
    assert.deepEqual(shape(root), { 'r/': [{ 'e/': ['c'] }] });
  });
});

test('indent keeps every node within depth 80', () => {
  // r > d1 > … > d78 holding an empty folder "box" and then "mover" holding "sub" (depths 79 and 80).
  const chain = (below) => {
    let n = TM.node('d78', TM.FOLDER, below);
    for (let d = 77; d >= 1; d--) n = TM.node('d' + d, TM.FOLDER, [n]);
    return TM.node('r', TM.FOLDER, [n]);
  };
  const box = TM.node('box', TM.FOLDER);
  const sub = TM.node('sub', TM.FILE);
  const mover = TM.node('mover', TM.FOLDER, [sub]);
  const root = chain([box, mover]);
  assert.equal(TM.find(root, sub.id).depth, 80);
  assert.equal(TM.indent(TM.find(root, mover.id)), false, 'sub would lie at depth 81');
  assert.equal(TM.find(root, mover.id).depth, 79);
  mover.children.length = 0;
  assert.equal(TM.indent(TM.find(root, mover.id)), true, 'mover alone may reach depth 80');
  assert.equal(TM.find(root, mover.id).depth, 80);
});

test('outdent: preconditions and the move', async (t) => {
  await t.test('a child of the root, or the root, stays', () => {
    const root = build({ 'r/': ['a', { 'b/': ['c'] }] }, TM);
    assert.equal(TM.outdent(TM.find(root, root.id)), false);
    assert.equal(TM.outdent(TM.find(root, root.children[0].id)), false);
  });
  await t.test('the middle child of B moves right after B, the last stays in B', () => {
    const root = build({ 'r/': ['a', { 'B/': ['one', { 'two/': ['t'] }, 'three'] }, 'z'] }, TM);
    const two = root.children[1].children[1];
    assert.equal(TM.outdent(TM.find(root, two.id)), true);
    assert.deepEqual(shape(root), { 'r/': ['a', { 'B/': ['one', 'three'] }, { 'two/': ['t'] }, 'z'] });
    assert.equal(root.children[2], two);
  });
  await t.test('a parent that loses its last child stays a folder', () => {
    const root = build({ 'r/': [{ 'a/': [{ 'b/': ['c'] }] }] }, TM);
    const c = root.children[0].children[0].children[0];
    assert.equal(TM.outdent(TM.find(root, c.id)), true);
    assert.deepEqual(shape(root), { 'r/': [{ 'a/': ['b/', 'c'] }] });
  });
  await t.test('a stale reference changes nothing', () => {
    const root = build({ 'r/': [{ 'a/': ['b'] }] }, TM);
    const ref = TM.find(root, root.children[0].children[0].id);
    assert.equal(TM.outdent(ref), true);
    const before = JSON.stringify(root);
    assert.equal(TM.outdent(ref), false);
    assert.equal(JSON.stringify(root), before);
  });
});
