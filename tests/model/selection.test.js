'use strict';
// Several rows selected, in Node: Ctrl+click, Shift ranges and their start, select all, a lead set alone,
// and the row menu's entries for what is selected.
const test = require('node:test');
const assert = require('node:assert/strict');
const { MODEL_FILES, loadScripts } = require('../../cli/load-model.js');
const { build, allNodes } = require('./tree.js');

const { TreeModel: TM, Planner } = loadScripts([...MODEL_FILES, 'page/tree/visible.js', 'page/tree/selection.js']);
const { makeVisibleList } = Planner.need('visible');
const sel = Planner.need('selection');

// web/ holding src/ (main.ts, util/), docs/ (guide.md) and README.md, listed; ids by name.
function setUp() {
  const root = build({ 'web/': [{ 'src/': ['main.ts', 'util/'] }, { 'docs/': ['guide.md'] }, 'README.md'] }, TM);
  const list = makeVisibleList();
  list.rebuild(root, Object.create(null), '', null);
  const id = Object.fromEntries(allNodes(root).map((n) => [n.name, n.id]));
  const name = Object.fromEntries(allNodes(root).map((n) => [n.id, n.name]));
  const state = { selectedId: null, selection: new Set(), anchorId: null };
  const chosen = () => sel.selectedIds(state).map((x) => name[x]).sort();
  return { root, list, id, state, chosen, lead: () => name[state.selectedId] };
}

test('Ctrl+click adds and takes away; the last one stays; the lead goes to the nearest selected row', () => {
  const s = setUp();
  sel.selectOnly(s.state, s.id.src);
  sel.toggleSelected(s.state, s.list, s.id['guide.md']);
  sel.toggleSelected(s.state, s.list, s.id['README.md']);
  assert.deepEqual(s.chosen(), ['README.md', 'guide.md', 'src']);
  assert.equal(s.lead(), 'README.md');
  sel.toggleSelected(s.state, s.list, s.id['guide.md']);
  assert.deepEqual(s.chosen(), ['README.md', 'src']);
  assert.equal(s.lead(), 'README.md', 'nearest to guide.md: README.md is one row away, src four');
  sel.toggleSelected(s.state, s.list, s.id['README.md']);
  sel.toggleSelected(s.state, s.list, s.id.src);
  assert.deepEqual(s.chosen(), ['src'], 'the last selected row stays');
  assert.equal(sel.isSeveral(s.state), false);
});

test('Shift ranges run from where they started, which a Ctrl+click moves; a lead set alone ends the set', () => {
  const s = setUp();
  sel.selectOnly(s.state, s.id.util);
  sel.extendSelection(s.state, s.list, s.id['guide.md']);
  assert.deepEqual(s.chosen(), ['docs', 'guide.md', 'util']);
  sel.extendSelection(s.state, s.list, s.id['main.ts']);
  assert.deepEqual(s.chosen(), ['main.ts', 'util'], 'the range turns over its start');
  assert.equal(s.lead(), 'main.ts');
  sel.toggleSelected(s.state, s.list, s.id['README.md']);
  sel.extendSelection(s.state, s.list, s.id.docs);
  assert.deepEqual(s.chosen(), ['README.md', 'docs', 'guide.md'], 'from the row Ctrl+clicked last');
  // Whoever sets the lead alone (a command's selection) means it alone.
  s.state.selectedId = s.id.web;
  assert.deepEqual(s.chosen(), ['web']);
  assert.equal(sel.isSelected(s.state, s.id.docs), false);
  sel.extendSelection(s.state, s.list, s.id.src);
  assert.deepEqual(s.chosen(), ['src', 'web']);
});

test('select all takes every listed row and keeps the lead; a hidden lead gives way to the first row', () => {
  const s = setUp();
  sel.selectOnly(s.state, s.id.docs);
  sel.selectAllVisible(s.state, s.list);
  assert.equal(sel.selectedIds(s.state).length, 7);
  assert.equal(s.lead(), 'docs');
  s.list.rebuild(s.root, { [s.id.src]: true }, '', null);
  sel.selectOnly(s.state, s.id['main.ts']);
  sel.selectAllVisible(s.state, s.list);
  assert.deepEqual(s.chosen(), ['README.md', 'docs', 'guide.md', 'src', 'web']);
  assert.equal(s.lead(), 'web');
});

test('the row menu offers the commands for one entry or several, disabled where they cannot apply', () => {
  const s = setUp();
  const menu = (names) => {
    const ids = names.map((n) => s.id[n]);
    const node = TM.find(s.root, ids[0]).node;
    return sel.menuItems(TM.describeNodes(s.root, ids), node, false)
      .map((item) => (item === null ? '—' : item.label + (item.disabled ? ' (disabled)' : '')));
  };
  assert.deepEqual(menu(['util']), ['Cut', 'Copy', 'Paste', '—', 'New folder inside', 'New file inside', 'Rename', 'Duplicate',
    'Copy path', '—', 'Move up', 'Move down (disabled)', 'Indent', 'Outdent', 'Sort (disabled)', 'Convert to file', '—', 'Delete']);
  assert.deepEqual(menu(['web']), ['Cut (disabled)', 'Copy', 'Paste', '—', 'New folder inside', 'New file inside', 'Rename',
    'Duplicate (disabled)', 'Copy path', '—', 'Move up (disabled)', 'Move down (disabled)', 'Indent (disabled)',
    'Outdent (disabled)', 'Sort', 'Convert to file (disabled)', '—', 'Delete (disabled)']);
  assert.deepEqual(menu(['main.ts', 'guide.md']), ['Cut', 'Copy', 'Paste', '—', 'Duplicate', '—', 'Move up (disabled)',
    'Move down (disabled)', 'Indent (disabled)', 'Outdent', 'Convert to folders', '—', 'Delete']);
  assert.deepEqual(menu(['src', 'README.md']).slice(-3), ['Convert (disabled)', '—', 'Delete']);
  const fileRoot = TM.node('notes.txt', TM.FILE);
  const items = sel.menuItems(TM.describeNodes(fileRoot, [fileRoot.id]), fileRoot, true);
  assert.deepEqual(items.filter((i) => i && i.disabled).map((i) => i.act), ['cut', 'paste', 'add-folder', 'add-file', 'duplicate',
    'up', 'down', 'indent', 'outdent', 'delete']);
});
