'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const TM = require('../lib/model.js').TreeModel;
const { runModel } = require('./load.js');
const { shape, allNodes } = require('./tree.js');

const { Templates } = require('../lib/model.js');

// The trees as listed for the catalogue, one Markdown list per template id.
function listedTrees() {
  const text = fs.readFileSync(path.join(__dirname, 'fixtures/template-trees.md'), 'utf8');
  const trees = {};
  for (const section of text.split('\n## ').slice(1)) {
    const [id, ...lines] = section.split('\n');
    trees[id] = TM.parseDocText(lines.join('\n')).root;
  }
  return trees;
}

test('the catalogue: records the picker can show, one for each listed tree, with distinct ids and titles', () => {
  assert.ok(Array.isArray(Templates) && Templates.length > 0);
  for (const t of Templates) {
    assert.deepEqual(Object.keys(t), ['id', 'name', 'summary', 'text']);
    assert.match(t.id, /^[a-z0-9]+(-[a-z0-9]+)*$/, 'an id fit for data-id and file names');
    for (const shown of [t.name, t.summary]) assert.match(shown, /^\S(.*\S)?$/, `${t.id}: one trimmed line`);
  }
  assert.equal(new Set(Templates.map((t) => t.id)).size, Templates.length);
  assert.equal(new Set(Templates.map((t) => t.name.toLowerCase())).size, Templates.length);
  assert.deepEqual(Templates.map((t) => t.id).sort(), Object.keys(listedTrees()).sort());
});

test('published on the global object as Templates, plain records that call nothing', () => {
  const context = runModel();
  assert.equal(context.Templates.length, Templates.length);
  assert.deepEqual(JSON.parse(JSON.stringify(context.Templates)), JSON.parse(JSON.stringify(Templates)));
});

test('each text is the ASCII tree of the listed tree, with the listed statistics', () => {
  const trees = listedTrees();
  const stats = {
    'next-app': { folders: 10, files: 16, depth: 5 },
    'android-app': { folders: 20, files: 18, depth: 11 },
    monorepo: { folders: 16, files: 24, depth: 6 },
    sample: { folders: 6, files: 8, depth: 4 },
  };
  for (const t of Templates) {
    assert.equal(t.text, TM.toAscii(trees[t.id]), t.id);
    const doc = TM.parseDocText(t.text);
    assert.deepEqual(shape(doc.root), shape(trees[t.id]), t.id);
    assert.deepEqual(TM.countStats(doc.root), stats[t.id], t.id);
    assert.equal(TM.toAscii(doc.root), t.text, t.id);
    assert.ok(!t.text.includes('\r') && !t.text.endsWith('\n'), t.id);
    for (const n of allNodes(doc.root)) {
      if (n.type === TM.FOLDER) assert.ok(n.children.length > 0, `${t.id}: ${n.name} is empty`);
    }
  }
});

test('roots, literal names, and the sample equals the starter plan', () => {
  const roots = Templates.map((t) => TM.parseDocText(t.text).root.name);
  assert.deepEqual(roots, ['next-app', 'android-app', 'monorepo', 'my-project']);
  const sample = Templates.find((t) => t.id === 'sample');
  assert.equal(sample.text, TM.toAscii(TM.starterDoc().root));
  const names = new Map();
  for (const t of Templates) {
    for (const n of allNodes(TM.parseDocText(t.text).root)) names.set(n.name, n.type);
  }
  assert.equal(names.get('(marketing)'), 'folder');
  assert.equal(names.get('.github'), 'folder');
  assert.equal(names.get('mipmap-anydpi-v26'), 'folder');
  assert.equal(names.get('gradlew'), 'file');
});

test('the android tree is drawn to column 36 and read with a level unit of 4', () => {
  const android = Templates.find((t) => t.id === 'android-app');
  const columns = android.text.split('\n').map((line) => line.search(/[├└]/)).filter((c) => c >= 0);
  assert.equal(Math.max(...columns), 36);
  const deepest = TM.parseDocText(android.text).root.children[0].children[0].children[0].children[0].children[0]
    .children[0].children[0].children[2].children[0];
  assert.equal(deepest.name, 'theme');
  assert.deepEqual(deepest.children.map((c) => c.name), ['Color.kt', 'Theme.kt', 'Type.kt']);
});

test('picking a template twice gives equal trees with different ids', () => {
  for (const t of Templates) {
    const a = TM.parseDocText(t.text).root;
    const b = TM.parseDocText(t.text).root;
    assert.deepEqual(shape(a), shape(b));
    const ids = [...allNodes(a), ...allNodes(b)].map((n) => n.id);
    assert.equal(new Set(ids).size, ids.length);
  }
});
