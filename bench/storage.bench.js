'use strict';
// Benchmark of the planner page's storage for big plans, in the same headless chromium as the browser
// tests, on a profile folder as the launcher gives the page. For generated plans of 10,000, 30,000 and
// 100,000 entries (the last two go to IndexedDB), measured inside the page:
//   save: a changed plan's write, the debounced one (a text kept whole) and the page-hide one (a text
//   in pieces): its main-thread part, and the time until the save-state text says "Saved";
//   start-up: navigation start to the first drawn row of the stored plan (its root collapsed, so that
//   drawing costs nearly nothing), each run beside a start-up on the same profile that finds no plan.
// The floors, in the same page: JSON.stringify of the stored form (a save cannot avoid it); the
// browser's own quickest way to keep that text, JSON.stringify and one IndexedDB put of it; and its
// quickest way back to a plan, one IndexedDB get, JSON.parse and the model's reading of a stored plan
// (normalizeDoc keeping the ids, which every start-up must do). `make bench` runs it.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { launchProfile, PAGE_URL } = require('../tests/lib/browser.js');
const { makePlan } = require('./lib/plan.js');
const { median } = require('./lib/median.js');

const SIZES = [10000, 30000, 100000];
const SEED = 3;
const RUNS = 7;
const TARGETS = { saveBlocking: 2, saveDone: 1.5, startup: 1.5 };

// The time of the first drawn row, from navigation start.
const FIRST_ROW = `new MutationObserver((records, observer) => {
  if (!document.querySelector('#tree .row')) return;
  window.__firstRow = performance.now();
  observer.disconnect();
}).observe(document, { childList: true, subtree: true });`;

// The same start-up on the same profile, by a page that finds no stored plan (and stores nothing).
const NO_PLAN = `(() => {
  const { getItem, setItem } = Storage.prototype;
  Storage.prototype.getItem = function (key) { return key.startsWith('nestwork.') ? null : getItem.call(this, key); };
  Storage.prototype.setItem = function (key, value) {
    if (!key.startsWith('nestwork.')) setItem.call(this, key, value);
  };
})();`;

async function openPage(context, init = []) {
  const page = await context.newPage();
  for (const script of [FIRST_ROW, ...init]) await page.addInitScript(script);
  await page.goto(PAGE_URL);
  await page.waitForFunction(() => window.__firstRow !== undefined && document.getElementById('stats').textContent);
  return page;
}

// Stores the plan through the import dialog, with its root collapsed.
async function storePlan(page, planText) {
  await page.click('#btn-import');
  await page.evaluate((text) => {
    document.getElementById('import-input').value = text;
    document.getElementById('btn-apply-import').click();
    document.querySelector('#tree .row .twisty').click();
  }, planText);
  await page.waitForFunction(() => document.getElementById('save-state').textContent === 'Saved');
}

// One save: the root renamed through its rename box, then the write, timed: the debounced write's own
// call or, with `hiding`, the page-hide write.
function timeSave(page, name, hiding) {
  return page.evaluate(([rootName, hide]) => new Promise((resolve) => {
    const row = document.querySelector('#tree .row');
    row.dispatchEvent(new KeyboardEvent('keydown', { key: 'F2', bubbles: true }));
    const box = document.querySelector('#tree .row-rename');
    box.value = rootName;
    box.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    const state = document.getElementById('save-state');
    const start = performance.now();
    if (hide) window.dispatchEvent(new Event('pagehide'));
    else window.Planner.need('storage').flushSave();
    const blocking = performance.now() - start;
    if (state.textContent === 'Saved') resolve({ blocking, done: blocking });
    new MutationObserver((records, observer) => {
      if (state.textContent !== 'Saved') return;
      observer.disconnect();
      resolve({ blocking, done: performance.now() - start });
    }).observe(state, { childList: true, characterData: true, subtree: true });
  }), [name, hiding]);
}

// The floors: JSON.stringify of the plan; that and one put of the whole text into a database of its
// own, until committed; one get of it, JSON.parse and normalizeDoc.
function timeFloors(page, planText) {
  return page.evaluate((text) => new Promise((resolve, reject) => {
    const doc = JSON.parse(text);
    const open = indexedDB.open('bench-floor', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('texts');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const start = performance.now();
      const written = JSON.stringify(doc);
      const stringify = performance.now() - start;
      const tx = db.transaction('texts', 'readwrite');
      tx.objectStore('texts').put(written, 'plan');
      tx.commit();
      tx.oncomplete = () => {
        const put = performance.now() - start;
        const readStart = performance.now();
        const read = db.transaction('texts').objectStore('texts').get('plan');
        read.onsuccess = () => {
          window.TreeModel.normalizeDoc(JSON.parse(read.result), true);
          db.close();
          resolve({ stringify, put, get: performance.now() - readStart });
        };
      };
    };
  }), planText);
}

// Start-ups with the stored plan, each beside one that finds none: both lists of times.
async function timeStartups(context, expected) {
  const times = { plan: [], none: [] };
  for (let i = 0; i < RUNS; i++) {
    for (const [kind, init, name] of [['none', [NO_PLAN], 'my-project'], ['plan', [], expected]]) {
      const page = await openPage(context, init);
      const shown = await page.$eval('#tree .row .row-name', (node) => node.textContent);
      if (shown !== name) throw new Error(`start-up showed "${shown}", not "${name}"`);
      times[kind].push(await page.evaluate(() => window.__firstRow));
      await page.close();
    }
  }
  return times;
}

async function measure(size) {
  const planText = JSON.stringify(makePlan(size, SEED));
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'nestwork-bench-'));
  const context = await launchProfile(dir);
  const lists = ['blocking', 'done', 'hideBlocking', 'hideDone', 'stringify', 'put', 'get'];
  const result = { size, chars: planText.length, ...Object.fromEntries(lists.map((key) => [key, []])) };
  try {
    let page = await openPage(context);
    await storePlan(page, planText);
    result.store = await page.evaluate(() => JSON.parse(localStorage.getItem('nestwork.planner.doc-stamp.v1')).store);
    for (let i = 0; i < RUNS; i++) {
      const hidden = await timeSave(page, `hidden-${i}`, true);
      result.hideBlocking.push(hidden.blocking);
      result.hideDone.push(hidden.done);
      const { blocking, done } = await timeSave(page, `project-${i}`, false);
      result.blocking.push(blocking);
      result.done.push(done);
      const floors = await timeFloors(page, planText);
      for (const key of ['stringify', 'put', 'get']) result[key].push(floors[key]);
    }
    await page.close();
    ({ plan: result.startup, none: result.none } = await timeStartups(context, `project-${RUNS - 1}`));
    // Once more after a page-hide write, which leaves the text in pieces for the next start-up.
    page = await openPage(context);
    await timeSave(page, 'hidden', true);
    await page.close();
    ({ plan: result.hideStartup, none: result.hideNone } = await timeStartups(context, 'hidden'));
  } finally {
    await context.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
  return result;
}

function cell(value, width) {
  const text = typeof value === 'number' && !Number.isInteger(value) ? value.toFixed(1) : String(value);
  return text.padStart(width);
}

async function main() {
  const results = [];
  for (const size of SIZES) results.push(await measure(size));
  console.log('\nStorage of big plans (medians of 7, ms)\n');
  const head = ['entries', 'chars', 'write', 'stringify', 'put', 'read', 'blocking', '×', 'until Saved', '×',
    'start-up', 'added', '×'];
  const widths = [7, 8, 20, 9, 6, 6, 8, 5, 11, 5, 8, 6, 5];
  const row = (values) => console.log(values.map((v, i) => cell(v, widths[i])).join(' '));
  row(head);
  const checks = [];
  for (const r of results) {
    const m = Object.fromEntries(Object.keys(r).filter((key) => Array.isArray(r[key])).map((key) => [key, median(r[key])]));
    const local = r.store === 'local';
    const kinds = [
      [local ? 'local storage' : 'debounced, whole', m.blocking, m.done, m.startup, m.none],
      [local ? 'local, page hide' : 'page hide, pieces', m.hideBlocking, m.hideDone, m.hideStartup, m.hideNone],
    ];
    kinds.forEach(([kind, blocking, done, startup, none], i) => {
      const ratios = { blocking: blocking / m.stringify, done: done / m.put, startup: (startup - none) / m.get };
      const first = i === 0 ? [r.size, r.chars, kind, m.stringify, m.put, m.get] : ['', '', kind, '', '', ''];
      row([...first, blocking, ratios.blocking, done, ratios.done, startup, startup - none, ratios.startup]);
      if (r.size === SIZES[SIZES.length - 1] && i === 0) {
        checks.push([`save, main thread, within ${TARGETS.saveBlocking}× of JSON.stringify`, ratios.blocking <= TARGETS.saveBlocking, ratios.blocking]);
        checks.push([`save, until Saved, within ${TARGETS.saveDone}× of stringify + one put`, ratios.done <= TARGETS.saveDone, ratios.done]);
        checks.push([`start-up, added by the plan, within ${TARGETS.startup}× of get, parse, normalizeDoc`, ratios.startup <= TARGETS.startup, ratios.startup]);
      }
    });
  }
  console.log(`
Columns: put = JSON.stringify and one IndexedDB put of the whole text, until committed; read = one
IndexedDB get of it, JSON.parse and normalizeDoc (both in a database of their own); blocking = the
save's main-thread part, × JSON.stringify; until Saved: × put; start-up: navigation start to the first
drawn row; added = start-up minus that of a page on the same profile that finds no plan, × read.`);
  console.log(`\nTargets at ${SIZES[SIZES.length - 1]} entries (debounced writes):`);
  for (const [name, ok, ratio] of checks) console.log(`  ${name.padEnd(68)} ${ratio.toFixed(2)}×  ${ok ? 'met' : 'MISSED'}`);
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
