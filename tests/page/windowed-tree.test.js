'use strict';
// The tree draws only the rows in view: a plan of 20,000 entries through the keyboard and by scrolling,
// the rows' tree attributes, the focus and the rename box on rows that leave the drawing and come back,
// and a selection of thousands of rows drawn as they come into view.
const assert = require('node:assert/strict');
const { planDoc, readRows, selectedId, focusedId, selectedName, text, defineEditorTests } = require('./lib/editor-session.js');

const editorTest = defineEditorTests();

// big/ holds 200 folders f000 … f199 of 99 files each: 20,001 entries. `idAt` names the entry at a
// position of the expanded list.
const FOLDERS = 200;
const FILES = 99;
const pad = (n, width) => String(n).padStart(width, '0');
const BIG = planDoc(['big/', ...Array.from({ length: FOLDERS }, (_, f) => [
  `  f${pad(f, 3)}/`, ...Array.from({ length: FILES }, (__, i) => `    file-${pad(i, 2)}.ts`),
]).flat()].join('\n'));
const COUNT = 1 + FOLDERS * (FILES + 1);
function idAt(at) {
  if (at === 0) return 'big';
  const folder = `big/f${pad(Math.floor((at - 1) / (FILES + 1)), 3)}`;
  const within = (at - 1) % (FILES + 1);
  return within === 0 ? folder : `${folder}/file-${pad(within - 1, 2)}.ts`;
}

// The tree's scroll state, its drawn rows and how many rows fit in its view.
function treeState(page) {
  return page.$eval('#tree', (tree) => ({
    scrollTop: tree.scrollTop,
    scrollHeight: tree.scrollHeight,
    clientHeight: tree.clientHeight,
    drawn: tree.querySelectorAll(':scope > .row').length,
    inView: Math.ceil(tree.clientHeight / 30),
    focusOnTree: document.activeElement === tree,
  }));
}

// Whether the node's row is drawn and lies wholly inside the tree's view.
function inView(page, id) {
  return page.$eval('#tree', (tree, wanted) => {
    const row = tree.querySelector(`:scope > .row[data-id="${CSS.escape(wanted)}"]`);
    if (!row) return false;
    const r = row.getBoundingClientRect();
    const t = tree.getBoundingClientRect();
    return r.top >= t.top - 0.5 && r.bottom <= t.top + tree.clientHeight + 0.5;
  }, id);
}

// Sets the tree's scroll offset and lets the frame that draws for it pass.
async function scrollTreeTo(page, top) {
  await page.$eval('#tree', (tree, y) => new Promise((resolve) => {
    tree.scrollTop = y;
    requestAnimationFrame(() => resolve());
  }), top);
}

async function expectSelected(page, at) {
  assert.equal(await selectedId(page), idAt(at));
  assert.equal(await focusedId(page), idAt(at));
  assert.ok(await inView(page, idAt(at)), `${idAt(at)} is in view`);
  const s = await treeState(page);
  assert.ok(s.drawn <= 3 * s.inView, `${s.drawn} rows drawn for ${s.inView} in view`);
}

editorTest('a plan of 20,000 entries: the keyboard moves through all of it with only the rows in view drawn', { doc: BIG }, async ({ page }) => {
  let s = await treeState(page);
  assert.equal(s.scrollHeight, 8 + COUNT * 30 + 40, 'the tree is as high as all its rows');
  assert.ok(s.drawn <= 3 * s.inView && s.drawn >= s.inView, `${s.drawn} rows drawn`);
  assert.equal(await text(page, '#stats'), '201 folders · 19800 files · depth 3');

  await page.click('#tree > .row[data-id="big"]');
  await page.keyboard.press('End');
  await expectSelected(page, COUNT - 1);
  s = await treeState(page);
  assert.equal(s.scrollTop, 8 + (COUNT - 1) * 30 + 30 - s.clientHeight, 'scrolled just far enough');
  assert.equal(await selectedName(page), 'file-98.ts');

  await page.keyboard.press('Home');
  await expectSelected(page, 0);
  assert.equal((await treeState(page)).scrollTop, 8, 'the first row at the top edge');

  const page1 = Math.floor(s.clientHeight / 30) - 1;
  await page.keyboard.press('PageDown');
  await expectSelected(page, page1);
  await page.keyboard.press('PageDown');
  await expectSelected(page, 2 * page1);
  await page.keyboard.press('PageUp');
  await expectSelected(page, page1);
  for (let i = 0; i < 40; i += 1) await page.keyboard.press('ArrowDown');
  await expectSelected(page, page1 + 40);
  await page.keyboard.press('ArrowUp');
  await expectSelected(page, page1 + 39);

  // ArrowRight and ArrowLeft on a folder far down the list, then ArrowDown past it.
  await page.keyboard.press('End');
  await page.keyboard.press('ArrowLeft');
  await expectSelected(page, COUNT - 1 - FILES);
  await page.keyboard.press('ArrowLeft');
  assert.equal(await selectedId(page), 'big/f199');
  assert.equal((await treeState(page)).scrollHeight, 8 + (COUNT - FILES) * 30 + 40, 'collapsed: 99 rows fewer');
  await page.keyboard.press('ArrowUp');
  await expectSelected(page, COUNT - 1 - FILES - 1);
});

editorTest('the selected row scrolled out of view and back keeps the selection, the focus and its note mark', { doc: BIG }, async ({ page }) => {
  await page.click('#tree > .row[data-id="big/f000/file-05.ts"]');
  await page.fill('#inspector textarea', 'drawn again with its mark');
  await page.click('#tree > .row[data-id="big/f000/file-05.ts"]');
  assert.equal(await focusedId(page), 'big/f000/file-05.ts');
  await scrollTreeTo(page, 300000);
  let s = await treeState(page);
  assert.equal(s.focusOnTree, true, 'the tree holds the focus while the row is not drawn');
  assert.equal(await page.locator('#tree > .row[data-id="big/f000/file-05.ts"]').count(), 0);
  assert.equal(await selectedName(page), 'file-05.ts');
  assert.ok(s.drawn <= 3 * s.inView);
  // The rows drawn in the middle are those at that offset.
  const first = (await readRows(page))[0];
  const expected = Math.max(0, Math.floor((300000 - 8) / 30) - Math.ceil((s.inView + 1) / 2));
  assert.equal(first.id, idAt(expected));

  await scrollTreeTo(page, 0);
  assert.equal(await focusedId(page), 'big/f000/file-05.ts', 'the row takes the focus back');
  const row = (await readRows(page)).find((r) => r.id === 'big/f000/file-05.ts');
  assert.deepEqual([row.selected, row.note], ['true', true]);
  await page.keyboard.press('ArrowDown');
  assert.equal(await selectedId(page), 'big/f000/file-06.ts');

  // A key pressed while the row is out of view acts on the selection and brings it into view.
  await scrollTreeTo(page, 450000);
  await page.keyboard.press('ArrowDown');
  assert.equal(await focusedId(page), 'big/f000/file-07.ts');
  assert.ok(await inView(page, 'big/f000/file-07.ts'));
  s = await treeState(page);
  assert.ok(s.scrollTop < 1000, 'scrolled back to the selection');
});

editorTest('the rename box stays open while the tree scrolls away from it and back', { doc: BIG }, async ({ page }) => {
  await page.click('#tree > .row[data-id="big/f000/file-02.ts"]');
  await page.keyboard.press('F2');
  await page.keyboard.type('renamed.ts');
  await scrollTreeTo(page, 200000);
  assert.equal(await page.$eval('.row-rename', (input) => document.activeElement === input), true);
  const s = await treeState(page);
  assert.ok(s.drawn <= 3 * s.inView + 1);
  await scrollTreeTo(page, 0);
  await page.keyboard.press('Enter');
  assert.equal(await page.locator('.row-rename').count(), 0);
  assert.equal(await selectedName(page), 'renamed.ts');
  assert.equal(await focusedId(page), 'big/f000/file-02.ts');
});

// The tree attributes of drawn rows, far down the list and under a filter.
const ARIA_CASES = [
  { query: '', at: 10101, id: 'big/f101', attrs: { level: '2', setsize: '200', posinset: '102', expanded: 'true', selected: 'false' } },
  { query: '', at: 10105, id: 'big/f101/file-03.ts', attrs: { level: '3', setsize: '99', posinset: '4', expanded: null, selected: 'false' } },
  { query: '', at: 0, id: 'big', attrs: { level: '1', setsize: '1', posinset: '1', expanded: 'true', selected: 'true' } },
  // Under a filter the siblings counted are those shown: file-90 … file-98 in each folder.
  { query: 'file-9', at: 2000, id: null, attrs: { level: '3', setsize: '9', expanded: null } },
  { query: 'f150', at: 1, id: 'big/f150', attrs: { level: '2', setsize: '1', posinset: '1', expanded: 'true', selected: 'false' } },
];
editorTest('drawn rows carry aria-level, aria-setsize, aria-posinset, aria-expanded and aria-selected', { doc: BIG }, async ({ page }) => {
  for (const c of ARIA_CASES) {
    await page.fill('#search', c.query);
    await scrollTreeTo(page, 8 + c.at * 30);
    const attrs = await page.$$eval('#tree > .row', (rows) => rows.map((row) => ({
      id: row.dataset.id,
      role: row.getAttribute('role'),
      level: row.getAttribute('aria-level'),
      setsize: row.getAttribute('aria-setsize'),
      posinset: row.getAttribute('aria-posinset'),
      expanded: row.getAttribute('aria-expanded'),
      selected: row.getAttribute('aria-selected'),
    })));
    for (const a of attrs) {
      assert.equal(a.role, 'treeitem');
      assert.ok(Number(a.posinset) >= 1 && Number(a.posinset) <= Number(a.setsize), `${a.id} ${a.posinset}/${a.setsize}`);
    }
    const hit = c.id ? attrs.find((a) => a.id === c.id) : attrs.find((a) => a.level === '3');
    // Rows drawn on demand mark the filter's match too.
    if (c.query) assert.ok((await readRows(page)).some((r) => r.match && r.mark.toLowerCase() === c.query), c.query);
    assert.ok(hit, `${c.id || 'a file row'} is drawn`);
    for (const [name, value] of Object.entries(c.attrs)) assert.equal(hit[name], value, `${c.query}: ${hit.id} ${name}`);
  }
});

editorTest('a selection of thousands of rows: rows drawn later come marked, and the whole block goes as one step', { doc: BIG }, async (s) => {
  const { page } = s;
  await page.click(`#tree .row[data-id="${idAt(1)}"]`);
  // Shift+End from the first folder: every row but the root.
  await page.keyboard.press('Shift+End');
  assert.equal(await page.textContent('#inspector .inspector-name'), `${COUNT - 1} entries selected`);
  assert.equal(await focusedId(page), idAt(COUNT - 1));
  for (const top of [0, 150000, 300000]) {
    await scrollTreeTo(page, top);
    const rows = await readRows(page);
    assert.ok(rows.length < 3 * (await treeState(page)).inView);
    assert.deepEqual(rows.filter((r) => r.selected !== (r.id === 'big' ? 'false' : 'true')), [], `marks at ${top}`);
  }
  // Ctrl+click leaves one out.
  await scrollTreeTo(page, 0);
  await page.click(`#tree .row[data-id="${idAt(2)}"]`, { modifiers: ['Control'] });
  assert.equal(await page.textContent('#inspector .inspector-name'), `${COUNT - 2} entries selected`);
  assert.equal((await readRows(page)).find((r) => r.id === idAt(2)).selected, 'false');
  await s.answer(true);
  await page.keyboard.press('Delete');
  assert.equal((await s.asked())[0].message, `Delete ${FOLDERS} entries and their ${FOLDERS * FILES} nested item(s)?`);
  assert.equal(await text(page, '#stats'), '1 folder · 0 files · depth 1');
  await page.click('#btn-undo');
  assert.equal(await text(page, '#stats'), `${FOLDERS + 1} folders · ${FOLDERS * FILES} files · depth 3`);
  assert.equal(await page.isDisabled('#btn-undo'), true, 'one history step');
});
