'use strict';
// The model's edits: each changes the plan or refuses with its reason and changes nothing, and each
// hands back the change that undoes it exactly.
const test = require('node:test');
const assert = require('node:assert/strict');
const fc = require('fast-check');
const TM = require('../lib/model.js').TreeModel;
const { shape, build, allNodes, EDIT_OPS, runEdit } = require('./tree.js');

const { REFUSED } = TM;

// web/ holding src/ (main.ts, util/), docs/ (guide.md) and README.md; nodes by name.
function webPlan() {
  const root = build({ 'web/': [{ 'src/': ['main.ts', 'util/'] }, { 'docs/': ['guide.md'] }, 'README.md'] }, TM);
  const byName = Object.fromEntries(allNodes(root).map((n) => [n.name, n]));
  return { root, n: byName };
}

// A chain of folders d1 … dN below the root "d0", so that dN lies at depth N.
function chain(depth) {
  const root = TM.node('d0', TM.FOLDER);
  let at = root;
  for (let d = 1; d <= depth; d++) {
    const next = TM.node('d' + d, TM.FOLDER);
    at.children.push(next);
    at = next;
  }
  return { root, deepest: at };
}

const frozen = (root) => JSON.stringify(root);

// The ids of nodes of a webPlan by name ("web" for the root).
const ids = (p, ...names) => names.map((name) => (name === 'web' ? p.root.id : p.n[name].id));

test('refusals give their reason and leave the plan exactly as it was', () => {
  const cases = [
    ['insert under an unknown id', (p) => TM.insertNode(p.root, 'nope', 0, TM.node('x', TM.FILE)), REFUSED.unknownId],
    ['insert into a file', (p) => TM.insertNode(p.root, p.n['README.md'].id, 0, TM.node('x', TM.FILE)), REFUSED.fileParent],
    ['remove the root', (p) => TM.removeNode(p.root, p.root.id), REFUSED.root],
    ['remove an unknown id', (p) => TM.removeNode(p.root, 'nope'), REFUSED.unknownId],
    ['move the root', (p) => TM.moveNode(p.root, p.root.id, p.n.src.id, 0), REFUSED.root],
    ['move into itself', (p) => TM.moveNode(p.root, p.n.src.id, p.n.src.id, 0), REFUSED.ownSubtree],
    ['move into its own subtree', (p) => TM.moveNode(p.root, p.n.src.id, p.n.util.id, 0), REFUSED.ownSubtree],
    ['move into a file', (p) => TM.moveNode(p.root, p.n['main.ts'].id, p.n['README.md'].id, 0), REFUSED.fileParent],
    ['move to an unknown parent', (p) => TM.moveNode(p.root, p.n['main.ts'].id, 'nope', 0), REFUSED.unknownId],
    ['move to where it is', (p) => TM.moveNode(p.root, p.n.docs.id, p.root.id, 1), REFUSED.unchanged],
    ['a folder with children to a file', (p) => TM.setType(p.root, p.n.src.id, TM.FILE), REFUSED.hasChildren],
    ['a file to a file', (p) => TM.setType(p.root, p.n['main.ts'].id, TM.FILE), REFUSED.unchanged],
    ['rename to the same name', (p) => TM.renameNode(p.root, p.n.src.id, 'src'), REFUSED.unchanged],
    ['rename to nothing', (p) => TM.renameNode(p.root, p.n.src.id, ''), REFUSED.unchanged],
    ['the same note', (p) => TM.setNote(p.root, p.n.src.id, ''), REFUSED.unchanged],
    ['sort a file', (p) => TM.sortFolder(p.root, p.n['main.ts'].id), REFUSED.notFolder],
    ['sort a sorted folder', (p) => TM.sortFolder(p.root, p.n.docs.id), REFUSED.unchanged],
    ['an unknown change', (p) => TM.applyChange(p.root, { op: 'paint' }), REFUSED.unknownId],
  ];
  for (const [name, edit, reason] of cases) {
    const plan = webPlan();
    const before = frozen(plan.root);
    assert.deepEqual(edit(plan), { done: false, reason }, name);
    assert.equal(frozen(plan.root), before, name);
  }
});

test('no edit takes a node deeper than depth 80', () => {
  const { root, deepest } = chain(80);
  assert.equal(TM.insertNode(root, deepest.id, 0, TM.node('x', TM.FILE)).reason, REFUSED.depth);
  const { root: other, deepest: d79 } = chain(79);
  assert.equal(TM.insertNode(other, d79.id, 0, TM.node('x', TM.FILE)).done, true, 'depth 80 itself is allowed');
  const twoLevels = TM.node('a', TM.FOLDER, [TM.node('b', TM.FILE)]);
  assert.equal(TM.insertNode(other, d79.id, 0, twoLevels).reason, REFUSED.depth, 'b would lie at depth 81');
  // Moving a subtree of two levels under depth 79 would put its file at depth 81.
  const sibling = TM.node('s', TM.FOLDER, [TM.node('t', TM.FILE)]);
  other.children.push(sibling);
  assert.equal(TM.moveNode(other, sibling.id, d79.id, 0).reason, REFUSED.depth);
  assert.equal(TM.moveNode(other, sibling.children[0].id, d79.id, 0).done, true);
});

test('each edit, of one entry or several, changes what it says, and its undo change puts back every id, name, type, note and place', () => {
  const cases = [
    ['insert at an index', (p) => TM.insertNode(p.root, p.n.src.id, 1, TM.node('new.ts', TM.FILE)),
      { 'web/': [{ 'src/': ['main.ts', 'new.ts', 'util/'] }, { 'docs/': ['guide.md'] }, 'README.md'] }],
    ['insert past the end lands at the end', (p) => TM.insertNode(p.root, p.n.docs.id, 99, TM.node('z', TM.FILE)),
      { 'web/': [{ 'src/': ['main.ts', 'util/'] }, { 'docs/': ['guide.md', 'z'] }, 'README.md'] }],
    ['remove a folder with its subtree', (p) => TM.removeNode(p.root, p.n.src.id),
      { 'web/': [{ 'docs/': ['guide.md'] }, 'README.md'] }],
    ['move to another folder', (p) => TM.moveNode(p.root, p.n['README.md'].id, p.n.util.id, 0),
      { 'web/': [{ 'src/': ['main.ts', { 'util/': ['README.md'] }] }, { 'docs/': ['guide.md'] }] }],
    ['move down among its siblings', (p) => TM.moveNode(p.root, p.n.src.id, p.root.id, 1),
      { 'web/': [{ 'docs/': ['guide.md'] }, { 'src/': ['main.ts', 'util/'] }, 'README.md'] }],
    ['move up to the first place', (p) => TM.moveNode(p.root, p.n['README.md'].id, p.root.id, 0),
      { 'web/': ['README.md', { 'src/': ['main.ts', 'util/'] }, { 'docs/': ['guide.md'] }] }],
    ['an empty folder to a file', (p) => TM.setType(p.root, p.n.util.id, TM.FILE),
      { 'web/': [{ 'src/': ['main.ts', 'util'] }, { 'docs/': ['guide.md'] }, 'README.md'] }],
    ['a file to a folder', (p) => TM.setType(p.root, p.n['main.ts'].id, TM.FOLDER),
      { 'web/': [{ 'src/': ['main.ts/', 'util/'] }, { 'docs/': ['guide.md'] }, 'README.md'] }],
    ['rename', (p) => TM.renameNode(p.root, p.n.docs.id, 'Docs'),
      { 'web/': [{ 'src/': ['main.ts', 'util/'] }, { 'Docs/': ['guide.md'] }, 'README.md'] }],
    ['sort the whole subtree', (p) => TM.sortFolder(p.root, p.root.id),
      { 'web/': [{ 'docs/': ['guide.md'] }, { 'src/': ['util/', 'main.ts'] }, 'README.md'] }],
    // Several entries at once, as one change.
    ['delete several, inner ones with their folder', (p) => TM.removeNodes(p.root, ids(p, 'src', 'main.ts', 'guide.md')),
      { 'web/': ['docs/', 'README.md'] }],
    ['drop several into a folder, in the plan\'s order', (p) => TM.dropNodes(p.root, ids(p, 'README.md', 'main.ts'), p.n.docs.id, 'into'),
      { 'web/': [{ 'src/': ['util/'] }, { 'docs/': ['guide.md', 'main.ts', 'README.md'] }] }],
    ['drop several before a row', (p) => TM.dropNodes(p.root, ids(p, 'util', 'README.md'), p.n['guide.md'].id, 'before'),
      { 'web/': [{ 'src/': ['main.ts'] }, { 'docs/': ['util/', 'README.md', 'guide.md'] }] }],
    ['move a block up', (p) => TM.shiftNodes(p.root, ids(p, 'docs', 'README.md'), -1),
      { 'web/': [{ 'docs/': ['guide.md'] }, 'README.md', { 'src/': ['main.ts', 'util/'] }] }],
    ['move runs in two folders down', (p) => TM.shiftNodes(p.root, ids(p, 'main.ts', 'docs'), 1),
      { 'web/': [{ 'src/': ['util/', 'main.ts'] }, 'README.md', { 'docs/': ['guide.md'] }] }],
    ['move a folder down with an entry inside it', (p) => TM.shiftNodes(p.root, ids(p, 'main.ts', 'src'), 1),
      { 'web/': [{ 'docs/': ['guide.md'] }, { 'src/': ['main.ts', 'util/'] }, 'README.md'] }],
    ['indent a block into the folder above it, keeping its order', (p) => TM.indentNodes(p.root, ids(p, 'docs', 'README.md')),
      { 'web/': [{ 'src/': ['main.ts', 'util/', { 'docs/': ['guide.md'] }, 'README.md'] }] }],
    ['outdent from two folders', (p) => TM.outdentNodes(p.root, ids(p, 'util', 'guide.md')),
      { 'web/': [{ 'src/': ['main.ts'] }, 'util/', 'docs/', 'guide.md', 'README.md'] }],
    ['insert new entries at two places', (p) => TM.insertNodes(p.root, [{ parentId: p.n.src.id, index: 1, node: TM.node('a', TM.FILE) },
      { parentId: p.n.src.id, index: 1, node: TM.node('b', TM.FILE) }, { parentId: p.root.id, index: 0, node: TM.node('c', TM.FOLDER) }]),
    { 'web/': ['c/', { 'src/': ['main.ts', 'a', 'b', 'util/'] }, { 'docs/': ['guide.md'] }, 'README.md'] }],
    ['convert files to folders, the folders among them left', (p) => TM.setTypes(p.root, ids(p, 'main.ts', 'README.md', 'util'), TM.FOLDER),
      { 'web/': [{ 'src/': ['main.ts/', 'util/'] }, { 'docs/': ['guide.md'] }, 'README.md/'] }],
  ];
  for (const [name, edit, after] of cases) {
    const plan = webPlan();
    const before = frozen(plan.root);
    const result = edit(plan);
    assert.equal(result.done, true, name);
    assert.deepEqual(shape(plan.root), after, name);
    const changed = frozen(plan.root);
    const back = TM.applyChange(plan.root, result.undo);
    assert.equal(back.done, true, name);
    assert.equal(frozen(plan.root), before, `${name}: undone`);
    assert.equal(TM.applyChange(plan.root, back.undo).done, true, name);
    assert.equal(frozen(plan.root), changed, `${name}: redone`);
  }
  const plan = webPlan();
  const noted = TM.setNote(plan.root, plan.n.src.id, 'line one\nline two');
  assert.equal(plan.n.src.note, 'line one\nline two');
  TM.applyChange(plan.root, noted.undo);
  assert.equal(plan.n.src.note, '');
});

test('sort: folders first, then files, each in Explorer order', () => {
  const cases = [
    [['file10', 'file2', 'file1'], ['file1', 'file2', 'file10']],
    [['b', 'A', 'a', 'B'], ['A', 'a', 'B', 'b']],
    [['README.md', 'src/', 'app/', '.env', 'Zed/'], ['app/', 'src/', 'Zed/', '.env', 'README.md']],
    [['v1.10.0', 'v1.9.2', 'v1.9.10'], ['v1.9.2', 'v1.9.10', 'v1.10.0']],
    [['x007', 'x7', 'x06'], ['x06', 'x007', 'x7']],
    [['page-2', 'page', 'page-10', 'page_1'], ['page', 'page-2', 'page-10', 'page_1']],
  ];
  for (const [names, expected] of cases) {
    const root = build({ 'r/': names }, TM);
    TM.sortFolder(root, root.id);
    assert.deepEqual(root.children.map((n) => n.name + (n.type === TM.FOLDER ? '/' : '')), expected, names.join(' '));
  }
});

// Random edits on random plans, each undo kept: undoing them all in reverse gives the plan back exactly,
// and redoing them all gives the edited plan.
test('any sequence of edits undoes and redoes exactly', () => {
  const step = fc.record({
    op: fc.constantFrom(...EDIT_OPS),
    a: fc.nat(), b: fc.nat(), c: fc.nat(), text: fc.string({ maxLength: 4 }),
  });
  fc.assert(fc.property(fc.array(step, { maxLength: 40 }), (steps) => {
    const { root } = webPlan();
    const start = frozen(root);
    const undos = [];
    for (const s of steps) {
      const child = TM.node('n' + s.text, s.c % 2 ? TM.FILE : TM.FOLDER);
      const result = runEdit(TM, root, s, child, s.op === 'note' ? s.text : 'r' + s.text);
      if (result.done) undos.push(result.undo);
      for (const n of allNodes(root)) if (n.children.length) assert.equal(n.type, TM.FOLDER);
    }
    const end = frozen(root);
    const redos = [];
    for (let i = undos.length - 1; i >= 0; i--) {
      const back = TM.applyChange(root, undos[i]);
      assert.equal(back.done, true);
      redos.push(back.undo);
    }
    assert.equal(frozen(root), start);
    for (let i = redos.length - 1; i >= 0; i--) assert.equal(TM.applyChange(root, redos[i]).done, true);
    assert.equal(frozen(root), end);
  }), { numRuns: 300 });
});

// The path to `id` by a plain search, as find gives it.
function searchPath(root, id, ancestors = []) {
  if (root.id === id) return { node: root, ancestors };
  for (const child of root.children) {
    const hit = searchPath(child, id, [...ancestors, root]);
    if (hit) return hit;
  }
  return null;
}

test('find gives the current place of every node between any edits, however the last search went', () => {
  const step = fc.record({
    op: fc.constantFrom(...EDIT_OPS, 'undo'),
    a: fc.nat(), b: fc.nat(), c: fc.nat(), look: fc.array(fc.nat(), { maxLength: 4 }),
  });
  fc.assert(fc.property(fc.array(step, { maxLength: 30 }), (steps) => {
    const { root } = webPlan();
    const known = allNodes(root);
    const undos = [];
    for (const s of steps) {
      let result;
      if (s.op !== 'undo') result = runEdit(TM, root, s, TM.node('n', s.c % 2 ? TM.FILE : TM.FOLDER), 'r');
      else result = undos.length ? TM.applyChange(root, undos.pop()) : { done: false };
      if (result.done && s.op !== 'undo') undos.push(result.undo);
      for (const n of allNodes(root)) if (!known.includes(n)) known.push(n);
      // Nodes in the plan, its neighbours and nodes that left it, looked up in a varying order.
      for (const k of s.look) {
        const wanted = known[k % known.length];
        const ref = TM.find(root, wanted.id);
        const expected = searchPath(root, wanted.id);
        if (!expected) {
          assert.equal(ref, null);
          continue;
        }
        assert.equal(ref.node, expected.node);
        assert.deepEqual(ref.ancestors, expected.ancestors);
        assert.equal(ref.depth, expected.ancestors.length);
        const parent = expected.ancestors[expected.ancestors.length - 1] || null;
        assert.equal(ref.parent, parent);
        assert.equal(ref.index, parent ? parent.children.indexOf(expected.node) : -1);
      }
    }
  }), { numRuns: 500 });
});

// What the page's commands ask of the model, decided here so that Node sees every case: the model's
// own part, as the page's parts take it.
const PLAN = require('../lib/model.js').Planner.need('plan');

test('indent, outdent and drop: where the entry goes, or why it stays', () => {
  const cases = [
    ['indent into the folder above, at its end', (p) => PLAN.indentNode(p.root, p.n.docs.id), { 'web/': [{ 'src/': ['main.ts', 'util/', { 'docs/': ['guide.md'] }] }, 'README.md'] }],
    ['indent with a file above', (p) => PLAN.indentNode(p.root, p.n.util.id), REFUSED.fileParent],
    ['indent the first entry', (p) => PLAN.indentNode(p.root, p.n.src.id), REFUSED.fileParent],
    ['indent the root', (p) => PLAN.indentNode(p.root, p.root.id), REFUSED.fileParent],
    ['outdent to just after its folder', (p) => PLAN.outdentNode(p.root, p.n['main.ts'].id), { 'web/': [{ 'src/': ['util/'] }, 'main.ts', { 'docs/': ['guide.md'] }, 'README.md'] }],
    ['outdent a child of the root', (p) => PLAN.outdentNode(p.root, p.n.docs.id), REFUSED.noOutdent],
    ['outdent the root', (p) => PLAN.outdentNode(p.root, p.root.id), REFUSED.noOutdent],
    ['drop before a later sibling', (p) => PLAN.dropNode(p.root, p.n.src.id, p.n['README.md'].id, 'before'), { 'web/': [{ 'docs/': ['guide.md'] }, { 'src/': ['main.ts', 'util/'] }, 'README.md'] }],
    ['drop after an earlier sibling', (p) => PLAN.dropNode(p.root, p.n['README.md'].id, p.n.src.id, 'after'), { 'web/': [{ 'src/': ['main.ts', 'util/'] }, 'README.md', { 'docs/': ['guide.md'] }] }],
    ['drop into a folder, at its end', (p) => PLAN.dropNode(p.root, p.n['main.ts'].id, p.n.docs.id, 'into'), { 'web/': [{ 'src/': ['util/'] }, { 'docs/': ['guide.md', 'main.ts'] }, 'README.md'] }],
    ['drop beside the root', (p) => PLAN.dropNode(p.root, p.n.docs.id, p.root.id, 'before'), REFUSED.besideRoot],
    ['drop a folder into itself', (p) => PLAN.dropNode(p.root, p.n.src.id, p.n.util.id, 'into'), REFUSED.ownSubtree],
    ['drop the root', (p) => PLAN.dropNode(p.root, p.root.id, p.n.docs.id, 'into'), REFUSED.root],
    ['drop onto itself', (p) => PLAN.dropNode(p.root, p.n.docs.id, p.n.docs.id, 'into'), REFUSED.unknownId],
    ['drop where it already is', (p) => PLAN.dropNode(p.root, p.n.src.id, p.n.docs.id, 'before'), REFUSED.unchanged],
  ];
  for (const [name, run, expected] of cases) {
    const p = webPlan();
    const before = frozen(p.root);
    const result = run(p);
    if (typeof expected === 'string') {
      assert.deepEqual(result, { done: false, reason: expected }, name);
      assert.equal(frozen(p.root), before, name);
    } else {
      assert.equal(result.done, true, name);
      assert.deepEqual(shape(p.root), expected, name);
      assert.equal(TM.applyChange(p.root, result.undo).done, true, name);
      assert.equal(frozen(p.root), before, `${name}: undone exactly`);
    }
  }
});

test('typed names are cleaned, say when they are cut, and a copy takes the first free "copy" name that fits', () => {
  const { sanitizeName, isNameCut, copyName, NAME_MAX } = PLAN;
  // [typed, name, cut at the limit]
  const cleaned = [
    ['    ', '', false],
    ['a/b\\c.ts', 'a-b-c.ts', false],
    ['   padded   ', 'padded', false],
    ['tabs\tand \n runs', 'tabs and runs', false],
    ['x'.repeat(100), 'x'.repeat(NAME_MAX), true],
    ['x'.repeat(NAME_MAX), 'x'.repeat(NAME_MAX), false],
    // Spaces at the ends go before the cut is counted.
    [`  ${'x'.repeat(NAME_MAX)}  `, 'x'.repeat(NAME_MAX), false],
    [`${'y'.repeat(NAME_MAX - 1)}  z`, `${'y'.repeat(NAME_MAX - 1)} `, true],
    [42, '42', false],
  ];
  for (const [typed, name, cut] of cleaned) {
    assert.equal(sanitizeName(typed), name, JSON.stringify(typed));
    assert.equal(isNameCut(typed), cut, JSON.stringify(typed));
  }
  const siblings = (...names) => names.map((name) => ({ name }));
  const copies = [
    ['main.ts', siblings('main.ts'), 'main.ts copy'],
    ['main.ts', siblings('main.ts', 'main.ts copy', 'main.ts copy 2'), 'main.ts copy 3'],
    ['x'.repeat(80), siblings('x'.repeat(80)), `${'x'.repeat(75)} copy`],
    ['x'.repeat(80), siblings(`${'x'.repeat(75)} copy`), `${'x'.repeat(73)} copy 2`],
  ];
  for (const [name, others, copy] of copies) assert.equal(copyName(name, others), copy, name);
});

// ---------- several entries at once ----------

test('edits of several entries refuse as a whole: none moves unless all can', () => {
  const cases = [
    ['delete with the root', (p) => TM.removeNodes(p.root, ids(p, 'web', 'main.ts')), REFUSED.root],
    ['delete nothing known', (p) => TM.removeNodes(p.root, ['gone']), REFUSED.unknownId],
    ['drop a folder into what it holds', (p) => TM.dropNodes(p.root, ids(p, 'README.md', 'src'), p.n.util.id, 'into'), REFUSED.ownSubtree],
    ['drop into a file', (p) => TM.dropNodes(p.root, ids(p, 'util', 'guide.md'), p.n['README.md'].id, 'into'), REFUSED.fileParent],
    ['drop beside the root', (p) => TM.dropNodes(p.root, ids(p, 'docs'), p.root.id, 'after'), REFUSED.besideRoot],
    ['drop where they are', (p) => TM.dropNodes(p.root, ids(p, 'src', 'docs'), p.n['README.md'].id, 'before'), REFUSED.unchanged],
    ['move up with one block at the top', (p) => TM.shiftNodes(p.root, ids(p, 'guide.md', 'util'), -1), REFUSED.unchanged],
    ['move down with one block at the bottom', (p) => TM.shiftNodes(p.root, ids(p, 'main.ts', 'README.md'), 1), REFUSED.unchanged],
    ['indent with a file above one block', (p) => TM.indentNodes(p.root, ids(p, 'docs', 'util')), REFUSED.fileParent],
    ['outdent with a child of the root', (p) => TM.outdentNodes(p.root, ids(p, 'main.ts', 'docs')), REFUSED.noOutdent],
    ['insert into a file', (p) => TM.insertNodes(p.root, [{ parentId: p.n.src.id, index: 0, node: TM.node('a', TM.FILE) },
      { parentId: p.n['main.ts'].id, index: 0, node: TM.node('b', TM.FILE) }]), REFUSED.fileParent],
    ['a folder with entries to a file', (p) => TM.setTypes(p.root, ids(p, 'util', 'docs'), TM.FILE), REFUSED.hasChildren],
    ['files to files', (p) => TM.setTypes(p.root, ids(p, 'main.ts', 'guide.md'), TM.FILE), REFUSED.unchanged],
    ['a record for a folder not in the plan', (p) => TM.applyChange(p.root, { op: 'lists', lists: [{ id: 'gone', ids: [] }], nodes: [] }), REFUSED.unknownId],
    ['a record that leaves out a child', (p) => TM.applyChange(p.root, { op: 'lists', lists: [{ id: p.n.src.id, ids: [p.n.util.id, p.n.util.id] }], nodes: [] }), REFUSED.unknownId],
    ['a record naming a node twice', (p) => TM.applyChange(p.root, { op: 'lists', lists: [{ id: p.root.id, ids: [p.n.src.id] }, { id: p.n.util.id, ids: [p.n.src.id] }], nodes: [] }), REFUSED.unknownId],
    ['a record that puts a folder inside itself', (p) => TM.applyChange(p.root, { op: 'lists', lists: [{ id: p.root.id, ids: [p.n.docs.id, p.n['README.md'].id] }, { id: p.n.util.id, ids: [p.n.src.id] }], nodes: [] }), REFUSED.ownSubtree],
  ];
  for (const [name, edit, reason] of cases) {
    const plan = webPlan();
    const before = frozen(plan.root);
    assert.deepEqual(edit(plan), { done: false, reason }, name);
    assert.equal(frozen(plan.root), before, name);
  }
});

test('several entries at once: no edit takes one past depth 80, and two folders cannot swap into each other', () => {
  const { root, deepest } = chain(79);
  const twoLevels = TM.node('a', TM.FOLDER, [TM.node('b', TM.FILE)]);
  root.children.push(twoLevels, TM.node('c', TM.FILE));
  assert.equal(TM.dropNodes(root, [twoLevels.id, root.children[2].id], deepest.id, 'into').reason, REFUSED.depth);
  assert.equal(TM.dropNodes(root, [twoLevels.children[0].id, root.children[2].id], deepest.id, 'into').done, true, 'depth 80 itself is allowed');
  // Each of two sibling folders into the other at once.
  const p = webPlan();
  const before = frozen(p.root);
  const swap = { op: 'lists', lists: [{ id: p.root.id, ids: [p.n['README.md'].id] }, { id: p.n.src.id, ids: [p.n.docs.id] }, { id: p.n.docs.id, ids: [p.n.src.id] }], nodes: [] };
  assert.equal(TM.applyChange(p.root, swap).reason, REFUSED.ownSubtree);
  assert.equal(frozen(p.root), before);
});

test('findAll and findTopmost: refs in the plan\'s order, and only those inside no other', () => {
  const p = webPlan();
  const refs = TM.findAll(p.root, [p.n['README.md'].id, p.n.util.id, p.n.src.id, 'gone']);
  assert.deepEqual(refs.map((r) => r.node.name), ['src', 'util', 'README.md']);
  for (const ref of refs) {
    const found = TM.find(p.root, ref.node.id);
    assert.deepEqual([ref.parent, ref.index, ref.depth, ref.ancestors], [found.parent, found.index, found.depth, found.ancestors]);
  }
  assert.deepEqual(TM.findTopmost(p.root, [p.n.util.id, p.n.src.id, p.n['guide.md'].id]).map((r) => r.node.name), ['src', 'guide.md']);
  assert.deepEqual(TM.findTopmost(p.root, [p.n.util.id, p.root.id]).map((r) => r.node.name), ['web']);
  // The counts take in the inner ones too, and a node asked for besides comes wherever it lies.
  const found = TM.findSelected(p.root, [p.n.util.id, p.n.src.id, p.n['README.md'].id, 'gone'], p.n['main.ts'].id);
  assert.deepEqual([found.tops.map((r) => r.node.name), found.count, found.folders, found.full], [['src', 'README.md'], 3, 2, 1]);
  assert.deepEqual([found.extra.node.name, found.extra.depth, found.extra.index], ['main.ts', 2, 0]);
});
