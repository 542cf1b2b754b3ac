'use strict';
// Start-up, the stored plan, collapse map and saved templates, the debounced and page-hide writes,
// and storage that fails.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const {
  STORAGE_KEY, COLLAPSED_KEY, TEMPLATES_KEY, DOC_STAMP_KEY, CURRENT_KEY, STARTER_OUTLINE, planDoc, readRows, readNames, text,
  storedText, storedValue, rowById, outlineOf, idsOf, defineEditorTests, reloadKeepingStorage, VISIBILITY, notice,
  currentPlanKeys, waitForSaveState,
} = require('./lib/editor-session.js');

const editorTest = defineEditorTests();

const PLAN_OUTLINE = `
web/
  src/
    main.ts # entry point
    util/
  docs/
    guide.md
  README.md`;
const PLAN = planDoc(PLAN_OUTLINE);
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

// The idle work the page asks for, held until the test runs it.
const HELD_IDLE = `window.__idle = []; window.requestIdleCallback = (work) => { window.__idle.push(work); };`;
const REPEATS = planDoc('r/\n  a\n  b:c\n  c');
REPEATS.root.children[2].id = 'r/a';
// Runs the held idle work, then lets the task it leaves for the name check run.
const runIdle = async (page) => {
  while (await page.evaluate(() => window.__idle.length)) await page.evaluate(() => window.__idle.shift()());
  await page.evaluate(() => new Promise((resolve) => { setTimeout(resolve, 20); }));
};
editorTest('the first drawing waits for no name check: marks come once the page is idle, and the filter works meanwhile',
  { doc: planDoc('r/\n  a\n  b:c\n  c'), init: HELD_IDLE }, async ({ page }) => {
    assert.equal(await text(page, '#stats'), '1 folder · 3 files · depth 2');
    assert.equal(await page.locator('#tree .row-warning').count(), 0);
    await page.fill('#search', 'b');
    assert.deepEqual(await readNames(page), ['r', 'b:c']);
    await runIdle(page);
    assert.equal(await text(page, '#stats'), '1 folder · 3 files · depth 2 · 1 name Windows cannot use');
    assert.equal(await page.locator('#tree .row-warning').count(), 1);
  });

editorTest('a stored id that an earlier entry carries is found once the page is idle, and renewed', { doc: REPEATS, init: HELD_IDLE }, async ({ page }) => {
  await runIdle(page);
  const ids = (await readRows(page)).map((r) => r.id);
  assert.deepEqual([ids.length, new Set(ids).size, ids[1]], [4, 4, 'r/a']);
  assert.deepEqual(await readNames(page), ['r', 'a', 'b:c', 'c']);
});

// Stored texts that are no plan of this version: a new plan is shown, the text stays as it was through
// edits and the page-hide write, the notice says so until dismissed, and the text goes out as a file
// exactly as stored, or away on request.
const UNREADABLE = [
  ['cut short', JSON.stringify(PLAN).slice(0, 120), 'unreadable'],
  ['text that is not JSON', 'not a plan', 'unreadable'],
  ['a list', '[]', 'unreadable'],
  ['a number', '42', 'unreadable'],
  ['a string', '"my-project"', 'unreadable'],
  ['null', 'null', 'unreadable'],
  ['a plan of a newer version', JSON.stringify({ ...PLAN, version: 2, layers: ['kept'] }), 'newer'],
];
const KEPT_NOTICES = {
  unreadable: 'The saved plan could not be read; it is kept aside',
  newer: 'The saved plan is from a newer version of Nestwork; it is kept aside',
};
for (const [label, value, kind] of UNREADABLE) {
  editorTest(`a stored plan that is ${label} is kept aside, never written over, and can be exported or discarded`,
    { doc: value, clock: true, init: VISIBILITY }, async ({ page, answer }) => {
      assert.deepEqual(await readNames(page), STARTER_OUTLINE.split('\n').map((l) => l.trim().replace(/\/$/, '')));
      assert.equal(await notice(page), KEPT_NOTICES[kind]);
      await page.click('#btn-add-file');
      await page.keyboard.press('Enter');
      await page.evaluate(() => { window.__visibility = 'hidden'; document.dispatchEvent(new Event('visibilitychange')); });
      assert.equal(await storedText(page, STORAGE_KEY), value);
      const keys = await currentPlanKeys(page);
      assert.notEqual(keys.doc, STORAGE_KEY);
      assert.deepEqual(outlineOf((await storedValue(page, keys.doc)).root).slice(-1), ['  new-file']);
      // The notice stays until dismissed; the plan list still offers the kept text.
      await page.clock.runFor(10000);
      assert.equal(await notice(page), KEPT_NOTICES[kind]);
      const [download] = await Promise.all([page.waitForEvent('download'), page.click('#notice [data-act="export-kept"]')]);
      assert.equal(download.suggestedFilename(), 'nestwork-kept-plan.txt');
      assert.equal(fs.readFileSync(await download.path(), 'utf8'), value);
      await answer(false);
      await page.click('#notice [data-act="discard-kept"]');
      assert.equal(await storedText(page, STORAGE_KEY), value);
      await answer(true);
      await page.click('#notice [data-act="discard-kept"]');
      assert.equal(await notice(page), null);
      assert.equal(await storedText(page, STORAGE_KEY), null);
    });
}

editorTest('an empty stored value is no plan: the starter plan is shown and stored in its place', { doc: '' }, async ({ page }) => {
  assert.equal((await readNames(page)).length, 14);
  assert.equal(await notice(page), null);
  await page.click('#btn-add-file');
  await page.keyboard.press('Enter');
  await waitForSaveState(page);
  assert.deepEqual(outlineOf((await storedValue(page, STORAGE_KEY)).root).slice(-1), ['  new-file']);
});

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

// A plan of more than a thousand entries (those in "bulk/" collapsed out of view): its writes wait.
const BIGGER = planDoc(PLAN_OUTLINE + '\n  bulk/\n' + Array.from({ length: 1100 }, (_, i) => `    f${i}.txt`).join('\n'));

editorTest('a small plan is written at once, change by change', { doc: PLAN, clock: true }, async ({ page }) => {
  await rowById(page, 'web/src').click();
  for (const [i, act] of ['down', 'down', 'up'].entries()) {
    await page.click(`#inspector [data-act="${act}"]`);
    assert.equal(await text(page, '#save-state'), 'Saved');
    // The collapse map has not changed: it is not written.
    assert.deepEqual(await writes(page), { [STORAGE_KEY]: i + 1, [DOC_STAMP_KEY]: i + 1, [CURRENT_KEY]: 1 });
  }
  assert.deepEqual(outlineOf((await storedValue(page, STORAGE_KEY)).root).slice(0, 2), ['web/', '  docs/']);
});

editorTest('a bigger plan\'s changes are written once, 300 ms after the last of a burst, and "Saving…" shows until then',
  { doc: BIGGER, collapsed: ['web/bulk'], clock: true }, async ({ page }) => {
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
    // The collapse map did not change: it is not written.
    const once = { [STORAGE_KEY]: 1, [DOC_STAMP_KEY]: 1, [CURRENT_KEY]: 1 };
    assert.deepEqual(await writes(page), once);
    assert.equal(await text(page, '#save-state'), 'Saved');
    assert.deepEqual(outlineOf((await storedValue(page, STORAGE_KEY)).root).slice(0, 2), ['web/', '  docs/']);
    // Selecting, filtering and opening a dialog never write.
    await rowById(page, 'web/README.md').click();
    await page.fill('#search', 'read');
    await page.click('#btn-export');
    await page.clock.runFor(1000);
    assert.deepEqual(await writes(page), once);
  });

editorTest('leaving the page or hiding it writes a waiting change at once', { doc: BIGGER, collapsed: ['web/bulk'], clock: true, init: VISIBILITY }, async ({ page }) => {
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
  assert.equal(await text(page, '#save-state'), 'Saving…');
  await page.reload();
  assert.equal((await readRows(page)).find((r) => r.id === 'web/src/util').type, 'folder');
});

// Storage that fails: the page keeps working in memory and says what was saved. Storage that cannot be
// read is never written over: the page's plan is kept as a new plan beside the stored ones.
const UNREAD = 'The saved plans cannot be read; changes here are kept as a new plan beside them';
const FAULTS = [
  { label: 'throws when read', fault: { read: true }, start: 'starter', write: 'Saved', notice: UNREAD },
  { label: 'throws when written (quota)', fault: { write: true }, start: 'stored', write: 'Not saved — storage blocked' },
  { label: 'is disabled', fault: { disabled: true }, start: 'starter', write: 'Not saved — storage blocked', notice: UNREAD },
  { label: 'fails only for the collapse map', fault: { write: true, keys: [COLLAPSED_KEY] }, start: 'stored', write: 'Not saved — storage blocked' },
  // Half a write: the stamp refused (it goes first) or the plan refused (the stamp goes back).
  { label: 'refuses the stamp', fault: { write: true, keys: [DOC_STAMP_KEY] }, start: 'stored', write: 'Not saved — storage blocked' },
  { label: 'refuses the plan after its stamp', fault: { write: true, keys: [STORAGE_KEY] }, start: 'stored', write: 'Not saved — storage blocked' },
];
for (const { label, fault, start, write, notice: said = null } of FAULTS) {
  editorTest(`storage that ${label}`, { doc: PLAN, fault, clock: true }, async ({ page }) => {
    const names = await readNames(page);
    assert.equal(names[0], start === 'starter' ? 'my-project' : 'web');
    assert.equal(await text(page, '#save-state'), 'Saved');
    assert.equal(await notice(page), said);
    const stampBefore = fault.keys ? await page.evaluate((key) => localStorage.getItem(key), DOC_STAMP_KEY) : null;

    // Two changes, each followed by its write: the text tells the outcome every time, memory keeps both.
    // Where the map is refused, a folder is also closed or opened each time.
    for (let i = 1; i <= 2; i += 1) {
      if (fault.keys && fault.keys.includes(COLLAPSED_KEY)) await rowById(page, 'web/docs').locator('.twisty').click();
      await page.click('#btn-add-file');
      await page.keyboard.press('Enter');
      await page.clock.runFor(300);
      assert.equal(await text(page, '#save-state'), write);
      assert.equal((await readNames(page)).filter((n) => n === 'new-file').length, i);
      // A document written before a failing collapse-map write stays written.
      if (fault.keys && fault.keys.includes(COLLAPSED_KEY)) assert.equal(outlineOf((await storedValue(page, STORAGE_KEY)).root).filter((l) => l.trim() === 'new-file').length, i);
    }

    // What other windows read is what is true: a plan refused leaves plan and stamp as they were.
    if (fault.keys && !fault.keys.includes(COLLAPSED_KEY)) {
      assert.deepEqual(await storedValue(page, STORAGE_KEY), PLAN);
      assert.equal(await page.evaluate((key) => localStorage.getItem(key), DOC_STAMP_KEY), stampBefore);
    }

    // When storage works again, the next write succeeds and stores everything held in memory; storage
    // that could not be read keeps its plan, and the page's plan goes beside it.
    await page.evaluate(() => { window.__storageFault = {}; });
    await page.click('#inspector [data-act="toggle-type"]');
    await page.clock.runFor(300);
    assert.equal(await text(page, '#save-state'), 'Saved');
    const keys = await currentPlanKeys(page);
    const doc = await storedValue(page, keys.doc);
    assert.equal(outlineOf(doc.root).filter((line) => line.trim().startsWith('new-file')).length, 2);
    if (said) {
      assert.notEqual(keys.doc, STORAGE_KEY);
      assert.deepEqual(await storedValue(page, STORAGE_KEY), PLAN);
    }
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
