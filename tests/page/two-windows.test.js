'use strict';
// Two windows on one browser profile, as the launcher opens a new one at every start: each takes what
// the other saved, as a history step, and neither writes over a plan the other saved after it last
// read or wrote it; the saved-template list keeps the templates of both; entries copied in one paste
// into the other.
const assert = require('node:assert/strict');
const { describe } = require('node:test');
const {
  STORAGE_KEY, TEMPLATES_KEY, DOC_STAMP_KEY, TEMPLATES_STAMP_KEY, planDoc, readNames, storedValue, outlineOf, waitForToast, toasts, importPlan,
  waitForSaveState: saved, pageHide,
} = require('./lib/editor-session.js');
const { profileTest } = require('./lib/profile.js');
const { makePlan } = require('../../bench/lib/plan.js');

const PLAN = planDoc('web/\n  src/\n    main.ts\n  README.md');
const UPDATED = 'Updated from another window';
// A window that hears nothing from the others: storage events stop before the page's own listener.
const DEAF = `window.addEventListener('storage', (event) => event.stopImmediatePropagation(), true);`;

// Adds a file beside the selected row (or into the selected folder) and names it.
async function addFile(page, name) {
  await page.keyboard.press('Control+n');
  await page.keyboard.type(name);
  await page.keyboard.press('Enter');
}

// Both windows open on the stored plan, with the root row focused; with `clock`, time stands still in
// both until the test moves it.
async function openTwo(profile, { clock = false, b = {} } = {}) {
  const windows = await profile.start({ doc: PLAN, clock }, { ...b, clock });
  for (const { page } of windows) await page.click('#tree .row[aria-level="1"]');
  return windows;
}

// Waits until `to` can read the stamp `from` wrote last: local storage reaches another window's process
// a moment later, and a window that hears no events acts on what it can read.
async function reached(from, to, key) {
  const stamp = await from.page.evaluate((k) => localStorage.getItem(k), key);
  await to.page.waitForFunction(([k, v]) => localStorage.getItem(k) === v, [key, stamp]);
}

describe('two windows on one profile', () => {
  profileTest('editing in turn: each window takes the other\'s save, and both additions outlive the browser', async (profile) => {
    const [a, b] = await openTwo(profile);
    await addFile(a.page, 'from-A');
    await saved(a.page);
    await waitForToast(b.page, UPDATED);
    assert.deepEqual(await readNames(b.page), ['web', 'src', 'main.ts', 'README.md', 'from-A']);
    // The root stays selected, since it is still in the plan.
    assert.equal(await b.page.getAttribute('#tree .row[aria-level="1"]', 'aria-selected'), 'true');

    await addFile(b.page, 'from-B.md');
    await saved(b.page);
    await waitForToast(a.page, UPDATED);
    assert.deepEqual(await readNames(a.page), ['web', 'src', 'main.ts', 'README.md', 'from-A', 'from-B.md']);

    await profile.stop();
    const [again] = await profile.start({});
    assert.deepEqual(await readNames(again.page), ['web', 'src', 'main.ts', 'README.md', 'from-A', 'from-B.md']);
  });

  profileTest('editing at the same moment: the change not yet written stays one undo step away', async (profile) => {
    const [a, b] = await openTwo(profile, { clock: true });
    await addFile(a.page, 'from-A');
    await addFile(b.page, 'from-B.md');
    assert.equal(await b.page.textContent('#save-state'), 'Saving…');

    // A is hidden first: its write reaches B, whose own change has not been written.
    await pageHide(a.page);
    await waitForToast(b.page, UPDATED);
    assert.deepEqual(await readNames(b.page), ['web', 'src', 'main.ts', 'README.md', 'from-A']);
    await profile.context.clock.runFor(300);
    assert.deepEqual(outlineOf((await storedValue(b.page, STORAGE_KEY)).root).slice(-1), ['  from-A']);

    // Undo in B brings back B's own plan, which is then saved and reaches A the same way.
    await b.page.click('#btn-undo');
    assert.deepEqual(await readNames(b.page), ['web', 'src', 'main.ts', 'README.md', 'from-B.md']);
    await profile.context.clock.runFor(300);
    await waitForToast(a.page, UPDATED);
    assert.deepEqual(await readNames(a.page), ['web', 'src', 'main.ts', 'README.md', 'from-B.md']);
    await a.page.click('#btn-undo');
    assert.deepEqual(await readNames(a.page), ['web', 'src', 'main.ts', 'README.md', 'from-A']);
  });

  profileTest('a window that missed the other\'s save finds it when it is about to write, and takes it instead', async (profile) => {
    const [a, b] = await openTwo(profile, { clock: true, b: { init: DEAF } });
    await addFile(a.page, 'from-A');
    await pageHide(a.page);
    await reached(a, b, DOC_STAMP_KEY);
    await addFile(b.page, 'from-B.md');
    assert.deepEqual(await toasts(b.page), []);
    await profile.context.clock.runFor(300);
    assert.equal(await b.page.textContent('#save-state'), 'Saved');
    assert.deepEqual(await toasts(b.page), [UPDATED]);
    assert.deepEqual(await readNames(b.page), ['web', 'src', 'main.ts', 'README.md', 'from-A']);
    assert.deepEqual(outlineOf((await storedValue(a.page, STORAGE_KEY)).root).slice(-1), ['  from-A']);
    await b.page.click('#btn-undo');
    assert.deepEqual(await readNames(b.page), ['web', 'src', 'main.ts', 'README.md', 'from-B.md']);
  });

  profileTest('a rename box open when the other window saves commits its name into the plan kept for undo', async (profile) => {
    const [a, b] = await openTwo(profile, { clock: true });
    await b.page.keyboard.press('F2');
    await b.page.keyboard.type('renamed-in-B');
    await addFile(a.page, 'from-A');
    await pageHide(a.page);
    await waitForToast(b.page, UPDATED);
    assert.deepEqual(await readNames(b.page), ['web', 'src', 'main.ts', 'README.md', 'from-A']);
    assert.equal(await b.page.locator('#tree .row-rename').count(), 0);
    // The tree still takes keys: the rename box is closed for good.
    await b.page.keyboard.press('ArrowDown');
    assert.equal(await b.page.getAttribute('#tree .row[aria-level="2"]', 'aria-selected'), 'true');
    await b.page.click('#btn-undo');
    assert.deepEqual(await readNames(b.page), ['renamed-in-B', 'src', 'main.ts', 'README.md']);
  });

  profileTest('a plan too big for local storage reaches the other window too', async (profile) => {
    const [a, b] = await openTwo(profile);
    const big = makePlan(30000, 5);
    await importPlan(a.page, big);
    await saved(a.page);
    assert.equal(JSON.parse(await a.page.evaluate((k) => localStorage.getItem(k), DOC_STAMP_KEY)).store, 'indexeddb');
    await waitForToast(b.page, UPDATED);
    assert.equal(await b.page.textContent('#tree .row .row-name'), 'project');
    assert.equal(await b.page.textContent('#stats'), await a.page.textContent('#stats'));
    await b.page.click('#btn-undo');
    assert.deepEqual(await readNames(b.page), ['web', 'src', 'main.ts', 'README.md']);
  });

  profileTest('saved templates: neither window drops a template the other saved or keeps one it removed', async (profile) => {
    const [a, b] = await openTwo(profile, { clock: true, b: { init: DEAF } });
    const listed = (page) => page.$$eval('#template-list .template-row strong', (nodes) => nodes.map((n) => n.textContent));
    const stored = async (page) => (await storedValue(page, TEMPLATES_KEY)).map((t) => t.name);
    await a.page.click('#btn-templates');
    await a.answer('from A');
    await a.page.click('#btn-save-template');
    assert.equal(await a.page.textContent('#toast'), 'Template saved');

    // B heard nothing of it, yet its save keeps it, and so does the list it shows.
    await reached(a, b, TEMPLATES_STAMP_KEY);
    await b.page.click('#btn-templates');
    await b.answer('from B');
    await b.page.click('#btn-save-template');
    assert.deepEqual(await stored(b.page), ['from B', 'from A']);
    assert.deepEqual(await listed(b.page), ['from B', 'from A']);

    // A, opened again, lists both.
    await reached(b, a, TEMPLATES_STAMP_KEY);
    await a.page.keyboard.press('Escape');
    await a.page.click('#btn-templates');
    assert.deepEqual(await listed(a.page), ['from B', 'from A']);

    // B removes its own; A's next save does not bring it back.
    await b.answer(true);
    await b.page.click('#template-list button[aria-label="Remove template from B"]');
    assert.deepEqual(await stored(b.page), ['from A']);
    await reached(b, a, TEMPLATES_STAMP_KEY);
    await a.answer('later');
    await a.page.click('#btn-save-template');
    assert.deepEqual(await stored(a.page), ['later', 'from A']);
    assert.deepEqual(await listed(a.page), ['later', 'from A']);
  });

  profileTest('entries copied in one window paste into the other with their notes, under fresh ids', async (profile) => {
    const noted = planDoc('web/\n  src/ # the code\n    main.ts\n  README.md # start here');
    const [a, b] = await profile.start({ doc: noted }, { doc: PLAN });
    await a.page.click('#tree .row[data-id="web/src"]');
    await a.page.click('#tree .row[data-id="web/README.md"]', { modifiers: ['Control'] });
    await a.page.keyboard.press('Control+c');
    await b.page.click('#tree .row[data-id="web/src"]');
    await b.page.keyboard.press('Control+v');
    await waitForToast(b.page, 'Pasted 2 entries');
    await saved(b.page);
    const doc = await storedValue(b.page, STORAGE_KEY);
    const src = doc.root.children[0];
    assert.deepEqual(src.children.map((n) => [n.name, n.note]), [['main.ts', ''], ['src', 'the code'], ['README.md', 'start here']]);
    assert.deepEqual(src.children[1].children.map((n) => n.name), ['main.ts']);
    assert.ok(![src.children[1].id, src.children[2].id].includes('web/src'), 'fresh ids');
  });
});
