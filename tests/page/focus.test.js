'use strict';
// Where the keyboard focus goes: to the selected row as the page opens, to each dialog's main field (not
// its ✕), round each dialog's controls with Tab without leaving it, and every stop of the page and the
// dialogs drawing the theme's blue ring, never the browser's own.
const assert = require('node:assert/strict');
const { planDoc, readRows, defineEditorTests } = require('./lib/editor-session.js');

const editorTest = defineEditorTests();

const TEMPLATES = [{ id: 'tpl-1', name: 'kept layout', savedAt: '2024-05-01T10:00:00.000Z', doc: planDoc('kept/') }];
const WEB = planDoc('web/\n  src/\n    main.ts\n  README.md');

// The focused element, named by id, data-id, or its first class and text.
function focusedName(page) {
  return page.evaluate(() => {
    const el = document.activeElement;
    if (el.id) return `#${el.id}`;
    if (el.classList.contains('row')) return `row ${el.dataset.id}`;
    const label = el.querySelector('strong') || el;
    return `.${el.classList[0]} ${label.textContent.trim().split('\n')[0]}`;
  });
}

// The focused element's ring: style, width and colour (the offset differs between rows and controls).
function focusedRing(page) {
  return page.evaluate(() => {
    const s = getComputedStyle(document.activeElement);
    return `${s.outlineStyle} ${s.outlineWidth} ${s.outlineColor}`;
  });
}
const BLUE_RING = 'solid 2px rgb(92, 157, 255)';

// Presses Tab until the focus comes back to the first stop; gives every stop on the way with its ring.
async function tabRound(page, limit = 40) {
  const stops = [];
  for (let i = 0; i < limit; i++) {
    await page.keyboard.press('Tab');
    const name = await focusedName(page);
    if (stops.length && name === stops[0].name) return stops;
    stops.push({ name, ring: await focusedRing(page) });
  }
  throw new Error(`Tab never came round: ${stops.map((s) => s.name).join(', ')}`);
}

editorTest('as the page opens the selected row has the focus: F2 and the arrows work at once', { doc: WEB }, async ({ page }) => {
  assert.equal(await focusedName(page), 'row web');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('F2');
  assert.equal(await page.$eval('.row-rename', (input) => [input.value, document.activeElement === input].join()), 'src,true');
  await page.keyboard.press('Escape');
  assert.deepEqual((await readRows(page)).map((r) => r.name), ['web', 'src', 'main.ts', 'README.md']);
});

const DIALOGS = [
  { open: '#btn-export', dialog: 'export-dialog', main: '#export-format' },
  { open: '#btn-import', dialog: 'import-dialog', main: '#import-input' },
  { open: '#btn-templates', dialog: 'template-dialog', main: '.template-option kept layout' },
  // Nothing to fill in: the dialog itself, so that Escape and Tab work from there.
  { open: '#btn-details', dialog: 'details-dialog', main: '#details-dialog' },
];

for (const d of DIALOGS) {
  editorTest(`#${d.dialog} opens with the focus on its main field; Tab goes round inside it, each stop ringed in blue`,
    { doc: WEB, templates: TEMPLATES }, async ({ page }) => {
      await page.click(d.open);
      assert.equal(await focusedName(page), d.main);
      const stops = await tabRound(page);
      const inside = await page.evaluate((id) => document.getElementById(id).contains(document.activeElement), d.dialog);
      assert.equal(inside, true, 'Tab never left the dialog');
      assert.ok(stops.some((stop) => stop.name === '.btn ✕'), 'the ✕ is one of the stops, not the first');
      for (const stop of stops) assert.equal(stop.ring, BLUE_RING, stop.name);
      // Shift+Tab goes round the other way: from the first stop to the last.
      await page.keyboard.press('Shift+Tab');
      assert.equal(await focusedName(page), stops[stops.length - 1].name);
    });
}

// The tree keeps Tab for indenting, so the page is walked in two parts: the top bar and the tree pane's
// head up to the tree, then the inspector.
async function tabUntil(page, done, limit = 40) {
  const stops = [];
  for (let i = 0; i < limit; i++) {
    await page.keyboard.press('Tab');
    const name = await focusedName(page);
    stops.push({ name, ring: await focusedRing(page) });
    if (await done(name)) return stops;
  }
  throw new Error(`Tab went on: ${stops.map((s) => s.name).join(', ')}`);
}

editorTest('every stop of the page draws the blue ring, the rows and the "⋯" menu included', { doc: WEB, viewport: { width: 560, height: 860 } }, async ({ page }) => {
  await page.focus('#btn-templates');
  const head = await tabUntil(page, (name) => name === 'row web');
  await page.focus('#inspector textarea');
  const inspector = await tabUntil(page, () => page.evaluate(() => !document.getElementById('inspector').contains(document.activeElement)));
  const stops = [...head, ...inspector.slice(0, -1)];
  const names = stops.map((s) => s.name);
  for (const id of ['#btn-import', '#btn-export', '#btn-more', '#search', '#btn-add-file', 'row web', '.btn Rename']) {
    assert.ok(names.includes(id), `${id} in ${names.join(', ')}`);
  }
  // Disabled buttons are skipped by Tab; nothing else may lack the ring.
  for (const stop of stops) assert.equal(stop.ring, BLUE_RING, stop.name);
  await page.focus('#btn-more');
  await page.keyboard.press('Enter');
  assert.equal(await focusedName(page), '.menu-item Details');
  assert.equal(await focusedRing(page), BLUE_RING);
});
