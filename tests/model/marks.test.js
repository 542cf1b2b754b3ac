'use strict';
// The optional mark and the folder's "more" mark: kept in the stored form and plain JSON only where
// true, written by every text form as "(optional)" and a "..." row, and read back from them.
const test = require('node:test');
const assert = require('node:assert/strict');
const TM = require('../lib/model.js').TreeModel;
const { build, standardJson } = require('./tree.js');

// web/ (may hold more) holding src/ (optional, may hold more, empty) and README.md (optional).
function markedTree() {
  const root = build({ 'web/': [{ 'src/': [] }, 'README.md'] }, TM);
  root.more = true;
  root.children[0].optional = true;
  root.children[0].more = true;
  root.children[1].optional = true;
  return root;
}

test('the text forms write the marks as "(optional)" and a "..." row', () => {
  const root = markedTree();
  assert.deepEqual(TM.toAscii(root).split('\n'), ['web/', '├── src/ (optional)', '│   └── ...', '├── README.md (optional)', '└── ...']);
  assert.deepEqual(TM.toAscii(root, { charset: 'ascii' }).split('\n'), ['web/', '|-- src/ (optional)', '|   `-- ...', '|-- README.md (optional)', '`-- ...']);
  assert.deepEqual(TM.toIndented(root).split('\n'), ['web/', '  src/ (optional)', '    ...', '  README.md (optional)', '  ...']);
  assert.deepEqual(TM.toMarkdown(root).split('\n'), ['- web/', '  - src/ (optional)', '    - ...', '  - README.md (optional)', '  - ...']);
  assert.deepEqual(TM.toPaths(root).split('\n'), ['web/', 'web/src/ (optional)', 'web/src/...', 'web/README.md (optional)', 'web/...']);
  root.children[1].note = 'start here';
  assert.equal(TM.toMarkdown(root, { comments: true }).split('\n')[3], '  - README.md (optional)  # start here');
});

test('every text form reads the marks back', () => {
  const root = markedTree();
  const marks = (n) => [n.name, n.type, n.optional === true, n.more === true, n.children.map(marks)];
  for (const text of [TM.toAscii(root), TM.toIndented(root, '\t'), TM.toMarkdown(root), TM.toPaths(root)]) {
    assert.deepEqual(marks(TM.readText(text).doc.root), marks(root), text);
  }
});

test('plain JSON and the stored form keep the marks after the other members, only where true', () => {
  const root = markedTree();
  assert.equal(TM.toPlainJson(root), standardJson(root));
  const plain = JSON.parse(TM.toPlainJson(root));
  assert.deepEqual(Object.keys(plain.root), ['name', 'type', 'children', 'more']);
  assert.deepEqual(plain.root.children, [
    { name: 'src', type: 'folder', optional: true, more: true },
    { name: 'README.md', type: 'file', optional: true },
  ]);
  assert.deepEqual(TM.readText(TM.toPlainJson(root)).doc.root.children.map((n) => Object.keys(n)),
    [['id', 'name', 'type', 'note', 'children', 'optional', 'more'], ['id', 'name', 'type', 'note', 'children', 'optional']]);
  // Stored as the editor stores it, read back as it was written, byte for byte.
  const stored = JSON.stringify({ version: 1, root });
  assert.equal(JSON.stringify(TM.normalizeDoc(JSON.parse(stored), true)), stored);
  // A plan deeper than JSON.stringify is comfortable with writes the marks too.
  let deep = markedTree();
  for (let i = 0; i < 1200; i++) deep = TM.node('d' + i, TM.FOLDER, [deep]);
  deep.optional = true;
  assert.equal(TM.toPlainJson(deep), standardJson(deep));
});

test('stored plans of today\'s shape load unchanged and are written back byte for byte', () => {
  const doc = TM.starterDoc();
  const stored = JSON.stringify(doc);
  const kept = TM.normalizeDoc(JSON.parse(stored), true);
  assert.equal(JSON.stringify(kept), stored);
  assert.ok(!stored.includes('optional') && !stored.includes('more'));
});

test('marks of another kind are not marks: the stored plan is rebuilt with them left out', () => {
  const leaf = (extra) => ({ id: 'x', name: 'x', type: 'folder', note: '', children: [], ...extra });
  const cases = [
    [{ optional: false }, []],
    [{ optional: 'yes' }, []],
    [{ more: 1 }, []],
    [{ more: true, optional: true }, ['optional', 'more']],
  ];
  for (const [extra, kept] of cases) {
    const doc = TM.normalizeDoc({ version: 1, root: { id: 'r', name: 'r', type: 'folder', note: '', children: [leaf(extra)] } }, true);
    assert.deepEqual(Object.keys(doc.root.children[0]).slice(5), kept, JSON.stringify(extra));
  }
  // A file that may hold more is a folder.
  const file = TM.normalizeDoc({ name: 'f', type: 'file', more: true }).root;
  assert.deepEqual([file.type, file.more], ['folder', true]);
});
