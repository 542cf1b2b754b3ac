'use strict';
// One window's own changes carried onto the plan another window saved: each change is made again where
// that plan still holds what it found, and named where it no longer applies.
const test = require('node:test');
const assert = require('node:assert/strict');
const fc = require('fast-check');
const { TreeModel: TM, Planner } = require('../lib/model.js');
const { shape, build, allNodes, EDIT_OPS, runEdit } = require('./tree.js');

const { unwind, replay } = Planner.need('rebase');
const copy = (value) => JSON.parse(JSON.stringify(value));

// web/ holding src/ (main.ts, util/), docs/ (guide.md) and README.md.
function base() {
  return { version: 1, root: build({ 'web/': [{ 'src/': ['main.ts', 'util/'] }, { 'docs/': ['guide.md'] }, 'README.md'] }, TM) };
}

function byName(doc, name) {
  return allNodes(doc.root).find((n) => n.name === name);
}

// Runs `edits` (functions of the plan giving a model result) and keeps their undo records.
function edit(doc, edits) {
  const undos = [];
  for (const run of edits) {
    const result = run(doc);
    assert.ok(result.done, 'the edit happened');
    undos.push(result.undo);
  }
  return undos;
}

// Ours and theirs start from the same plan; ours is carried onto theirs.
function rebaseCase(oursEdits, theirsEdits) {
  const ours = base();
  const theirs = copy(ours);
  const undos = edit(ours, oursEdits.map((e) => (doc) => e(doc, ours)));
  edit(theirs, theirsEdits.map((e) => (doc) => e(doc, theirs)));
  const changes = unwind(ours, undos);
  return replay(theirs, changes);
}

const add = (name, folder) => (doc) => TM.insertNode(doc.root, byName(doc, folder).id, 99, TM.node(name, TM.FILE));
const remove = (name) => (doc) => TM.removeNode(doc.root, byName(doc, name).id);
const rename = (from, to) => (doc) => TM.renameNode(doc.root, byName(doc, from).id, to);
const note = (name, text) => (doc) => TM.setNote(doc.root, byName(doc, name).id, text);
const move = (name, folder, index) => (doc) => TM.moveNode(doc.root, byName(doc, name).id, byName(doc, folder).id, index);
const toFile = (name) => (doc) => TM.setType(doc.root, byName(doc, name).id, TM.FILE);
const sort = (name) => (doc) => TM.sortFolder(doc.root, byName(doc, name).id);
const removeSeveral = (...names) => (doc) => TM.removeNodes(doc.root, names.map((n) => byName(doc, n).id));
const dropSeveral = (names, target) => (doc) => TM.dropNodes(doc.root, names.map((n) => byName(doc, n).id), byName(doc, target).id, 'into');

const CASES = [
  {
    label: 'both add at the end of the same folder: both entries stay, ours last',
    ours: [add('mine.ts', 'src')], theirs: [add('theirs.ts', 'src')],
    shape: { 'web/': [{ 'src/': ['main.ts', 'util/', 'theirs.ts', 'mine.ts'] }, { 'docs/': ['guide.md'] }, 'README.md'] },
    refused: [],
  },
  {
    label: 'an entry added into a folder the other window deleted no longer applies',
    ours: [add('mine.ts', 'docs')], theirs: [remove('docs')],
    shape: { 'web/': [{ 'src/': ['main.ts', 'util/'] }, 'README.md'] },
    refused: ['mine.ts'],
  },
  {
    label: 'a folder deleted here while the other window added into it stays, with the other entry',
    ours: [remove('docs')], theirs: [add('theirs.md', 'docs')],
    shape: { 'web/': [{ 'src/': ['main.ts', 'util/'] }, { 'docs/': ['guide.md', 'theirs.md'] }, 'README.md'] },
    refused: ['docs'],
  },
  {
    label: 'a folder deleted in both windows is simply gone',
    ours: [remove('docs')], theirs: [remove('docs')],
    shape: { 'web/': [{ 'src/': ['main.ts', 'util/'] }, 'README.md'] },
    refused: [],
  },
  {
    label: 'renames of different entries both apply; a rename of an entry renamed there no longer applies',
    ours: [rename('main.ts', 'index.ts'), rename('README.md', 'readme.txt')], theirs: [rename('README.md', 'README.txt')],
    shape: { 'web/': [{ 'src/': ['index.ts', 'util/'] }, { 'docs/': ['guide.md'] }, 'README.txt'] },
    refused: ['readme.txt'],
  },
  {
    label: 'a note on an entry the other window deleted, and a move into it, no longer apply',
    ours: [note('guide.md', 'read first'), move('main.ts', 'docs', 0)], theirs: [remove('docs')],
    shape: { 'web/': [{ 'src/': ['main.ts', 'util/'] }, 'README.md'] },
    refused: ['guide.md', 'main.ts'],
  },
  {
    label: 'a move of an entry the other window moved elsewhere no longer applies',
    ours: [move('README.md', 'src', 0)], theirs: [move('README.md', 'docs', 1)],
    shape: { 'web/': [{ 'src/': ['main.ts', 'util/'] }, { 'docs/': ['guide.md', 'README.md'] }] },
    refused: ['README.md'],
  },
  {
    label: 'a conversion and a sort apply beside the other window\'s rename',
    ours: [toFile('util'), rename('main.ts', 'z.ts'), sort('src')], theirs: [rename('guide.md', 'GUIDE.md')],
    shape: { 'web/': [{ 'src/': ['util', 'z.ts'] }, { 'docs/': ['GUIDE.md'] }, 'README.md'] },
    refused: [],
  },
  {
    label: 'a sort of a folder the other window added to no longer applies',
    ours: [rename('main.ts', 'z.ts'), add('a.ts', 'src'), sort('src')], theirs: [add('b.ts', 'src')],
    shape: { 'web/': [{ 'src/': ['z.ts', 'util/', 'b.ts', 'a.ts'] }, { 'docs/': ['guide.md'] }, 'README.md'] },
    refused: ['src'],
  },
];

CASES.push(
  {
    label: 'entries deleted as one step apply beside the other window\'s rename elsewhere',
    ours: [removeSeveral('main.ts', 'guide.md')], theirs: [rename('README.md', 'README.txt')],
    shape: { 'web/': [{ 'src/': ['util/'] }, 'docs/', 'README.txt'] },
    refused: [],
  },
  {
    label: 'entries moved as one step out of a folder the other window added to no longer apply, named by that folder',
    ours: [dropSeveral(['main.ts', 'README.md'], 'docs')], theirs: [add('theirs.ts', 'src')],
    shape: { 'web/': [{ 'src/': ['main.ts', 'util/', 'theirs.ts'] }, { 'docs/': ['guide.md'] }, 'README.md'] },
    refused: ['src'],
  },
);

for (const c of CASES) {
  test(`rebase: ${c.label}`, () => {
    const result = rebaseCase(c.ours, c.theirs);
    assert.deepEqual(shape(result.doc.root), c.shape);
    assert.deepEqual(result.refused, c.refused);
    const ids = allNodes(result.doc.root).map((n) => n.id);
    assert.equal(new Set(ids).size, ids.length, 'ids stay unique');
  });
}

test('rebase: an entry added, then renamed and given a note, arrives as it ended', () => {
  const ours = base();
  const theirs = copy(ours);
  const file = TM.node('new-file', TM.FILE);
  const undos = edit(ours, [
    (doc) => TM.insertNode(doc.root, byName(doc, 'docs').id, 1, file),
    (doc) => TM.renameNode(doc.root, file.id, 'notes.md'),
    (doc) => TM.setNote(doc.root, file.id, 'w'),
    (doc) => TM.setNote(doc.root, file.id, 'wh'),
    (doc) => TM.setNote(doc.root, file.id, 'why'),
  ]);
  const { doc, refused } = replay(theirs, unwind(ours, undos));
  assert.deepEqual(refused, []);
  const added = byName(doc, 'notes.md');
  assert.deepEqual([added.id, added.note], [file.id, 'why']);
});

test('rebase: a replaced plan replaces the other one, and the changes after it follow', () => {
  const ours = base();
  const theirs = copy(ours);
  TM.renameNode(theirs.root, theirs.root.id, 'theirs');
  const imported = { version: 1, root: build({ 'app/': ['a.ts'] }, TM) };
  const undos = [{ op: 'doc', doc: { version: 1, root: ours.root } }];
  const after = TM.renameNode(imported.root, imported.root.children[0].id, 'b.ts');
  undos.push(after.undo);
  const { doc, refused } = replay(theirs, unwind(imported, undos));
  assert.deepEqual(shape(doc.root), { 'app/': ['b.ts'] });
  assert.deepEqual(refused, []);
});

// Random plans, random edits in both windows: the rebase never throws, keeps ids unique, gives exactly
// our plan when the other window changed nothing, and its undo records take the other plan back.
test('rebase: random edits on both sides', () => {
  const editArb = fc.record({ op: fc.constantFrom(...EDIT_OPS), a: fc.nat(50), b: fc.nat(50), c: fc.nat(10) });
  fc.assert(fc.property(fc.array(editArb, { maxLength: 12 }), fc.array(editArb, { maxLength: 12 }), fc.nat(1000), (oursOps, theirsOps, seed) => {
    const ours = base();
    const start = copy(ours);
    const undos = [];
    oursOps.forEach((op, i) => {
      const result = runEdit(TM, ours.root, op, TM.node('o' + i + '-' + seed, i % 2 ? TM.FILE : TM.FOLDER), 'name-o' + i);
      if (result.done) undos.push(result.undo);
    });
    const oursAfter = JSON.stringify(ours);

    // The other window changed nothing: exactly our plan.
    const same = replay(copy(start), unwind(copy(ours), undos.map(copy)));
    assert.equal(JSON.stringify(same.doc), oursAfter);
    assert.deepEqual(same.refused, []);

    const theirs = copy(start);
    theirsOps.forEach((op, i) => {
      runEdit(TM, theirs.root, op, TM.node('t' + i + '-' + seed, i % 2 ? TM.FILE : TM.FOLDER), 'name-t' + i);
    });
    const theirsBefore = JSON.stringify(theirs);
    const result = replay(theirs, unwind(ours, undos));
    const ids = allNodes(result.doc.root).map((n) => n.id);
    assert.equal(new Set(ids).size, ids.length);
    for (let i = result.undos.length - 1; i >= 0; i--) {
      if (result.undos[i]) assert.ok(TM.applyChange(result.doc.root, result.undos[i]).done);
    }
    assert.equal(JSON.stringify(result.doc), theirsBefore);
  }), { numRuns: 400 });
});
