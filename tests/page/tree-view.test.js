'use strict';
// The tree view: rows and their attributes, the status line, the filter with its mark, selection,
// the keyboard table, the mouse rules and the scroll offset across redraws.
const assert = require('node:assert/strict');
const {
  planDoc, readRows, readNames, selectedId, focusedId, text, rowById, toast, defineEditorTests,
} = require('./lib/editor-session.js');

const editorTest = defineEditorTests();

const PLAN = planDoc(`
web/
  src/
    main.ts # entry point
    util/
  docs/
    guide.md
    api/
      ref.md
  README.md
`);

// util is an emptied folder that kept its collapse entry: its hidden twisty still says so.
editorTest('each row carries its attributes, twisty, glyph, name and note mark', { doc: PLAN, collapsed: ['web/docs', 'web/src/util'] }, async ({ page }) => {
  const rows = await page.$$eval('#tree > *', (nodes) => nodes.map((node) => {
    const twisty = node.children[0];
    return {
      id: node.dataset.id,
      tag: node.tagName,
      cls: node.className,
      type: node.dataset.type,
      tabIndex: node.tabIndex,
      role: node.getAttribute('role'),
      level: node.getAttribute('aria-level'),
      selected: node.getAttribute('aria-selected'),
      expanded: node.getAttribute('aria-expanded'),
      padding: getComputedStyle(node).paddingLeft,
      parts: [...node.children].map((child) => child.className),
      twisty: [twisty.tagName, twisty.type, twisty.dataset.act, twisty.textContent, twisty.getAttribute('aria-label')].join(' '),
      glyph: [...node.querySelectorAll('.row-icon > svg')].map((svg) => [svg.getAttribute('width'), svg.getAttribute('height'), svg.getAttribute('viewBox'), svg.getAttribute('aria-hidden')].join(' ')),
      name: node.querySelector('.row-name').textContent,
      noteTitle: node.querySelector('.row-note') ? node.querySelector('.row-note').title : null,
    };
  }));
  const parts = (note, hidden) => [hidden ? 'twisty is-hidden' : 'twisty', 'row-icon', 'row-name', ...(note ? ['row-note'] : [])];
  const expected = [
    ['web', 'folder', '1', 'true', '6px', parts(false, false), 'BUTTON button toggle ▾ Collapse', null],
    ['web/src', 'folder', '2', 'true', '20px', parts(false, false), 'BUTTON button toggle ▾ Collapse', null],
    ['web/src/main.ts', 'file', '3', null, '34px', parts(true, true), 'BUTTON button toggle ▾ Collapse', 'Has notes'],
    ['web/src/util', 'folder', '3', null, '34px', parts(false, true), 'BUTTON button toggle ▸ Expand', null],
    ['web/docs', 'folder', '2', 'false', '20px', parts(false, false), 'BUTTON button toggle ▸ Expand', null],
    ['web/README.md', 'file', '2', null, '20px', parts(false, true), 'BUTTON button toggle ▾ Collapse', null],
  ];
  assert.deepEqual(rows.map((r) => [r.id, r.type, r.level, r.expanded, r.padding, r.parts, r.twisty, r.noteTitle]), expected);
  for (const r of rows) {
    assert.deepEqual([r.tag, r.cls, r.tabIndex, r.role, r.glyph], ['DIV', 'row', -1, 'treeitem', ['13 13 0 0 16 16 true']]);
    assert.equal(r.selected, r.id === 'web' ? 'true' : 'false');
    assert.equal(r.name, r.id.split('/').pop());
  }
  // The two glyphs differ.
  const glyphs = await page.$$eval('#tree .row-icon svg', (svgs) => new Set(svgs.map((s) => s.innerHTML)).size);
  assert.equal(glyphs, 2);
});

const STATUS_CASES = [
  [null, '6 folders · 8 files · depth 4'],
  ['README.md', '0 folders · 1 file · depth 1'],
  ['empty/', '1 folder · 0 files · depth 1'],
  ['a/\n  b/\n    c\n    d', '2 folders · 2 files · depth 3'],
];
for (const [outline, expected] of STATUS_CASES) {
  editorTest(`the status line of ${outline ? JSON.stringify(outline) : 'the starter plan'} reads ${expected}`,
    outline ? { doc: planDoc(outline) } : {}, async ({ page }) => {
      assert.equal(await text(page, '#stats'), expected);
    });
}

// Filter cases on PLAN with "docs" collapsed: what is drawn, which rows match and what is marked.
const FILTER_CASES = [
  { query: 'MAIN', names: ['web', 'src', 'main.ts'], matches: { 'main.ts': 'main' } },
  { query: '  ref  ', names: ['web', 'docs', 'api', 'ref.md'], matches: { 'ref.md': 'ref' } },
  { query: 's', names: ['web', 'src', 'main.ts', 'docs'], matches: { src: 's', 'main.ts': 's', docs: 's' } },
  { query: 'e', names: ['web', 'docs', 'guide.md', 'api', 'ref.md', 'README.md'], matches: { web: 'e', 'guide.md': 'e', 'ref.md': 'e', 'README.md': 'E' } },
  { query: 'i n', names: [], empty: 'No matches for “i n”.' },
  { query: ' <b>x</b> ', names: [], empty: 'No matches for “<b>x</b>”.' },
];
editorTest('the filter draws matches and the folders that lead to them, and marks the first occurrence', { doc: PLAN, collapsed: ['web/docs'] }, async ({ page }) => {
  const statsBefore = await text(page, '#stats');
  for (const c of FILTER_CASES) {
    await page.fill('#search', c.query);
    const rows = await readRows(page);
    assert.deepEqual(rows.map((r) => r.name), c.names, c.query);
    const marked = Object.fromEntries(rows.filter((r) => r.match).map((r) => [r.name, r.mark]));
    const expected = Object.fromEntries(Object.entries(c.matches || {}).filter(([name]) => c.names.includes(name)));
    assert.deepEqual(marked, expected, c.query);
    assert.equal(await page.isHidden('#tree-empty'), !c.empty);
    if (c.empty) assert.equal(await text(page, '#tree-empty'), c.empty);
    // A collapsed folder is descended while filtering, and looks open while it shows its children.
    const docs = rows.find((r) => r.id === 'web/docs');
    const open = rows.some((r) => r.id.startsWith('web/docs/'));
    if (docs) assert.deepEqual([docs.twisty, docs.expanded], open ? ['▾', 'true'] : ['▸', 'false'], c.query);
  }
  // Filtering changes neither the selection, the inspector nor the status line.
  assert.equal(await text(page, '#inspector .inspector-name'), 'web/');
  assert.equal(await text(page, '#stats'), statsBefore);
  // Escape clears the filter and brings the collapsed view back.
  await page.press('#search', 'Escape');
  assert.equal(await page.inputValue('#search'), '');
  assert.deepEqual(await readNames(page), ['web', 'src', 'main.ts', 'util', 'docs', 'README.md']);
});

editorTest('only the first occurrence is marked, in the name\'s own letters', { doc: planDoc('Banana/\n  x') }, async ({ page }) => {
  await page.fill('#search', 'AN');
  const html = await page.$eval('#tree > .row .row-name', (span) => span.innerHTML);
  assert.equal(html, 'B<mark>an</mark>ana');
});

editorTest('ArrowDown or Enter in the filter selects the first matching row; with no row nothing happens', { doc: PLAN }, async ({ page }) => {
  await rowById(page, 'web/docs/guide.md').click();
  await page.fill('#search', 'zzz');
  await page.press('#search', 'ArrowDown');
  assert.equal(await selectedId(page), null);
  assert.equal(await text(page, '#inspector .inspector-name'), 'guide.md');
  for (const key of ['ArrowDown', 'Enter']) {
    await page.fill('#search', '');
    await rowById(page, 'web/docs/guide.md').click();
    await page.fill('#search', 'ref');
    await page.press('#search', key);
    assert.equal(await selectedId(page), 'web/docs/api/ref.md');
    assert.equal(await focusedId(page), 'web/docs/api/ref.md');
    assert.equal(await page.inputValue('#search'), 'ref');
  }
  // The root is the first match only when it matches itself.
  await page.fill('#search', 'WE');
  await page.press('#search', 'Enter');
  assert.equal(await selectedId(page), 'web');
});

editorTest('a selection change marks two rows and redraws only the inspector', { doc: PLAN }, async ({ page }) => {
  await page.evaluate(() => {
    for (const r of document.querySelectorAll('#tree > .row')) r.__drawn = true;
    document.querySelector('#inspector textarea').__drawn = true;
  });
  await rowById(page, 'web').click();
  // The same node again: the inspector stays as drawn.
  assert.equal(await page.$eval('#inspector textarea', (area) => area.__drawn), true);
  await page.keyboard.press('ArrowDown');
  assert.equal(await selectedId(page), 'web/src');
  assert.equal(await page.$$eval('#tree > .row', (rows) => rows.every((r) => r.__drawn)), true);
  assert.equal(await page.$eval('#inspector textarea', (area) => area.__drawn), undefined);
  assert.equal(await text(page, '#inspector .inspector-name'), 'src/');
});

// Keyboard cases: start on a node (clicked), press keys, then the selected and focused node.
// `collapsed` lists collapsed folders afterwards (as the twisties show them), `names` the drawn rows.
const KEY_CASES = [
  { from: 'web', keys: ['ArrowDown'], selected: 'web/src' },
  { from: 'web', keys: ['ArrowUp'], selected: 'web' },
  { from: 'web/README.md', keys: ['ArrowDown'], selected: 'web/README.md' },
  { from: 'web/docs/guide.md', keys: ['ArrowDown', 'ArrowDown', 'ArrowUp'], selected: 'web/docs/api' },
  { from: 'web/docs', keys: ['ArrowLeft'], selected: 'web/docs', collapsed: ['web/docs'] },
  { from: 'web/docs', keys: ['ArrowLeft', 'ArrowLeft'], selected: 'web', collapsed: ['web/docs'] },
  { from: 'web/docs', keys: ['ArrowLeft', 'ArrowRight'], selected: 'web/docs', collapsed: [] },
  { from: 'web/docs', keys: ['ArrowRight'], selected: 'web/docs/guide.md' },
  { from: 'web/src/main.ts', keys: ['ArrowRight'], selected: 'web/src/main.ts' },
  { from: 'web/src/main.ts', keys: ['ArrowLeft'], selected: 'web/src' },
  { from: 'web/src/util', keys: ['ArrowLeft'], selected: 'web/src' },
  { from: 'web', keys: ['ArrowLeft'], selected: 'web', collapsed: ['web'], names: ['web'] },
  { from: 'web', keys: ['ArrowLeft', 'ArrowLeft'], selected: 'web', collapsed: ['web'] },
  { from: 'web/docs', keys: ['Tab'], selected: 'web/docs', names: ['web', 'src', 'main.ts', 'util', 'docs', 'guide.md', 'api', 'ref.md', 'README.md'], levels: { docs: 3 } },
  { from: 'web/docs/api', keys: ['Shift+Tab'], selected: 'web/docs/api', levels: { api: 2 } },
  { from: 'web/src/main.ts', keys: ['Delete'], selected: 'web/src/util', names: ['web', 'src', 'util', 'docs', 'guide.md', 'api', 'ref.md', 'README.md'] },
  { from: 'web/README.md', keys: ['Backspace'], selected: 'web/docs' },
  { from: 'web', keys: ['Delete'], selected: 'web', toast: 'The root node cannot be deleted' },
];
for (const c of KEY_CASES) {
  editorTest(`keys ${c.keys.join(', ')} on ${c.from}`, { doc: PLAN, clock: true }, async ({ page }) => {
    await rowById(page, c.from).locator('.row-name').click();
    for (const key of c.keys) await page.keyboard.press(key);
    assert.equal(await selectedId(page), c.selected);
    assert.equal(await focusedId(page), c.selected);
    const rows = await readRows(page);
    if (c.collapsed) assert.deepEqual(rows.filter((r) => r.expanded === 'false').map((r) => r.id), c.collapsed);
    if (c.names) assert.deepEqual(rows.map((r) => r.name), c.names);
    for (const [name, level] of Object.entries(c.levels || {})) assert.equal(rows.find((r) => r.name === name).level, level);
    if (c.toast) assert.equal(await toast(page), c.toast);
  });
}

editorTest('Enter and F2 open the rename, and the tree ignores keys while it is open', { doc: PLAN }, async ({ page }) => {
  for (const key of ['Enter', 'F2']) {
    await rowById(page, 'web/src/main.ts').click();
    await page.keyboard.press(key);
    assert.equal(await page.$eval('#tree .row-rename', (input) => [input.value, document.activeElement === input].join()), 'main.ts,true');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Delete');
    await page.keyboard.press('Escape');
    assert.equal(await selectedId(page), 'web/src/main.ts');
    assert.equal(await page.locator('#tree .row-rename').count(), 0);
    assert.equal((await readNames(page)).length, 9);
  }
});

editorTest('ArrowRight on a collapsed folder under a filter: first expands, then selects the hidden first child', { doc: PLAN, collapsed: ['web/docs'] }, async ({ page }) => {
  await page.fill('#search', 'ref');
  await rowById(page, 'web/docs').click();
  await page.keyboard.press('ArrowRight');
  let rows = await readRows(page);
  assert.deepEqual(rows.map((r) => r.name), ['web', 'docs', 'api', 'ref.md']);
  assert.equal(rows.find((r) => r.id === 'web/docs').expanded, 'true');
  await page.keyboard.press('ArrowRight');
  assert.equal(await selectedId(page), null);
  assert.equal(await text(page, '#inspector .inspector-name'), 'guide.md');
  await page.keyboard.press('ArrowDown');
  assert.equal(await selectedId(page), 'web');
  await page.fill('#search', '');
  rows = await readRows(page);
  assert.equal(rows.length, 9);
});

// Mouse cases: an action on a part of a row, then the selection, focus and drawn rows.
const MOUSE_CASES = [
  { name: 'a click on the name selects with focus', act: (p) => rowById(p, 'web/docs').locator('.row-name').click(), selected: 'web/docs', rows: 9 },
  { name: 'a click on the glyph selects', act: (p) => rowById(p, 'web/README.md').locator('.row-icon').click(), selected: 'web/README.md', rows: 9 },
  { name: 'a click on the empty part of a row selects', act: (p) => rowById(p, 'web/src').click({ position: { x: 500, y: 10 } }), selected: 'web/src', rows: 9 },
  { name: 'a click on the note mark selects', act: (p) => rowById(p, 'web/src/main.ts').locator('.row-note').click(), selected: 'web/src/main.ts', rows: 9 },
  { name: 'a click on a twisty collapses and selects', act: (p) => rowById(p, 'web/docs').locator('.twisty').click(), selected: 'web/docs', rows: 6 },
  { name: 'a click where a file\'s hidden twisty sits only selects', act: (p) => rowById(p, 'web/README.md').locator('.twisty').click({ force: true }), selected: 'web/README.md', rows: 9 },
  { name: 'a double-click on a folder with children collapses it', act: (p) => rowById(p, 'web/src').locator('.row-name').dblclick(), selected: 'web/src', rows: 7 },
  { name: 'a double-click on a file opens the rename', act: (p) => rowById(p, 'web/docs/guide.md').locator('.row-name').dblclick(), selected: 'web/docs/guide.md', rows: 9, rename: 'guide.md' },
  { name: 'a double-click on an empty folder opens the rename', act: (p) => rowById(p, 'web/src/util').locator('.row-name').dblclick(), selected: 'web/src/util', rows: 9, rename: 'util' },
  { name: 'a click outside the rows does nothing', act: (p) => p.click('#tree', { position: { x: 300, y: 500 } }), selected: 'web', focused: null, rows: 9 },
];
for (const c of MOUSE_CASES) {
  editorTest(c.name, { doc: PLAN }, async ({ page }) => {
    await c.act(page);
    assert.equal(await selectedId(page), c.selected);
    if (c.rename) {
      assert.equal(await page.$eval('.row-rename', (input) => input.value), c.rename);
    } else {
      assert.equal(await focusedId(page), 'focused' in c ? c.focused : c.selected);
    }
    assert.equal((await readRows(page)).length, c.rows);
  });
}

const files = (from, to) => Array.from({ length: to - from }, (_, i) => `  file-${from + i}.ts`);
const MANY = planDoc(['big/', ...files(0, 140), '  mid/', '    inner.ts', ...files(140, 300)].join('\n'));
editorTest('redraws keep the tree\'s scroll offset', { doc: MANY }, async ({ page }) => {
  await page.$eval('#tree', (tree) => { tree.scrollTop = 4000; });
  const offset = await page.$eval('#tree', (tree) => tree.scrollTop);
  assert.equal(offset, 4000);
  const scrollTop = () => page.$eval('#tree', (tree) => tree.scrollTop);
  // A full redraw (a conversion from the inspector, then its undo), a tree-only redraw (a collapse)
  // and a filter keystroke.
  await rowById(page, 'big/file-139.ts').click();
  await page.click('#inspector [data-act="toggle-type"]');
  assert.equal(await scrollTop(), offset);
  await page.click('#btn-undo');
  assert.equal(await scrollTop(), offset);
  await rowById(page, 'big/mid').locator('.twisty').click();
  // The tree is as high as its 302 rows, though only those in view are drawn.
  assert.equal(await page.$eval('#tree', (tree) => tree.scrollHeight), 8 + 302 * 30 + 40);
  assert.equal(await scrollTop(), offset);
  await page.fill('#search', 'file');
  assert.equal(await scrollTop(), offset);
});
