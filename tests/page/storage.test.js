'use strict';
// Start-up, the stored plan, collapse map and saved templates, the debounced and page-hide writes,
// and storage that fails.
const assert = require('node:assert/strict');
const {
  STORAGE_KEY, COLLAPSED_KEY, TEMPLATES_KEY, DOC_STAMP_KEY, STARTER_OUTLINE, planDoc, readRows, readNames, text, storedText, storedValue, rowById,
  outlineOf, idsOf, defineEditorTests, reloadKeepingStorage, VISIBILITY,
} = require('./lib/editor-session.js');

const editorTest = defineEditorTests();

const PLAN = planDoc(`
web/
  src/
    main.ts # entry point
    util/
  docs/
    guide.md
  README.md
`);
const writes = (page) => page.evaluate(() => window.__writes);

// A change that takes a snapshot and saves: convert the empty folder "util" to a file and back.
async function changePlan(page) {
  await rowById(page, 'web/src/util').click();
  await page.click('#inspector [data-act="toggle-type"]');
}

editorTest('first start with empty storage: starter plan, root selected and focused, nothing written', async ({ page }) => {
  const rows = await readRows(page);
  assert.deepEqual(rows.map((r) => '  '.repeat(r.level - 1) + r.name + (r.type === 'folder' ? '/' : '')), STARTER_OUTLINE.split('\n'));
  assert.deepEqual(rows.filter((r) => r.selected === 'true').map((r) => r.name), ['my-project']);
  assert.equal(await text(page, '#inspector .inspector-name'), 'my-project/');
  assert.equal(await text(page, '#save-state'), 'Saved');
  assert.equal(await text(page, '#stats'), '6 folders · 8 files · depth 4');
  // The keys work at once: the selected row has the focus.
  assert.deepEqual(await page.evaluate(() => [document.activeElement.getAttribute('aria-selected'), document.activeElement.getAttribute('aria-level')]), ['true', '1']);
  await page.keyboard.press('ArrowDown');
  assert.equal(await text(page, '#inspector .inspector-name'), 'src/');
  assert.deepEqual(await writes(page), {});
  assert.equal(await storedText(page, STORAGE_KEY), null);
  assert.equal(await page.isDisabled('#btn-undo'), true);
  assert.equal(await page.isDisabled('#btn-redo'), true);
});

editorTest('the stored plan comes back with its ids, notes and collapsed folders; a reload keeps what was changed', { doc: PLAN, collapsed: ['web/docs'], clock: true }, async ({ page }) => {
  let rows = await readRows(page);
  assert.deepEqual(rows.map((r) => r.id), ['web', 'web/src', 'web/src/main.ts', 'web/src/util', 'web/docs', 'web/README.md']);
  assert.equal(rows.find((r) => r.id === 'web/docs').expanded, 'false');
  assert.equal(rows.find((r) => r.id === 'web/src/main.ts').note, true);

  // Change the plan and the collapse state, let the write happen, then reload.
  await changePlan(page);
  await rowById(page, 'web/src').locator('.twisty').click();
  await page.clock.runFor(300);
  assert.equal(await text(page, '#save-state'), 'Saved');
  await reloadKeepingStorage(page);
  rows = await readRows(page);
  assert.deepEqual(rows.map((r) => r.id), ['web', 'web/src', 'web/docs', 'web/README.md']);
  assert.equal(rows.find((r) => r.id === 'web/src').expanded, 'false');
  assert.equal(rows.find((r) => r.id === 'web/docs').expanded, 'false');
  assert.deepEqual(rows.filter((r) => r.selected === 'true').map((r) => r.id), ['web']);
  assert.equal(await page.isDisabled('#btn-undo'), true);
  const doc = await storedValue(page, STORAGE_KEY);
  assert.deepEqual(idsOf(doc.root), idsOf(PLAN.root));
  assert.equal(doc.root.children[0].children[0].note, 'entry point');
  assert.deepEqual(await storedValue(page, COLLAPSED_KEY), { 'web/docs': true, 'web/src': true });
});

const REPEATED_IDS = planDoc('r/\n  a\n  b\n  c');
REPEATED_IDS.root.children[1].id = 'r/a';
REPEATED_IDS.root.children[2].id = '';
editorTest('stored ids that are missing or repeated are replaced, so ids stay unique', { doc: REPEATED_IDS }, async ({ page }) => {
  const ids = (await readRows(page)).map((r) => r.id);
  assert.equal(ids[0], 'r');
  assert.equal(ids[1], 'r/a');
  assert.equal(new Set(ids).size, 4);
});

// Values that cannot be a plan: the starter plan is shown and the value is overwritten at the next write.
const BAD_DOCS = [
  ['text that is not JSON', '{"version":1,"root":'],
  ['a number', '42'],
  ['a string', '"my-project"'],
  ['null', 'null'],
  ['an empty value', ''],
];
for (const [label, value] of BAD_DOCS) {
  editorTest(`a stored plan that is ${label} gives the starter plan and is overwritten`, { doc: value, clock: true }, async ({ page }) => {
    assert.equal((await readNames(page)).length, 14);
    assert.equal(await storedText(page, STORAGE_KEY), value);
    await page.click('#btn-add-file');
    await page.keyboard.press('Enter');
    await page.clock.runFor(300);
    const doc = await storedValue(page, STORAGE_KEY);
    assert.deepEqual(outlineOf(doc.root).slice(-1), ['  new-file']);
  });
}

const WRONG_KINDS = [
  { label: 'a list as the map, a record as the list', collapsed: '["web/src"]', templates: '{"name":"x","doc":{}}' },
  {
    label: 'text that is not JSON as the map, entries without a name or plan in the list', collapsed: 'not json',
    templates: '[1, null, "x", {"name": 3, "doc": {}}, {"name": "no doc"}, {"name": "kept", "doc": {"name": "k"}}]',
  },
];
for (const { label, ...stored } of WRONG_KINDS) {
  editorTest(`a stored collapse map or template list of the wrong kind is ignored: ${label}`,
    { doc: PLAN, ...stored }, async ({ page }) => {
      assert.equal((await readRows(page)).find((r) => r.id === 'web/src').expanded, 'true');
      await page.click('#btn-templates');
      const names = await page.$$eval('#template-list .template-row strong', (nodes) => nodes.map((n) => n.textContent));
      assert.deepEqual(names, stored.templates.includes('kept') ? ['kept'] : []);
    });
}

editorTest('changes are written once, 300 ms after the last of a burst, and "Saving…" shows until then', { doc: PLAN, clock: true }, async ({ page }) => {
  await rowById(page, 'web/src').click();
  for (const act of ['down', 'down', 'up']) {
    await page.click(`#inspector [data-act="${act}"]`);
    await page.clock.runFor(200);
  }
  assert.equal(await text(page, '#save-state'), 'Saving…');
  assert.deepEqual(await writes(page), {});
  await page.clock.runFor(99);
  assert.deepEqual(await writes(page), {});
  await page.clock.runFor(1);
  assert.deepEqual(await writes(page), { [STORAGE_KEY]: 1, [COLLAPSED_KEY]: 1, [DOC_STAMP_KEY]: 1 });
  assert.equal(await text(page, '#save-state'), 'Saved');
  assert.deepEqual(outlineOf((await storedValue(page, STORAGE_KEY)).root).slice(0, 2), ['web/', '  docs/']);
  // Selecting, filtering and opening a dialog never write.
  await rowById(page, 'web/README.md').click();
  await page.fill('#search', 'read');
  await page.click('#btn-export');
  await page.clock.runFor(1000);
  assert.deepEqual(await writes(page), { [STORAGE_KEY]: 1, [COLLAPSED_KEY]: 1, [DOC_STAMP_KEY]: 1 });
});

editorTest('leaving the page or hiding it writes at once', { doc: PLAN, clock: true, init: VISIBILITY }, async ({ page }) => {
  // Hidden: the write happens although the timer has not run; visible again: nothing is written.
  await changePlan(page);
  await page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
  assert.deepEqual(await writes(page), {});
  await page.evaluate(() => { window.__visibility = 'hidden'; document.dispatchEvent(new Event('visibilitychange')); });
  assert.equal((await writes(page))[STORAGE_KEY], 1);
  assert.equal(await text(page, '#save-state'), 'Saved');
  assert.equal((await storedValue(page, STORAGE_KEY)).root.children[0].children[1].type, 'file');

  // A change followed by a reload within 300 ms is written by the page-hide write.
  await page.evaluate(() => { window.__visibility = 'visible'; });
  await page.click('#inspector [data-act="toggle-type"]');
  await page.reload();
  assert.equal((await readRows(page)).find((r) => r.id === 'web/src/util').type, 'folder');
});

// Storage that fails: the page keeps working in memory and says that nothing was saved.
const FAULTS = [
  { label: 'throws when read', fault: { read: true }, start: 'starter', write: 'Saved' },
  { label: 'throws when written (quota)', fault: { write: true }, start: 'stored', write: 'Not saved — storage blocked' },
  { label: 'is disabled', fault: { disabled: true }, start: 'starter', write: 'Not saved — storage blocked' },
  { label: 'fails only for the collapse map', fault: { write: true, keys: [COLLAPSED_KEY] }, start: 'stored', write: 'Not saved — storage blocked' },
];
for (const { label, fault, start, write } of FAULTS) {
  editorTest(`storage that ${label}`, { doc: PLAN, fault, clock: true }, async ({ page }) => {
    const names = await readNames(page);
    assert.equal(names[0], start === 'starter' ? 'my-project' : 'web');
    assert.equal(await text(page, '#save-state'), 'Saved');

    // Two changes, each followed by its write: the text tells the outcome every time, memory keeps both.
    for (let i = 1; i <= 2; i += 1) {
      await page.click('#btn-add-file');
      await page.keyboard.press('Enter');
      await page.clock.runFor(300);
      assert.equal(await text(page, '#save-state'), write);
      assert.equal((await readNames(page)).filter((n) => n === 'new-file').length, i);
      // A document written before a failing collapse-map write stays written.
      if (fault.keys) assert.equal(outlineOf((await storedValue(page, STORAGE_KEY)).root).filter((l) => l.trim() === 'new-file').length, i);
    }

    // When storage works again, the next write succeeds and stores everything held in memory.
    await page.evaluate(() => { window.__storageFault = {}; });
    await page.click('#inspector [data-act="toggle-type"]');
    await page.clock.runFor(300);
    assert.equal(await text(page, '#save-state'), 'Saved');
    const doc = await storedValue(page, STORAGE_KEY);
    assert.equal(outlineOf(doc.root).filter((line) => line.trim().startsWith('new-file')).length, 2);
  });
}

editorTest('a template that cannot be written is not kept, in memory or in the dialog', { fault: { write: true, keys: [TEMPLATES_KEY] }, clock: true }, async ({ page, answer }) => {
  await page.click('#btn-templates');
  await answer(true);
  await page.click('#btn-save-template');
  assert.equal(await text(page, '#toast'), 'Storage is full — template not kept');
  assert.equal(await page.locator('#template-list .template-row').count(), 0);
  await page.evaluate(() => { window.__storageFault = {}; });
  await answer(true);
  await page.click('#btn-save-template');
  assert.equal(await page.locator('#template-list .template-row').count(), 1);
  assert.equal((await storedValue(page, TEMPLATES_KEY)).length, 1);
});
