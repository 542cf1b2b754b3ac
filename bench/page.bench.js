'use strict';
// Benchmark of the planner page on a generated 5,000-node plan, in the same headless chromium as the
// browser tests. Every measurement is taken inside the page through the page's own triggers (a stored
// plan at start-up, the Undo and Redo buttons, a twisty click, the filter's input event, ArrowDown on a
// row) and ends by forcing layout. The floor is the cheapest possible redraw: 5,000 bare div rows with
// textContent built in a fragment and swapped into the tree container. `make bench` runs it.
const { launchBrowser, PAGE_URL } = require('../tests/lib/browser.js');
const { makePlan } = require('./lib/plan.js');
const { median } = require('./lib/median.js');

const NODES = 5000;
const SEED = 7;
const RUNS = { startup: 11, redraw: 21, filterCycles: 5, moves: 200, scrollFrames: 30 };
const TARGETS = { render: 3, filter: 3, moveMs: 2 };
const STORAGE_KEY = 'nestwork.planner.doc.v1';

// Seeds storage and records the time of the first full render: DOMContentLoaded fires once every
// classic script has run, and this listener, added before the page's scripts, runs first.
function startupScript(docText) {
  return `(() => {
    ${docText ? `localStorage.setItem(${JSON.stringify(STORAGE_KEY)}, ${JSON.stringify(docText)});` : 'localStorage.clear();'}
    document.addEventListener('DOMContentLoaded', () => {
      void document.getElementById('tree').scrollHeight;
      window.__startup = performance.now();
    }, { once: true });
  })();`;
}

async function measureStartup(browser, docText) {
  const times = [];
  for (let i = 0; i < RUNS.startup; i++) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 860 } });
    await context.addInitScript(startupScript(docText));
    const page = await context.newPage();
    await page.goto(PAGE_URL);
    times.push(await page.evaluate(() => window.__startup));
    await context.close();
  }
  return { times, rows: null };
}

// In-page helpers, installed once: each returns the milliseconds of one measured action.
function installProbes() {
  const tree = document.getElementById('tree');
  const search = document.getElementById('search');
  const undo = document.getElementById('btn-undo');
  const redo = document.getElementById('btn-redo');
  const names = [...tree.querySelectorAll('.row-name')].map((span) => span.textContent);
  const layout = () => tree.scrollHeight;
  const timed = (action) => {
    const start = performance.now();
    action();
    layout();
    return performance.now() - start;
  };
  window.__bench = {
    rows: () => tree.children.length,
    floor: () => timed(() => {
      const frag = document.createDocumentFragment();
      for (const name of names) {
        const div = document.createElement('div');
        div.textContent = name;
        frag.appendChild(div);
      }
      tree.replaceChildren(frag);
    }),
    undo: () => timed(() => undo.click()),
    redo: () => timed(() => redo.click()),
    // Collapse or expand a small folder near the top: the tree alone is redrawn.
    toggle: () => timed(() => tree.querySelector('.row[aria-expanded] ~ .row[aria-expanded] .twisty').click()),
    type: (value) => timed(() => {
      search.value = value;
      search.dispatchEvent(new Event('input', { bubbles: true }));
    }),
    focusRow: (index) => tree.children[index].click(),
    arrowDown: () => timed(() => {
      document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true, cancelable: true }));
    }),
    selectedIndex: () => [...tree.children].findIndex((row) => row.getAttribute('aria-selected') === 'true'),
  };
}

async function measureEditing(browser, docText) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 860 } });
  await context.addInitScript(startupScript(docText));
  const page = await context.newPage();
  await page.goto(PAGE_URL);
  await page.evaluate(installProbes);
  const rows = await page.evaluate(() => window.__bench.rows());

  // One command so that Undo and Redo each redraw everything: move the root's first child down.
  await page.click('#tree > .row:nth-child(2)');
  await page.click('#inspector [data-act="down"]');
  const result = { rows, floor: [], undo: [], toggle: [], filter: [], filterClear: [], move: [] };
  for (let i = 0; i < RUNS.redraw; i++) {
    result.floor.push(await page.evaluate(() => window.__bench.floor()));
    await page.evaluate(() => window.__bench.undo());
    result.undo.push(await page.evaluate(() => window.__bench.redo()));
    result.undo.push(await page.evaluate(() => window.__bench.undo()));
    await page.evaluate(() => window.__bench.redo());
    // Collapse, then expand again, so that every redraw draws the same rows.
    result.toggle.push(await page.evaluate(() => window.__bench.toggle()));
    result.toggle.push(await page.evaluate(() => window.__bench.toggle()));
  }

  // Typing "comp" letter by letter and deleting it again; the last deletion draws the whole tree.
  const steps = ['c', 'co', 'com', 'comp', 'com', 'co', 'c'];
  for (let i = 0; i < RUNS.filterCycles; i++) {
    for (const value of steps) result.filter.push(await page.evaluate((v) => window.__bench.type(v), value));
    result.filterClear.push(await page.evaluate(() => window.__bench.type('')));
  }
  result.filter.push(...result.filterClear);

  // Selection moves from a row in the middle of the tree.
  await page.evaluate(() => window.__bench.focusRow(Math.floor(document.getElementById('tree').children.length / 3)));
  // Key presses come one per task with frames between them; let a frame pass before each move.
  for (let i = 0; i < RUNS.moves; i++) {
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    result.move.push(await page.evaluate(() => window.__bench.arrowDown()));
  }
  const moved = await page.evaluate(() => window.__bench.selectedIndex());

  // The rendering of the frame after one scroll step of the tree (main thread, from the start of that
  // frame to its end): containment costs the browser a visibility check per row on such frames.
  result.scrollFrame = [];
  for (let i = 0; i < RUNS.scrollFrames; i++) {
    result.scrollFrame.push(await page.evaluate(() => new Promise((resolve) => {
      requestAnimationFrame(() => requestAnimationFrame(() => {
        document.getElementById('tree').scrollTop += 90;
        requestAnimationFrame(() => {
          const start = performance.now();
          setTimeout(() => resolve(performance.now() - start), 0);
        });
      }));
    })));
  }
  await context.close();
  return { ...result, moved };
}

function format(ms) {
  return ms.toFixed(2).padStart(9);
}

async function main() {
  const docText = JSON.stringify(makePlan(NODES, SEED));
  const browser = await launchBrowser();
  try {
    const starter = await measureStartup(browser, null);
    const startup = await measureStartup(browser, docText);
    const editing = await measureEditing(browser, docText);
    const floor = median(editing.floor);
    const lines = [
      ['start-up to first full render, starter plan', median(starter.times), null, ''],
      [`start-up to first full render, ${NODES} nodes`, median(startup.times), null, ''],
      ['floor: 5,000 bare div rows swapped in', floor, 1, ''],
      ['render() (through Undo/Redo)', median(editing.undo), median(editing.undo) / floor, `≤ ${TARGETS.render}× floor`],
      ['tree redraw (twisty click)', median(editing.toggle), median(editing.toggle) / floor, ''],
      ['filter keystroke (typing and deleting "comp")', median(editing.filter), median(editing.filter) / floor, `≤ ${TARGETS.filter}× floor`],
      ['filter keystroke that clears the filter', median(editing.filterClear), median(editing.filterClear) / floor, ''],
      ['selection move (ArrowDown)', median(editing.move), null, `< ${TARGETS.moveMs} ms`],
      ['frame after a scroll step of the tree', median(editing.scrollFrame), null, ''],
    ];
    console.log(`\nPlanner page, ${editing.rows} rows drawn (medians, ms; each measurement forces layout)`);
    console.log(`${'measurement'.padEnd(48)} ${'median'.padStart(9)} ${'× floor'.padStart(8)}  target`);
    for (const [name, ms, ratio, target] of lines) {
      console.log(`${name.padEnd(48)} ${format(ms)} ${ratio == null ? ''.padStart(8) : ratio.toFixed(2).padStart(8)}  ${target}`);
    }
    const met = [
      ['render()', median(editing.undo) <= TARGETS.render * floor],
      ['filter keystroke', median(editing.filter) <= TARGETS.filter * floor],
      ['selection move', median(editing.move) < TARGETS.moveMs],
    ];
    console.log(`targets: ${met.map(([name, ok]) => `${name} ${ok ? 'met' : 'MISSED'}`).join(', ')}`);
    if (editing.moved < 0) throw new Error('the selection moves left no row selected');
  } finally {
    await browser.close();
  }
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
