'use strict';
// Undo and redo in Node: each step names what it did and the entry it touched, by the name that entry
// has before the jump, and shows that entry (or, for one taken away, where a delete would leave the
// selection); an edit can be withdrawn while it is still the latest step.
const test = require('node:test');
const assert = require('node:assert/strict');
const { MODEL_FILES, loadScripts } = require('../../cli/load-model.js');
const { build, allNodes } = require('./tree.js');

function freshHistory() {
  const { TreeModel: TM, Planner } = loadScripts([...MODEL_FILES, 'page/history.js']);
  return { TM, history: Planner.need('history') };
}

// web/ holding src/ (main.ts, util/), docs/ (guide.md) and README.md.
function webDoc(TM) {
  const root = build({ 'web/': [{ 'src/': ['main.ts', 'util/'] }, { 'docs/': ['guide.md'] }, 'README.md'] }, TM);
  return { doc: { version: 1, root }, id: Object.fromEntries(allNodes(root).map((n) => [n.name, n.id])) };
}

// Each edit, what undo and then redo say, and the entries they show.
const EDITS = [
  { name: 'a rename', edit: (TM, r, id) => TM.renameNode(r, id['main.ts'], 'index.ts'),
    undo: ['rename “index.ts”', 'main.ts'], redo: ['rename “main.ts”', 'index.ts'] },
  { name: 'an add', edit: (TM, r, id) => TM.insertNode(r, id.docs, 1, TM.node('new-file', TM.FILE)),
    undo: ['add “new-file”', 'guide.md'], redo: ['add “new-file”', 'new-file'] },
  { name: 'a delete', edit: (TM, r, id) => TM.removeNode(r, id.src),
    undo: ['delete “src”', 'src'], redo: ['delete “src”', 'docs'] },
  { name: 'a delete of a last entry', edit: (TM, r, id) => TM.removeNode(r, id['README.md']),
    undo: ['delete “README.md”', 'README.md'], redo: ['delete “README.md”', 'docs'] },
  { name: 'an only entry', edit: (TM, r, id) => TM.removeNode(r, id['guide.md']),
    undo: ['delete “guide.md”', 'guide.md'], redo: ['delete “guide.md”', 'docs'] },
  { name: 'a move', edit: (TM, r, id) => TM.moveNode(r, id['README.md'], id.docs, 0),
    undo: ['move “README.md”', 'README.md'], redo: ['move “README.md”', 'README.md'] },
  { name: 'an indent, as the command says', verb: 'indent', edit: (TM, r, id) => TM.moveNode(r, id.docs, id.src, 2),
    undo: ['indent “docs”', 'docs'], redo: ['indent “docs”', 'docs'] },
  { name: 'a conversion', edit: (TM, r, id) => TM.setType(r, id.util, TM.FILE),
    undo: ['convert “util”', 'util'], redo: ['convert “util”', 'util'] },
  { name: 'a note', edit: (TM, r, id) => TM.setNote(r, id['README.md'], 'why'),
    undo: ['edit the note of “README.md”', 'README.md'], redo: ['edit the note of “README.md”', 'README.md'] },
];

for (const c of EDITS) {
  test(`${c.name}: undo and redo say what they do and show the entry`, () => {
    const { TM, history } = freshHistory();
    const { doc, id } = webDoc(TM);
    const nameOf = (nodeId) => TM.find(doc.root, nodeId).node.name;
    const result = c.edit(TM, doc.root, id);
    assert.equal(result.done, true);
    history.record(result.undo, null, c.verb);
    const back = history.undo(doc);
    assert.deepEqual([back.said, nameOf(back.revealId)], c.undo);
    const again = history.redo(doc);
    assert.deepEqual([again.said, nameOf(again.revealId)], c.redo);
  });
}

test('a replaced plan says so and shows no entry; a sort names its folder', () => {
  const { TM, history } = freshHistory();
  const { doc } = webDoc(TM);
  const other = { version: 1, root: TM.node('other', TM.FOLDER) };
  history.record({ op: 'doc', doc });
  const back = history.undo(other);
  assert.deepEqual([back.doc, back.said, back.revealId], [doc, 'replace the nestwork', null]);
  history.redo(doc);
  const { doc: fresh, id: ids } = webDoc(TM);
  TM.moveNode(fresh.root, ids['README.md'], fresh.root.id, 0);
  const sorted = TM.sortFolder(fresh.root, fresh.root.id);
  history.record(sorted.undo);
  assert.deepEqual(history.undo(fresh).said, 'sort “web”');
});

test('an edit is withdrawn only while it is the latest step, and then leaves no step', () => {
  const { TM, history } = freshHistory();
  const { doc, id } = webDoc(TM);
  const first = TM.renameNode(doc.root, id.src, 'source');
  history.record(first.undo);
  const second = TM.renameNode(doc.root, id.docs, 'pages');
  history.record(second.undo);
  assert.equal(history.takeLast(first.undo), false, 'not the latest');
  assert.equal(history.takeLast(second.undo), true);
  assert.equal(history.takeLast(second.undo), false, 'taken once');
  assert.equal(history.undo(doc).said, 'rename “source”', 'the step before it is next');
  assert.equal(history.canUndo(), false);
});
