'use strict';
// The tree's visible list, in Node: the entries in display order under the collapse map and the filter,
// with their places among siblings, and the references read from it.
const test = require('node:test');
const assert = require('node:assert/strict');
const fc = require('fast-check');
const { MODEL_FILES, loadScripts } = require('../../cli/load-model.js');
const { build, allNodes } = require('./tree.js');

const { TreeModel: TM, Planner } = loadScripts([...MODEL_FILES, 'page/tree/visible.js']);
const { makeVisibleList, findMatch } = Planner.need('visible');

// web/ holding src/ (main.ts, util/), docs/ (guide.md) and README.md.
function webPlan() {
  const root = build({ 'web/': [{ 'src/': ['main.ts', 'util/'] }, { 'docs/': ['guide.md'] }, 'README.md'] }, TM);
  return { root, id: Object.fromEntries(allNodes(root).map((n) => [n.name, n.id])) };
}

function rowsOf(list) {
  return list.nodes.map((n, at) => `${'  '.repeat(list.depth[at])}${n.name} ${list.pos[at]}/${list.size[at]}${list.open[at] ? ' open' : ''}`);
}

// What a person would list: depth first, skipping inside collapsed folders, and under a filter only the
// matches and the folders on their way (which then show open).
function naiveRows(root, collapsed, needle) {
  const keeps = (n) => n.name.toLowerCase().includes(needle) || (n.type === 'folder' && n.children.some(keeps));
  const out = [];
  const visit = (n, depth, pos, size) => {
    const kids = needle ? n.children.filter(keeps) : n.children;
    const open = n.type === 'folder' && n.children.length > 0 && (!(n.id in collapsed) || (needle && kids.length > 0));
    out.push(`${'  '.repeat(depth)}${n.name} ${pos}/${size}${open ? ' open' : ''}`);
    if (open) kids.forEach((k, i) => visit(k, depth + 1, i + 1, kids.length));
  };
  if (!needle || keeps(root)) visit(root, 0, 1, 1);
  return out;
}

test('display order with places among siblings; a collapsed folder hides its entries; statistics only for a whole list', () => {
  const { root, id } = webPlan();
  const list = makeVisibleList();
  list.rebuild(root, Object.create(null), '', null);
  assert.deepEqual(rowsOf(list), ['web 1/1 open', '  src 1/3 open', '    main.ts 1/2', '    util 2/2', '  docs 2/3 open',
    '    guide.md 1/1', '  README.md 3/3']);
  assert.deepEqual(list.stats, { folders: 4, files: 3, depth: 3 });
  list.rebuild(root, { [id.src]: true, [id.util]: true }, '', null);
  assert.deepEqual(rowsOf(list), ['web 1/1 open', '  src 1/3', '  docs 2/3 open', '    guide.md 1/1', '  README.md 3/3']);
  assert.equal(list.stats, null, 'a collapsed folder with entries leaves the counts to a whole walk');
});

test('the filter keeps matches and the folders on their way, open even when collapsed; no match lists nothing', () => {
  const { root, id } = webPlan();
  const list = makeVisibleList();
  list.rebuild(root, { [id.src]: true }, '  MAIN ', null);
  assert.deepEqual(rowsOf(list), ['web 1/1 open', '  src 1/1 open', '    main.ts 1/1']);
  assert.deepEqual([...list.matches].sort(), [id['main.ts']]);
  assert.equal(list.firstMatch(), 2);
  list.rebuild(root, Object.create(null), 'nothing here', null);
  assert.equal(list.count, 0);
  assert.equal(list.firstMatch(), -1);
});

test('any plan, collapse map and filter list as a person would list them', () => {
  const name = fc.constantFrom('a', 'b', 'ab', 'src', 'A.md', 'İx', 'x');
  const outline = fc.letrec((tie) => ({
    node: fc.oneof({ depthSize: 'small' }, name, fc.record({ n: name, kids: fc.array(tie('node'), { maxLength: 4 }) })
      .map(({ n, kids }) => ({ [n + '/']: kids }))),
  })).node;
  fc.assert(fc.property(fc.array(outline, { maxLength: 5 }), fc.array(fc.nat(30)), fc.constantFrom('', 'a', 'b', 'x', 'İ'.toLowerCase()),
    (kids, folds, needle) => {
      const root = build({ 'root/': kids }, TM);
      const nodes = allNodes(root);
      const collapsed = Object.create(null);
      for (const k of folds) if (nodes[k % nodes.length].type === 'folder') collapsed[nodes[k % nodes.length].id] = true;
      const list = makeVisibleList();
      list.rebuild(root, collapsed, needle, null);
      assert.deepEqual(rowsOf(list), naiveRows(root, collapsed, needle));
    }), { numRuns: 300 });
});

test('a reference read from the list equals find(); a list that no longer fits the plan gives none', () => {
  const { root, id } = webPlan();
  const list = makeVisibleList();
  list.rebuild(root, Object.create(null), '', null);
  for (const n of allNodes(root)) {
    const ref = list.refOf(n.id, root);
    const found = TM.find(root, n.id);
    assert.deepEqual([ref.node, ref.parent, ref.index, ref.depth, ref.ancestors], [found.node, found.parent, found.index, found.depth, found.ancestors]);
  }
  // Moved since the list was made: the list's place for it is wrong, so it gives nothing.
  assert.equal(TM.moveNode(root, id['main.ts'], id.docs, 0).done, true);
  assert.equal(list.refOf(id['main.ts'], root), null);
  assert.equal(list.refOf('not listed', root), null);
  assert.equal(list.positionOf(id['README.md']), list.count - 1);
});

test('a match is found in the name as written, also where lower case changes the length', () => {
  const cases = [
    ['Main.ts', 'main', [0, 4]],
    ['main.ts', 'x', null],
    ['İstanbul.md', 'stan', [1, 5]],
    ['aİb', 'i̇b', [1, 3]],
    ['aİb', 'i', [1, 2]],
  ];
  for (const [name, needle, match] of cases) assert.deepEqual(findMatch(name, needle), match, `${name} / ${needle}`);
});

test('the list notes where chosen ids lie, and what it reads of them is what a walk of the plan finds', () => {
  fc.assert(fc.property(fc.array(fc.nat(), { minLength: 1, maxLength: 5 }), fc.boolean(), (picks, collapse) => {
    const { root, id } = webPlan();
    const nodes = allNodes(root);
    const chosen = new Set(picks.map((k) => nodes[k % nodes.length].id));
    const list = makeVisibleList();
    list.rebuild(root, collapse ? { [id.src]: true } : Object.create(null), '', null, chosen);
    assert.equal(list.pickedFor, chosen);
    const listed = list.picked.map((at) => list.nodes[at].id);
    assert.deepEqual(listed, list.nodes.slice(0, list.count).map((n) => n.id).filter((x) => chosen.has(x)));
    if (listed.length !== chosen.size) return;
    const found = list.pickedFound(chosen, root);
    const walked = TM.findSelected(root, chosen);
    assert.deepEqual(found, walked);
    assert.deepEqual(TM.describeFound(found), TM.describeNodes(root, [...chosen]));
  }), { numRuns: 200 });
});
