'use strict';
// Benchmark of the plan to disk and back, in the same headless chromium as the browser tests, through
// the test folder picker whose handles are real folders (tests/page/lib/folder-picker.js): creating a
// generated plan of 1,000 and 10,000 entries in an empty folder, and importing a folder of as many
// entries. Per entry the time should stay the same from 1,000 to 10,000 (the work is linear), and the
// progress line should change at least every 250 ms while a run lasts (for an import: while it
// reads, until the new plan goes to the editor, which draws it as it draws any plan). Also the
// Windows name check, which runs on every full redraw, at 100,000 entries against countStats, which
// runs there too.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { launchBrowser, PAGE_URL } = require('../tests/lib/browser.js');
const { PICKER_SCRIPT, folderPicker } = require('../tests/page/lib/folder-picker.js');
const TM = require('../tests/lib/model.js').TreeModel;
const { makePlan } = require('./lib/plan.js');
const { median } = require('./lib/median.js');

const SIZES = [1000, 10000];
const RUNS = 5;
const SEED = 11;
const TARGETS = { perEntryRatio: 1.5, gapMs: 250, checkRatio: 3 };
const STORAGE_KEY = 'nestwork.planner.doc.v1';

// Times in the page: when the watched element's text changes, and the moment the run starts.
const WATCH = `window.__watch = (id) => {
  const times = [];
  new MutationObserver(() => times.push([performance.now(), document.getElementById(id).textContent]))
    .observe(document.getElementById(id), { childList: true, characterData: true, subtree: true });
  window.__times = times;
};`;

async function openPage(browser, docText, picker) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 860 } });
  await context.addInitScript(`localStorage.setItem(${JSON.stringify(STORAGE_KEY)}, ${JSON.stringify(docText)});`);
  await context.addInitScript(PICKER_SCRIPT);
  await context.addInitScript(WATCH);
  const page = await context.newPage();
  await picker.attach(page);
  await page.goto(PAGE_URL);
  return { context, page };
}

// From the start to the last change of the text, and the longest time without a change in between.
function readRun(times, start) {
  let gap = 0;
  let last = start;
  for (const [at] of times) {
    gap = Math.max(gap, at - last);
    last = at;
  }
  return { ms: last - start, gap };
}

async function measureCreate(browser, count) {
  const docText = JSON.stringify(makePlan(count, SEED));
  const box = fs.mkdtempSync(path.join(os.tmpdir(), 'nestwork-bench-create-'));
  const picker = folderPicker({ picks: [box] });
  const { context, page } = await openPage(browser, docText, picker);
  try {
    await page.click('#btn-export');
    await page.click('#btn-create-folders');
    await page.waitForFunction(() => /^Makes/.test(document.getElementById('create-summary').textContent));
    const start = await page.evaluate(() => {
      window.__watch('create-summary');
      const at = performance.now();
      document.getElementById('btn-create-confirm').click();
      return at;
    });
    await page.waitForFunction(() => /^Created/.test(document.getElementById('create-summary').textContent), null, { timeout: 600000 });
    const summary = await page.textContent('#create-summary');
    const made = summary.match(/(\d+) folders? and (\d+) files?/).slice(1).map(Number);
    if (made[0] + made[1] !== count) throw new Error(`created ${summary}, not ${count} entries`);
    return readRun(await page.evaluate(() => window.__times), start);
  } finally {
    await context.close();
    fs.rmSync(box, { recursive: true, force: true });
  }
}

function writePlan(node, dir) {
  const full = path.join(dir, node.name);
  if (node.type === 'folder') {
    fs.mkdirSync(full);
    for (const child of node.children) writePlan(child, full);
  } else {
    fs.closeSync(fs.openSync(full, 'w'));
  }
}

async function measureImport(browser, count) {
  const box = fs.mkdtempSync(path.join(os.tmpdir(), 'nestwork-bench-import-'));
  const plan = makePlan(count + 1, SEED);
  writePlan(plan.root, box);
  const picker = folderPicker({ picks: [path.join(box, plan.root.name)] });
  const { context, page } = await openPage(browser, JSON.stringify(TM.starterDoc()), picker);
  try {
    await page.click('#btn-import');
    // Reading ends when the new plan goes to the editor (replaceDoc); the toast follows its drawing.
    const start = await page.evaluate(() => {
      window.__watch('import-progress');
      window.__read = null;
      window.__done = null;
      const commands = window.Planner.need('commands');
      const replaceDoc = commands.replaceDoc;
      commands.replaceDoc = (...args) => {
        window.__read = performance.now();
        return replaceDoc(...args);
      };
      new MutationObserver(() => { if (!window.__done) window.__done = performance.now(); })
        .observe(document.getElementById('toast'), { childList: true });
      const at = performance.now();
      document.getElementById('btn-import-folder').click();
      return at;
    });
    await page.waitForFunction(() => window.__done, null, { timeout: 600000 });
    const stats = await page.textContent('#stats');
    const imported = stats.match(/(\d+) folders? · (\d+) files?/).slice(1).map(Number);
    if (imported[0] + imported[1] !== count + 1) throw new Error(`imported ${stats}, not ${count} entries`);
    const { times, read, done } = await page.evaluate(() => ({ times: window.__times, read: window.__read, done: window.__done }));
    const reading = times.filter(([at]) => at <= read);
    const run = readRun(reading, start);
    return { ms: done - start, gap: Math.max(run.gap, read - (reading.length ? reading[reading.length - 1][0] : start)) };
  } finally {
    await context.close();
    fs.rmSync(box, { recursive: true, force: true });
  }
}

function measureCheck() {
  const root = makePlan(100000, SEED).root;
  const timed = (fn) => {
    const times = [];
    for (let i = 0; i < 15; i++) {
      const start = process.hrtime.bigint();
      fn(root);
      times.push(Number(process.hrtime.bigint() - start) / 1e6);
    }
    return median(times);
  };
  return { check: timed(TM.findWindowsNameProblems), count: timed(TM.countStats) };
}

async function main() {
  const browser = await launchBrowser();
  const rows = [];
  try {
    for (const [label, measure] of [['create on disk', measureCreate], ['import a folder', measureImport]]) {
      const bySize = {};
      for (const size of SIZES) {
        const runs = [];
        for (let i = 0; i < RUNS; i++) runs.push(await measure(browser, size));
        bySize[size] = { ms: median(runs.map((r) => r.ms)), gap: median(runs.map((r) => r.gap)), worst: Math.max(...runs.map((r) => r.gap)) };
      }
      rows.push({ label, bySize });
    }
  } finally {
    await browser.close();
  }
  const check = measureCheck();

  console.log(`\nPlan to disk and back through the test folder picker (medians of ${RUNS} runs; the longest time`);
  console.log('without a change of the progress line in a run: the median of the runs, and the worst of all)');
  console.log(`${'operation'.padEnd(18)} ${'1k ms'.padStart(9)} ${'10k ms'.padStart(9)} ${'1k µs/entry'.padStart(12)} `
    + `${'10k µs/entry'.padStart(13)} ${'10k/1k'.padStart(7)} ${'gap ms'.padStart(7)} ${'worst'.padStart(6)}`);
  const met = [];
  for (const { label, bySize } of rows) {
    const [small, large] = SIZES.map((size) => bySize[size]);
    const per = SIZES.map((size) => (bySize[size].ms * 1000) / size);
    const ratio = per[1] / per[0];
    const gap = Math.max(small.gap, large.gap);
    const worst = Math.max(small.worst, large.worst);
    console.log(`${label.padEnd(18)} ${small.ms.toFixed(0).padStart(9)} ${large.ms.toFixed(0).padStart(9)} ${per[0].toFixed(0).padStart(12)} `
      + `${per[1].toFixed(0).padStart(13)} ${ratio.toFixed(2).padStart(7)} ${gap.toFixed(0).padStart(7)} ${worst.toFixed(0).padStart(6)}`);
    met.push([`${label}: time per entry 10k/1k ≤ ${TARGETS.perEntryRatio}`, ratio.toFixed(2), ratio <= TARGETS.perEntryRatio]);
    met.push([`${label}: progress at least every ${TARGETS.gapMs} ms`, `${gap.toFixed(0)} ms`, gap <= TARGETS.gapMs]);
  }
  console.log(`\nWindows name check at 100k entries: ${check.check.toFixed(1)} ms; countStats ${check.count.toFixed(1)} ms`);
  const checkRatio = check.check / check.count;
  met.push([`name check within ${TARGETS.checkRatio}× countStats`, `${checkRatio.toFixed(2)}×`, checkRatio <= TARGETS.checkRatio]);
  console.log('\nTargets:');
  for (const [name, value, ok] of met) console.log(`  ${name.padEnd(52)} ${value.padStart(9)}  ${ok ? 'met' : 'MISSED'}`);
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
