'use strict';
// Benchmark of the planner page's storage for big plans, in the same headless chromium as the browser
// tests, on a profile folder as the launcher gives the page. For generated plans of 10,000, 30,000 and
// 100,000 entries (the last two go to IndexedDB), measured inside the page:
//   save: the page-hide write of a changed plan, the main thread's part (serialising the plan and
//   handing the pieces to the database) and the time until the save-state text says "Saved";
//   start-up: navigation start to the first drawn row of the stored plan (its root collapsed, so that
//   drawing costs nearly nothing).
// The floors are JSON.stringify and JSON.parse of the stored form in the same page: a save cannot
// avoid the one, a start-up the other. `make bench` runs it.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { launchProfile, PAGE_URL } = require('../tests/lib/browser.js');
const { makePlan } = require('./lib/plan.js');
const { median } = require('./lib/median.js');

const SIZES = [10000, 30000, 100000];
const SEED = 3;
const RUNS = 7;
const TARGETS = { saveBlocking: 1.5, saveDone: 3, startup: 3 };

// The time of the first drawn row, from navigation start.
const FIRST_ROW = `new MutationObserver((records, observer) => {
  if (!document.querySelector('#tree .row')) return;
  window.__firstRow = performance.now();
  observer.disconnect();
}).observe(document, { childList: true, subtree: true });`;

async function openPage(context) {
  const page = await context.newPage();
  await page.addInitScript(FIRST_ROW);
  await page.goto(PAGE_URL);
  await page.waitForFunction(() => window.__firstRow !== undefined && document.getElementById('stats').textContent);
  return page;
}

function waitSaved(page) {
  return page.waitForFunction(() => document.getElementById('save-state').textContent === 'Saved');
}

// Stores the plan through the import dialog, with its root collapsed.
async function storePlan(page, planText) {
  await page.click('#btn-import');
  await page.evaluate((text) => {
    document.getElementById('import-input').value = text;
    document.getElementById('btn-apply-import').click();
    document.querySelector('#tree .row .twisty').click();
  }, planText);
  await waitSaved(page);
}

// One save: the root renamed through its rename box, then the page-hide write, timed.
function timeSave(page, name) {
  return page.evaluate((rootName) => new Promise((resolve) => {
    const row = document.querySelector('#tree .row');
    row.dispatchEvent(new KeyboardEvent('keydown', { key: 'F2', bubbles: true }));
    const box = document.querySelector('#tree .row-rename');
    box.value = rootName;
    box.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    const state = document.getElementById('save-state');
    const start = performance.now();
    window.dispatchEvent(new Event('pagehide'));
    const blocking = performance.now() - start;
    if (state.textContent === 'Saved') resolve({ blocking, done: blocking });
    new MutationObserver((records, observer) => {
      if (state.textContent !== 'Saved') return;
      observer.disconnect();
      resolve({ blocking, done: performance.now() - start });
    }).observe(state, { childList: true, characterData: true, subtree: true });
  }), name);
}

function timeFloors(page, planText) {
  return page.evaluate((text) => {
    const start = performance.now();
    const doc = JSON.parse(text);
    const parsed = performance.now();
    JSON.stringify(doc);
    return { parse: parsed - start, stringify: performance.now() - parsed };
  }, planText);
}

async function measure(size) {
  const planText = JSON.stringify(makePlan(size, SEED));
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'nestwork-bench-'));
  const context = await launchProfile(dir);
  const result = { size, chars: planText.length, blocking: [], done: [], startup: [], parse: [], stringify: [] };
  try {
    let page = await openPage(context);
    await storePlan(page, planText);
    result.store = await page.evaluate(() => JSON.parse(localStorage.getItem('nestwork.planner.doc-stamp.v1')).store);
    for (let i = 0; i < RUNS; i++) {
      const { blocking, done } = await timeSave(page, `project-${i}`);
      result.blocking.push(blocking);
      result.done.push(done);
      const floors = await timeFloors(page, planText);
      result.parse.push(floors.parse);
      result.stringify.push(floors.stringify);
    }
    await page.close();
    for (let i = 0; i < RUNS; i++) {
      page = await openPage(context);
      const shown = await page.$eval('#tree .row .row-name', (name) => name.textContent);
      if (shown !== `project-${RUNS - 1}`) throw new Error(`start-up showed "${shown}", not the stored plan`);
      result.startup.push(await page.evaluate(() => window.__firstRow));
      await page.close();
    }
  } finally {
    await context.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
  return result;
}

function cell(value, width) {
  return (typeof value === 'number' ? value.toFixed(1) : String(value)).padStart(width);
}

async function main() {
  const results = [];
  for (const size of SIZES) results.push(await measure(size));
  console.log('\nStorage of big plans (medians of 7, ms; floors: JSON.stringify and JSON.parse of the stored form)');
  const head = ['entries', 'chars', 'store', 'stringify', 'save, blocking', '×', 'save, until Saved', '×', 'parse', 'start-up', '×'];
  const widths = [8, 10, 10, 10, 15, 6, 18, 6, 8, 9, 6];
  console.log(head.map((h, i) => h.padStart(widths[i])).join(' '));
  const checks = [];
  for (const r of results) {
    const m = Object.fromEntries(['blocking', 'done', 'startup', 'parse', 'stringify'].map((k) => [k, median(r[k])]));
    const ratios = { blocking: m.blocking / m.stringify, done: m.done / m.stringify, startup: m.startup / m.parse };
    console.log([r.size, r.chars, r.store, m.stringify, m.blocking, ratios.blocking, m.done, ratios.done, m.parse, m.startup,
      ratios.startup].map((v, i) => cell(v, widths[i])).join(' '));
    if (r.size === SIZES[SIZES.length - 1]) {
      checks.push([`save at ${r.size}: main thread within ${TARGETS.saveBlocking}× of JSON.stringify`, ratios.blocking <= TARGETS.saveBlocking, ratios.blocking]);
      checks.push([`save at ${r.size}: written within ${TARGETS.saveDone}× of JSON.stringify`, ratios.done <= TARGETS.saveDone, ratios.done]);
      checks.push([`start-up at ${r.size}: first row within ${TARGETS.startup}× of JSON.parse`, ratios.startup <= TARGETS.startup, ratios.startup]);
    }
  }
  console.log('\nTargets:');
  for (const [name, ok, ratio] of checks) console.log(`  ${name.padEnd(58)} ${ratio.toFixed(2)}×  ${ok ? 'met' : 'MISSED'}`);
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
