'use strict';
// Entries on the clipboard: an ASCII tree for other programs, read back from any tree text with fresh
// ids, and the kept copies made sound whatever they held.
const test = require('node:test');
const assert = require('node:assert/strict');
const { TreeModel: TM, Planner } = require('../lib/model.js');
const { build, shape, allNodes } = require('./tree.js');

const clip = Planner.need('clip');

test('one entry is its own tree; several go under ".", as tree draws a folder\'s contents, and read back alike', () => {
  const root = build({ 'web/': [{ 'src/': ['main.ts', 'util/'] }, 'README.md'] }, TM);
  const [src, readme] = root.children;
  assert.equal(clip.entriesToText([src]), 'src/\n├── main.ts\n└── util/');
  assert.equal(clip.entriesToText([readme]), 'README.md');
  const text = clip.entriesToText([src, readme]);
  assert.equal(text, '.\n├── src/\n│   ├── main.ts\n│   └── util/\n└── README.md');
  const back = clip.textToEntries(text);
  assert.deepEqual(back.map(shape), [{ 'src/': ['main.ts', 'util/'] }, 'README.md']);
  const ids = new Set(allNodes(root).map((n) => n.id));
  assert.ok(back.flatMap(allNodes).every((n) => !ids.has(n.id)), 'fresh ids');
});

test('texts from elsewhere: entries of a made-up root or of ".", else the root itself; none from empty text', () => {
  const cases = [
    ['- a/\n  - b.ts\n- c.md', ['a/', 'c.md'], [{ 'a/': ['b.ts'] }, 'c.md']],
    ['src/main.ts\nsrc/util.ts\nREADME.md', ['src/', 'README.md'], null],
    ['nestwork/\n  inside.ts', ['nestwork/'], [{ 'nestwork/': ['inside.ts'] }]],
    ['.\n└── only.txt', ['only.txt'], null],
    ['{"root":{"name":"cfg","type":"folder","children":[{"name":"a.yml","type":"file"}]}}', ['cfg/'], null],
    ['single.txt', ['single.txt'], null],
  ];
  for (const [text, tops, shapes] of cases) {
    const entries = clip.textToEntries(text);
    assert.deepEqual(entries.map((n) => n.name + (n.type === TM.FOLDER ? '/' : '')), tops, text);
    if (shapes) assert.deepEqual(entries.map(shape), shapes, text);
  }
  for (const empty of ['', '   \n  ', '.\n']) assert.equal(clip.textToEntries(empty), null, JSON.stringify(empty));
});

test('kept entries come back as copies with fresh ids and notes; a record of the wrong shape gives none', () => {
  const kept = [{ id: 'a', name: 'a', type: 'folder', note: 'keep me', children: [{ id: 'b', name: 'b.ts', type: 'file', note: '', children: [] }] }];
  const copies = clip.copyEntries(JSON.parse(JSON.stringify(kept)));
  assert.deepEqual(copies.map(shape), [{ 'a/': ['b.ts'] }]);
  assert.equal(copies[0].note, 'keep me');
  assert.ok(copies[0].id !== 'a' && copies[0].children[0].id !== 'b');
  for (const bad of [null, [], 'text', {}]) assert.equal(clip.copyEntries(bad), null, JSON.stringify(bad));
  assert.deepEqual(clip.copyEntries([{ name: '  spaced  ', children: 'no' }]).map(shape), ['spaced/']);
});
