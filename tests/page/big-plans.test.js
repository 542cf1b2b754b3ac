'use strict';
// Plans too big for local storage: kept on the profile through a browser restart, with the debounced
// and page-hide writes, the save-state texts and a store that refuses; big plans stored by the version
// that kept everything in local storage; saved templates of big plans; and 60 edits of a
// 100,000-entry plan, undone and redone.
const assert = require('node:assert/strict');
const TM = require('../lib/model.js').TreeModel;
const { makePlan } = require('../../bench/lib/plan.js');
const {
  STORAGE_KEY, DOC_STAMP_KEY, TEMPLATES_STAMP_KEY, defineEditorTests, text, waitForToast, reloadKeepingStorage,
  undoAll, redoAll, history, shapeOf, flushedText, importPlan, waitForSaveState: saved, VISIBILITY,
} = require('./lib/editor-session.js');
const { profileTest } = require('./lib/profile.js');

const editorTest = defineEditorTests();

// 100,000 entries are about 8.4 million characters in the stored form, 30,000 about 2.5 million: both
// more than local storage is given for one value.
const HUGE = makePlan(100000, 3);
const BIG = makePlan(30000, 5);
const shape = (docOrText) => shapeOf((typeof docOrText === 'string' ? JSON.parse(docOrText) : docOrText).root, { notes: true });
const statsOf = (doc) => {
  const s = TM.countStats(doc.root);
  return `${s.folders} folders · ${s.files} files · depth ${s.depth}`;
};

// A plan kept in IndexedDB is drawn, and the page's controls wired, once it has been read.
function loaded(page) {
  return page.waitForFunction(() => document.getElementById('stats').textContent !== '');
}

async function renameRoot(page, name) {
  await page.click('#tree .row[aria-level="1"]', { position: { x: 2, y: 4 } });
  await page.keyboard.press('F2');
  await page.keyboard.type(name);
  await page.keyboard.press('Enter');
}

// Where the page keeps things: the local storage keys it holds, and the store its stamps name.
function placement(page) {
  return page.evaluate(([docStamp, listStamp]) => {
    const store = (key) => (localStorage.getItem(key) ? JSON.parse(localStorage.getItem(key)).store : null);
    return {
      keys: Object.keys(localStorage).filter((key) => key.startsWith('nestwork.')).sort(),
      doc: store(docStamp),
      templates: store(listStamp),
    };
  }, [DOC_STAMP_KEY, TEMPLATES_STAMP_KEY]);
}

// Records the name in the first row the page ever draws.
const FIRST_DRAWN = `new MutationObserver(() => {
  const name = document.querySelector('#tree .row .row-name');
  if (name && window.__firstDrawn === undefined) window.__firstDrawn = name.textContent;
}).observe(document, { childList: true, subtree: true });`;

profileTest('a plan of 100,000 entries comes back after the browser restarts, from the profile folder alone', async (profile) => {
  const [first] = await profile.start({});
  await importPlan(first.page, HUGE);
  await first.page.click('#tree .row[aria-level="1"] .twisty');
  const stored = JSON.parse(await flushedText(first.page));
  assert.deepEqual(await placement(first.page), { keys: [DOC_STAMP_KEY], doc: 'indexeddb', templates: null });
  assert.equal(shape(stored), shape(HUGE));
  // A rename just before the window closes reaches the store through the page-hide write: the
  // debounced write is held back, as when the window closes within its 300 ms.
  await first.page.evaluate(() => {
    const real = window.setTimeout;
    window.setTimeout = (fn, ms, ...rest) => (ms === 300 ? 0 : real(fn, ms, ...rest));
  });
  await renameRoot(first.page, 'renamed-root');
  assert.equal(await text(first.page, '#save-state'), 'Saving…');
  await profile.stop();

  // The browser starts again, on a copy of the folder: everything the page keeps lives inside it.
  profile.copyTo();
  const [{ page }] = await profile.start({ init: FIRST_DRAWN });
  await loaded(page);
  assert.equal(await page.evaluate(() => window.__firstDrawn), 'renamed-root', 'no other plan was drawn first');
  const rows = await page.$$eval('#tree .row', (list) => list.map((r) => [r.dataset.id, r.getAttribute('aria-expanded')]));
  assert.deepEqual(rows, [[stored.root.id, 'false']], 'the ids and the collapsed root came back');
  assert.equal(await text(page, '#stats'), statsOf(HUGE));
  // What the page holds now is the whole plan as it was stored, ids and notes included.
  await renameRoot(page, 'again');
  stored.root.name = 'again';
  assert.equal(await flushedText(page), JSON.stringify(stored));
});

const dbWrites = (page) => page.evaluate(() => Object.fromEntries(Object.entries(window.__writes).filter(([key]) => key.startsWith('indexeddb '))));
const DOC_WRITES = 'indexeddb nestwork.planner.doc.v1';

editorTest('a big plan keeps the 300 ms debounce, the write when hidden, the save-state texts, and loses nothing when the store refuses',
  { clock: true, init: VISIBILITY }, async ({ page }) => {
    await importPlan(page, BIG);
    await page.click('#tree .row[aria-level="1"] .twisty');
    await page.clock.runFor(299);
    assert.equal(await text(page, '#save-state'), 'Saving…');
    assert.deepEqual(await dbWrites(page), {});
    await page.clock.runFor(1);
    await saved(page);
    assert.deepEqual(await dbWrites(page), { [DOC_WRITES]: 1, 'indexeddb nestwork.planner.collapsed.v1': 1 });

    // Hidden: written at once, and only what changed: the collapse map stays as it was.
    await renameRoot(page, 'hidden-at-once');
    await page.evaluate(() => { window.__visibility = 'hidden'; document.dispatchEvent(new Event('visibilitychange')); });
    await saved(page);
    assert.deepEqual(await dbWrites(page), { [DOC_WRITES]: 2, 'indexeddb nestwork.planner.collapsed.v1': 1 });
    await page.evaluate(() => { window.__visibility = 'visible'; });

    // A database that refuses the plan: the text says so, the stamp goes back to the write before (the
    // announced one never landed), the plan in memory stays, and the next good write has it.
    const stamp = () => page.evaluate((key) => localStorage.getItem(key), DOC_STAMP_KEY);
    const stampBefore = await stamp();
    await page.evaluate((key) => { window.__storageFault = { write: true, keys: [key] }; }, STORAGE_KEY);
    await page.locator('#inspector textarea').click();
    await page.keyboard.type('kept in memory');
    await page.click('#tree .row[aria-level="1"]', { position: { x: 2, y: 4 } });
    await page.clock.runFor(300);
    await saved(page, 'Not saved — storage blocked');
    assert.equal(await stamp(), stampBefore);
    await page.evaluate(() => { window.__storageFault = {}; });
    await renameRoot(page, 'written');
    await page.clock.runFor(300);
    await saved(page);
    await reloadKeepingStorage(page);
    await loaded(page);
    const plan = JSON.parse(await flushedText(page));
    assert.deepEqual([plan.root.name, plan.root.note], ['written', 'kept in memory']);
    assert.equal(await text(page, '#stats'), statsOf(BIG));
  });

// The database records that hold pieces of the stored text under `key`.
function dbRecordsOf(page, key) {
  return page.evaluate((k) => new Promise((resolve, reject) => {
    const open = indexedDB.open('nestwork');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const request = open.result.transaction('values').objectStore('values').getAllKeys();
      request.onsuccess = () => resolve(request.result.filter((id) => id[0] === k).length);
    };
  }), key);
}

editorTest('a plan that shrinks below the limit goes back to local storage and leaves nothing in the database',
  { clock: true }, async ({ page }) => {
    const small = await page.evaluate(() => JSON.stringify(window.Planner.need('state').doc));
    await importPlan(page, BIG);
    await page.clock.runFor(300);
    await saved(page);
    assert.equal((await placement(page)).doc, 'indexeddb');
    assert.ok(await dbRecordsOf(page, STORAGE_KEY) > 0);
    await page.click('#btn-undo');
    await page.clock.runFor(300);
    await saved(page);
    const where = await placement(page);
    assert.equal(where.doc, 'local');
    assert.ok(where.keys.includes(STORAGE_KEY));
    // The database's records go in a transaction of their own, after the local write.
    let left = await dbRecordsOf(page, STORAGE_KEY);
    for (let tries = 0; left > 0 && tries < 50; tries++) {
      await new Promise((resolve) => { setTimeout(resolve, 100); });
      left = await dbRecordsOf(page, STORAGE_KEY);
    }
    assert.equal(left, 0);
    await reloadKeepingStorage(page);
    await loaded(page);
    assert.equal(await flushedText(page), small);
  });

const LEGACY = makePlan(36000, 9);
editorTest('a big plan stored in local storage by the earlier version loads, and moves to IndexedDB at the next write',
  { doc: LEGACY, collapsed: [LEGACY.root.id], clock: true }, async ({ page }) => {
    assert.ok(JSON.stringify(LEGACY).length > 2.9e6);
    assert.equal(await text(page, '#stats'), statsOf(LEGACY));
    assert.deepEqual((await placement(page)).keys, ['nestwork.planner.collapsed.v1', 'nestwork.planner.doc.v1']);
    await renameRoot(page, 'moved');
    await page.clock.runFor(300);
    await saved(page);
    assert.deepEqual(await placement(page), { keys: [DOC_STAMP_KEY], doc: 'indexeddb', templates: null });
    await reloadKeepingStorage(page);
    await loaded(page);
    const rows = await page.$$eval('#tree .row', (list) => list.map((r) => [r.dataset.id, r.querySelector('.row-name').textContent]));
    assert.deepEqual(rows, [[LEGACY.root.id, 'moved']]);
  });

profileTest('a saved template of a big plan comes back after the browser restarts', async (profile) => {
  const [first] = await profile.start({});
  await importPlan(first.page, BIG);
  await first.page.click('#btn-templates');
  await first.answer('big plan');
  await first.page.click('#btn-save-template');
  await waitForToast(first.page, 'Template saved');
  assert.equal((await placement(first.page)).templates, 'indexeddb');
  await profile.stop();

  const [again] = await profile.start({});
  const { page } = again;
  await loaded(page);
  await page.click('#btn-templates');
  const stats = TM.countStats(BIG.root);
  assert.match(await text(page, '#template-list .template-row'),
    new RegExp(`^big plan${stats.folders} folders · ${stats.files} files · saved `));
  await again.answer(true);
  await page.click('#template-list .template-row .template-option');
  await waitForToast(page, 'Started from big plan');
  assert.equal(shape(await flushedText(page)), shape(BIG));
});

// A plan of 100,000 entries with a folder "zz-box" whose first entries are "zz-1" and the file
// "zz-2": the filter "zz-" then shows them alone, and every command below is an edit.
function markedPlan() {
  const doc = makePlan(100000, 11);
  let box = null;
  TM.walk(doc.root, (node) => {
    if (!box && node.type === 'folder' && node.children.length >= 3 && node.children[1].type === 'file') box = node;
  });
  box.name = 'zz-box';
  box.children[0].name = 'zz-1';
  box.children[1].name = 'zz-2';
  return doc;
}
const MARKED = markedPlan();

editorTest('60 edits of a 100,000-entry plan are undone to the plan before them and redone to the plan after them',
  { clock: true }, async ({ page }) => {
    await importPlan(page, MARKED);
    await page.fill('#search', 'zz-');
    const ids = await page.$$eval('#tree .row', (list) => Object.fromEntries(list.map((r) => [r.querySelector('.row-name').textContent, r.dataset.id])));
    const before = await flushedText(page);
    // Ten rounds of six edits through the page's own controls, in the page: a rename, a visit to the
    // notes field, Move down, Move up, and Convert twice.
    await page.evaluate(({ first, second }) => {
      const row = (id) => document.querySelector(`#tree .row[data-id="${id}"]`);
      const act = (name) => document.querySelector(`#inspector [data-act="${name}"]`).click();
      const key = (target, name) => target.dispatchEvent(new KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true }));
      for (let round = 1; round <= 10; round += 1) {
        row(first).click();
        key(row(first), 'F2');
        const box = document.querySelector('#tree .row-rename');
        box.value = `zz-1-${round}`;
        key(box, 'Enter');
        const notes = document.querySelector('#inspector textarea');
        notes.focus();
        notes.value += ` note ${round}`;
        notes.dispatchEvent(new Event('input', { bubbles: true }));
        notes.blur();
        act('down');
        act('up');
        row(second).click();
        act('toggle-type');
        act('toggle-type');
      }
    }, { first: ids['zz-1'], second: ids['zz-2'] });
    const after = await flushedText(page);
    const boxOf = (planText) => {
      let found = null;
      TM.walk(JSON.parse(planText).root, (node) => { if (node.name === 'zz-box') found = node; });
      return found.children.slice(0, 2).map((node) => [node.id, node.name, node.type, node.note]);
    };
    const [one, two] = boxOf(before);
    const notes = Array.from({ length: 10 }, (_, i) => ` note ${i + 1}`).join('');
    assert.deepEqual(boxOf(after), [[one[0], 'zz-1-10', one[2], notes], two]);

    // 61 steps were taken (the import, then 60 edits): the 60 latest are kept and undone.
    assert.equal(await undoAll(page), 60);
    assert.equal(await flushedText(page), before);
    assert.equal(await redoAll(page), 60);
    assert.equal(await flushedText(page), after);
    assert.deepEqual(await history(page), { undo: true, redo: false });
  });
