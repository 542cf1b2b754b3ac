'use strict';
// Benchmark of the planner page on generated plans of 100, 10,000 and 100,000 entries (20,000 for the
// rename figure, 250,000 for the filter and the export), in the same headless chromium as the browser
// tests. Every edit runs through the page's own triggers (buttons, keys on the focused row, the rename
// box, a real mouse drag) and each measurement ends by forcing layout. The floor is JSON.parse of the
// plan's JSON text in the same page. Start-up and memory are measured for the page of
// bench/earlier-commit.txt too, beside today's, in the same run. Memory is a user's page: the plan stored
// by the page itself on a profile folder and read back by a page opened afresh, against the parsed plan
// alone in a blank page. Ratios are taken within one run; `make bench` runs it.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { launchBrowser, launchProfile, PAGE_URL } = require('../tests/lib/browser.js');
const { makePlan } = require('./lib/plan.js');
const { median } = require('./lib/median.js');
const { earlierPage } = require('./lib/earlier-page.js');

const SIZES = [100, 10000, 100000];
const BIG = 100000;
const HUGE = 250000;
// Rows selected together for the figures of several entries.
const BLOCK = 10000;
const RENAME_SIZE = 20000;
const SEED = 7;
const VIEWPORT = { width: 1280, height: 860 };
const STORAGE_KEY = 'nestwork.planner.doc.v1';
const RUNS = { startup: 7, floor: 7, edits: 9, filterCycles: 3, moveRounds: 5, moves: 40, scrolls: 30, history: 41, blocks: 7, exports: 3 };
const TARGETS = {
  startup: 3, checks: 150, edit: 1, filter: 2, sameAsSmall: 1.5, rowsPerView: 3, heap: 2, planHeap: 1.3, rename: 0.1, frame: 100,
};
const EDIT_STEPS = 60;

// Seeds the plan the page reads at start-up. Local storage refuses a plan of 100,000 entries (6 MiB),
// so the page's own read of the stored plan is answered here; only this helper knows how, so that it
// can move to the page's real store. The text is handed over once and then let go; the time of the
// read is noted.
async function seedPlan(context, docText) {
  await context.addInitScript(`(() => {
    let text = ${JSON.stringify(docText)};
    const read = Storage.prototype.getItem;
    Storage.prototype.getItem = function (key) {
      if (key !== ${JSON.stringify(STORAGE_KEY)} || text === null) return read.call(this, key);
      const answer = text;
      text = null;
      window.__planRead = performance.now();
      return answer;
    };
  })();`);
}

// The times from navigation start to the page's first script (its element inserted, before it runs),
// to the first drawn row, laid out, and to the end of the checks the page leaves until after the first
// rows (a page that leaves none has no such time).
const FIRST_ROWS = `(() => {
  // The name check is the last of them; the task it runs in ends before the timer set in it fires.
  const watchChecks = () => {
    let state = null;
    try { state = window.Planner.need('state'); } catch (err) { return; }
    if (state.namesChecked !== false) return;
    const check = state.checkNames;
    state.checkNames = () => {
      setTimeout(() => { window.__checked = performance.now(); }, 0);
      return check();
    };
  };
  new MutationObserver((records, observer) => {
    if (window.__firstScript === undefined && document.querySelector('script')) window.__firstScript = performance.now();
    const tree = document.getElementById('tree');
    if (!tree || !tree.querySelector('.row')) return;
    void tree.scrollHeight;
    window.__firstRows = performance.now();
    observer.disconnect();
    watchChecks();
  }).observe(document, { subtree: true, childList: true });
})();`;

async function openSeeded(browser, docText, url = PAGE_URL) {
  const context = await browser.newContext({ viewport: VIEWPORT });
  await seedPlan(context, docText);
  await context.addInitScript(FIRST_ROWS);
  const page = await context.newPage();
  await page.goto(url);
  // The earlier page is only started: its parts need not be those the probes use.
  if (url === PAGE_URL) await page.evaluate(installProbes);
  return { context, page };
}

// In-page helpers, installed once: each returns the milliseconds of one measured action.
function installProbes() {
  const P = {
    state: window.Planner.need('state'), view: window.Planner.need('view'), rows: window.Planner.need('tree-rows'),
    selection: window.Planner.need('selection'),
  };
  const tree = document.getElementById('tree');
  const search = document.getElementById('search');
  const layout = () => tree.scrollHeight + document.body.offsetHeight;
  const timed = (action) => {
    const start = performance.now();
    action();
    layout();
    return performance.now() - start;
  };
  const key = (target, name, extra = {}) => target.dispatchEvent(new KeyboardEvent('keydown', {
    key: name, bubbles: true, cancelable: true, ...extra,
  }));
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve())));
  // Setting up, not measured: the node at a share of the plan's order that fits `test`, selected and
  // scrolled into view as by a click.
  const pick = (share, test) => {
    const ids = [];
    TreeModel.walk(P.state.doc.root, (n) => { ids.push(n); });
    for (let i = Math.floor(ids.length * share); i < ids.length; i++) {
      const ref = TreeModel.find(P.state.doc.root, ids[i].id);
      if (ref.parent && test(ref)) return ids[i].id;
    }
    throw new Error('no node fits');
  };
  window.__bench = {
    frame,
    rows: () => tree.querySelectorAll(':scope > .row').length,
    inView: () => Math.ceil(tree.clientHeight / 30),
    floor: () => {
      const text = JSON.stringify(P.state.doc);
      const start = performance.now();
      JSON.parse(text);
      return performance.now() - start;
    },
    // A file whose sibling above is a folder, from the middle of the plan on: every edit applies to it.
    selectTarget: async () => {
      const id = pick(0.5, (ref) => ref.node.type === 'file' && ref.index > 0 && ref.index < ref.parent.children.length - 1 &&
        ref.parent.children[ref.index - 1].type === 'folder');
      P.view.select(id, true);
      // In the middle of the view, so that a drag from it stays away from the edges.
      P.rows.rowEl(id).scrollIntoView({ block: 'center' });
      await frame();
      return id;
    },
    position: () => P.rows.list.nodes.map((n) => n.id).indexOf(P.state.selectedId),
    scrollTo: async (top) => {
      tree.scrollTop = top;
      await frame();
    },
    focused: () => document.activeElement,
    add: () => timed(() => document.getElementById('btn-add-file').click()),
    renameCommit: (name) => timed(() => {
      const input = tree.querySelector('.row-rename');
      input.value = name;
      key(input, 'Enter');
    }),
    del: () => timed(() => key(document.activeElement, 'Delete')),
    move: () => timed(() => document.querySelector('#inspector [data-act="down"]').click()),
    indent: () => timed(() => key(document.activeElement, 'Tab')),
    undo: () => timed(() => document.getElementById('btn-undo').click()),
    redo: () => timed(() => document.getElementById('btn-redo').click()),
    renameOpenClose: () => {
      key(document.activeElement, 'F2');
      key(tree.querySelector('.row-rename'), 'Escape');
    },
    type: (value) => timed(() => {
      search.value = value;
      search.dispatchEvent(new Event('input', { bubbles: true }));
    }),
    arrow: (name) => timed(() => key(document.activeElement, name)),
    selectAt: (share) => {
      const rows = P.rows.list.nodes.map((n) => n.id);
      P.view.select(rows[Math.floor(rows.length * share)], true);
    },
    // One scroll of the tree by `by` px: from the start of its scroll event to the end of the frame's
    // scripts, laid out.
    scroll: (by) => new Promise((resolve) => {
      let start = 0;
      const onScroll = () => {
        start = performance.now();
      };
      document.addEventListener('scroll', onScroll, { capture: true, once: true });
      requestAnimationFrame(() => {
        tree.scrollTop += by;
        requestAnimationFrame(() => {
          layout();
          resolve(performance.now() - start);
        });
      });
    }),
    // A drop's work: from the release of the pointer to the redrawn tree, laid out.
    armDrop: () => {
      window.__dropTime = null;
      let start = 0;
      window.addEventListener('pointerup', () => {
        start = performance.now();
      }, { capture: true, once: true });
      window.addEventListener('pointerup', () => {
        layout();
        window.__dropTime = performance.now() - start;
      }, { once: true });
    },
    dropTime: () => window.__dropTime,
    // A block of `count` rows: from the row of a folder in the root that holds at least as many and
    // has the smallest entry after it (a block that moves down past it), or from the middle of the
    // plan (entries of many folders). The block's first row is selected by script, then a real
    // Shift+click's work on its last row is timed: the rows from the lead to it join the selection.
    selectBlock: async (from, count) => {
      const { list } = P.rows;
      let at = Math.floor(list.count / 2);
      if (from === 'top') {
        const kids = P.state.doc.root.children;
        const size = (n) => TreeModel.countStats(n).folders + TreeModel.countStats(n).files;
        let best = Infinity;
        for (let k = 0; k + 1 < kids.length; k++) {
          if (kids[k].type !== 'folder' || size(kids[k]) < count || size(kids[k + 1]) >= best) continue;
          best = size(kids[k + 1]);
          at = list.positionOf(kids[k].id);
        }
      }
      P.view.select(list.nodes[at].id, true);
      await frame();
      const last = list.nodes[at + count - 1].id;
      P.rows.revealAt(at + count - 1);
      P.rows.rowEl(last).scrollIntoView({ block: 'center' });
      await frame();
      return timed(() => P.rows.rowEl(last).querySelector('.row-name')
        .dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, shiftKey: true })));
    },
    selected: () => P.selection.selectedIds(P.state).length,
    // The block's first row, in the middle of the view, and the row above it: a drag from the one to
    // just before the other moves the block up by a row, where it stays in view.
    blockDrag: async () => {
      const { list } = P.rows;
      let at = 0;
      while (!P.selection.isSelected(P.state, list.nodes[at].id)) at++;
      P.rows.revealAt(at);
      P.rows.rowEl(list.nodes[at].id).scrollIntoView({ block: 'center' });
      await frame();
      return [list.nodes[at].id, list.nodes[at - 1].id];
    },
    // The middle of a row, or (`top`) where a drop lands before it.
    rowBox: (id, top) => {
      const r = P.rows.rowEl(id).getBoundingClientRect();
      return { x: r.left + 100, y: top ? r.top + 3 : r.top + r.height / 2 };
    },
    // The longest frame and the longest task while the export dialog opens on the ASCII tree, then shows
    // JSON: from the click to each preview shown; gives those and the times to the previews.
    exportFrames: async () => {
      const output = document.getElementById('export-output');
      const format = document.getElementById('export-format');
      let longestTask = 0;
      const tasks = new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) longestTask = Math.max(longestTask, entry.duration);
      });
      tasks.observe({ type: 'longtask' });
      let longestFrame = 0;
      let last = performance.now();
      let watching = true;
      const tick = (now) => {
        longestFrame = Math.max(longestFrame, now - last);
        last = now;
        if (watching) requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
      const shown = async (start) => {
        while (!output.value) await new Promise((resolve) => setTimeout(resolve, 5));
        return performance.now() - start;
      };
      let start = performance.now();
      document.getElementById('btn-export').click();
      const ascii = await shown(start);
      start = performance.now();
      format.value = 'json';
      format.dispatchEvent(new Event('change'));
      const json = await shown(start);
      await frame();
      watching = false;
      tasks.disconnect();
      document.getElementById('export-dialog').close();
      format.value = 'ascii';
      await frame();
      return { ascii, json, longestFrame, longestTask };
    },
  };
}

function call(page, name, ...args) {
  return page.evaluate(([n, a]) => window.__bench[n](...a), [name, args]);
}

// Start-ups of today's page and of the earlier one (url null: none), taking turns run by run.
async function startup(browser, docText, earlierUrl) {
  const kinds = [['now', PAGE_URL], ...(earlierUrl ? [['earlier', earlierUrl]] : [])];
  const t = Object.fromEntries(kinds.map(([kind]) => [kind, { times: [], fromNavigation: [], fromRead: [], checks: [] }]));
  let rows = 0;
  let inView = 0;
  for (let i = 0; i < RUNS.startup; i++) {
    for (const [kind, url] of kinds) {
      const { context, page } = await openSeeded(browser, docText, url);
      if (kind === 'now') await page.waitForFunction(() => window.__checked !== undefined);
      const [script, read, first, checked] = await page.evaluate(() => [window.__firstScript, window.__planRead, window.__firstRows, window.__checked]);
      t[kind].times.push(first - script);
      t[kind].fromNavigation.push(first);
      t[kind].fromRead.push(first - read);
      if (checked !== undefined) t[kind].checks.push(checked - first);
      if (kind === 'now') {
        rows = await call(page, 'rows');
        inView = await call(page, 'inView');
      }
      await context.close();
    }
  }
  const result = {};
  for (const [kind, lists] of Object.entries(t)) {
    result[kind] = Object.fromEntries(Object.entries(lists).map(([key, list]) => [key, list.length ? median(list) : null]));
  }
  return { ...result.now, time: result.now.times, earlier: result.earlier || null, rows, inView };
}

// Drags the selected (focused) row down onto the middle of the row two below it, a drop into a folder
// or beside a file; gives the measured time of the drop.
async function dragDown(page) {
  const box = await page.evaluate(() => {
    const row = document.activeElement.closest('.row');
    const r = row.getBoundingClientRect();
    return { x: r.left + 100, y: r.top + r.height / 2, h: r.height };
  });
  await call(page, 'armDrop');
  await page.mouse.move(box.x, box.y);
  await page.mouse.down();
  await page.mouse.move(box.x, box.y + 10, { steps: 2 });
  await page.mouse.move(box.x, box.y + 2 * box.h + 4, { steps: 3 });
  const before = await call(page, 'position');
  await page.mouse.up();
  if (await call(page, 'position') === before) throw new Error('the drag moved nothing');
  return call(page, 'dropTime');
}

// Every edit once per round, each followed by what puts the plan back (itself an edit: undo).
async function edits(page) {
  const t = { add: [], rename: [], del: [], move: [], indent: [], drop: [], undo: [], redo: [] };
  for (let i = 0; i < RUNS.edits; i++) {
    await call(page, 'selectTarget');
    t.add.push(await call(page, 'add'));
    t.rename.push(await call(page, 'renameCommit', `renamed-${i}.ts`));
    t.undo.push(await call(page, 'undo'));
    t.redo.push(await call(page, 'redo'));
    t.del.push(await call(page, 'del'));
    t.undo.push(await call(page, 'undo'));
    await call(page, 'selectTarget');
    t.move.push(await call(page, 'move'));
    t.undo.push(await call(page, 'undo'));
    await call(page, 'selectTarget');
    t.indent.push(await call(page, 'indent'));
    t.undo.push(await call(page, 'undo'));
    await call(page, 'selectTarget');
    const drop = await dragDown(page);
    if (drop == null) throw new Error('the drag made no drop');
    t.drop.push(drop);
    t.undo.push(await call(page, 'undo'));
    await call(page, 'frame');
  }
  return Object.fromEntries(Object.entries(t).map(([k, v]) => [k, median(v)]));
}

// A block of BLOCK rows in a folder of the root moved down by the inspector's button past the entry
// after it, and a block from the middle of the plan dragged by a real mouse to before the row above
// it; each then undone.
async function blocks(page) {
  const t = { select: [], move: [], drop: [] };
  for (let i = 0; i < RUNS.blocks; i++) {
    t.select.push(await call(page, 'selectBlock', 'top', BLOCK));
    if (await call(page, 'selected') !== BLOCK) throw new Error('the block was not selected');
    const place = await call(page, 'position');
    t.move.push(await call(page, 'move'));
    if (await call(page, 'position') === place) throw new Error('the block did not move');
    await call(page, 'undo');
    await call(page, 'frame');
    await call(page, 'selectBlock', 'middle', BLOCK);
    const [from, target] = await call(page, 'blockDrag');
    const a = await call(page, 'rowBox', from);
    const b = await call(page, 'rowBox', target, true);
    const before = await call(page, 'position');
    await call(page, 'armDrop');
    await page.mouse.move(a.x, a.y);
    await page.mouse.down();
    await page.mouse.move(a.x, a.y + 10, { steps: 2 });
    await page.mouse.move(b.x, b.y, { steps: 3 });
    await page.mouse.up();
    const drop = await call(page, 'dropTime');
    if (drop == null) throw new Error('the block\'s drag made no drop');
    t.drop.push(drop);
    if (await call(page, 'position') === before) throw new Error('the block\'s drop moved nothing');
    await call(page, 'undo');
    await call(page, 'frame');
  }
  return Object.fromEntries(Object.entries(t).map(([k, v]) => [k, median(v)]));
}

async function filter(page) {
  const steps = ['c', 'co', 'com', 'comp', 'com', 'co', 'c', ''];
  const times = [];
  for (let i = 0; i < RUNS.filterCycles; i++) {
    for (const value of steps) times.push(await call(page, 'type', value));
  }
  return { median: median(times), worst: Math.max(...times) };
}

// At HUGE entries: the floor, the filter keystroke, and the export's frames; and the export's frames at
// the smallest size, where the plan costs nothing: what any dialog's opening costs this browser.
async function huge(browser) {
  const exportsOf = async (page) => {
    const all = [];
    for (let i = 0; i < RUNS.exports; i++) all.push(await call(page, 'exportFrames'));
    return all;
  };
  const small = await openSeeded(browser, JSON.stringify(makePlan(SIZES[0], SEED)));
  const reference = await exportsOf(small.page);
  await small.context.close();
  const { context, page } = await openSeeded(browser, JSON.stringify(makePlan(HUGE, SEED)));
  try {
    const floors = [];
    for (let i = 0; i < RUNS.floor; i++) floors.push(await call(page, 'floor'));
    return { floor: median(floors), filter: await filter(page), exports: await exportsOf(page), reference };
  } finally {
    await context.close();
  }
}

async function arrowMoves(page) {
  const times = [];
  for (let round = 0; round < RUNS.moveRounds; round++) {
    await call(page, 'selectAt', 0.3);
    for (let i = 0; i < RUNS.moves; i++) {
      await call(page, 'frame');
      times.push(await call(page, 'arrow', 'ArrowDown'));
    }
  }
  return median(times);
}

async function scrollFrames(page) {
  const times = [];
  let maxRows = 0;
  await call(page, 'scrollTo', 300);
  for (let i = 0; i < RUNS.scrolls; i++) {
    times.push(await call(page, 'scroll', i % 2 ? -600 : 600));
    maxRows = Math.max(maxRows, await call(page, 'rows'));
  }
  return { time: median(times), maxRows };
}

// The JavaScript heap after a forced collection (CDP), in bytes.
async function heap(page, cdp) {
  await cdp.send('HeapProfiler.collectGarbage');
  await cdp.send('HeapProfiler.collectGarbage');
  return (await cdp.send('Runtime.getHeapUsage')).usedSize;
}

// A user's page: the plan imported and stored by the page (`url`) on a profile folder of its own, then a
// page opened afresh that reads it back, its heap once drawn and checked, and again after 60 edits.
// Beside it, the heap of a blank page holding the parsed plan alone.
async function userHeap(docText, url, withEdits) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'nestwork-bench-'));
  const context = await launchProfile(dir, { viewport: VIEWPORT });
  try {
    let page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(() => document.getElementById('stats').textContent !== '');
    await page.click('#btn-import');
    await page.evaluate((text) => {
      document.getElementById('import-input').value = text;
      document.getElementById('btn-apply-import').click();
    }, docText);
    await page.waitForFunction(() => document.getElementById('save-state').textContent === 'Saved');
    await page.close();
    page = await context.newPage();
    await page.addInitScript(FIRST_ROWS);
    await page.goto(url);
    await page.waitForFunction(() => window.__firstRows !== undefined && document.getElementById('stats').textContent !== '');
    // A page that leaves checks until after its first rows has them done.
    await page.waitForFunction(() => { try { return window.Planner.need('state').namesChecked !== false; } catch (err) { return true; } });
    const cdp = await context.newCDPSession(page);
    const result = { loaded: await heap(page, cdp) };
    if (withEdits) {
      await page.evaluate(installProbes);
      result.steps = await sixtyEdits(page);
      await page.waitForFunction(() => document.getElementById('save-state').textContent === 'Saved');
      result.edited = await heap(page, cdp);
    }
    const blank = await context.newPage();
    const blankCdp = await context.newCDPSession(blank);
    await blank.evaluate((text) => { window.plan = JSON.parse(text); }, docText);
    result.parsed = await heap(blank, blankCdp);
    return result;
  } finally {
    await context.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// Sixty edits that stay on the undo list: adds with their renames, moves, indents and deletes.
async function sixtyEdits(page) {
  let done = 0;
  for (let i = 0; done < EDIT_STEPS; i++) {
    await call(page, 'selectTarget');
    const kind = i % 4;
    if (kind === 0) {
      await call(page, 'add');
      await call(page, 'renameCommit', `kept-${i}.ts`);
      done += 2;
    } else if (kind === 1) {
      await call(page, 'move');
      done += 1;
    } else if (kind === 2) {
      await call(page, 'indent');
      done += 1;
    } else {
      await call(page, 'del');
      done += 1;
    }
  }
  return done;
}

// The rename box's figure: undo and ArrowDown on a page where one rename box was opened and closed (F2,
// Escape), against the same page without it. The two pages take turns, round by round, so that the
// machine's load falls on both alike.
async function renameFigure(browser, docText) {
  const pages = [await openSeeded(browser, docText), await openSeeded(browser, docText)];
  await call(pages[1].page, 'selectAt', 0.5);
  await call(pages[1].page, 'renameOpenClose');
  const times = pages.map(() => ({ undo: [], arrow: [] }));
  for (let round = 0; round < RUNS.moveRounds; round++) {
    for (const [k, { page }] of pages.entries()) {
      await call(page, 'selectAt', 0.5);
      for (let i = 0; i < Math.ceil(RUNS.history / RUNS.moveRounds); i++) {
        await call(page, 'move');
        await call(page, 'frame');
        times[k].undo.push(await call(page, 'undo'));
      }
      await call(page, 'selectAt', 0.3);
      for (let i = 0; i < RUNS.moves; i++) {
        await call(page, 'frame');
        times[k].arrow.push(await call(page, 'arrow', 'ArrowDown'));
      }
    }
  }
  for (const { context } of pages) await context.close();
  const [before, after] = times.map((t) => ({ undo: median(t.undo), arrow: median(t.arrow) }));
  return { before, after };
}

function fmt(ms) {
  return ms.toFixed(2).padStart(9);
}

async function main() {
  const browser = await launchBrowser();
  const lines = [];
  const met = [];
  const row = (name, ms, ratio, target, ok) => {
    const shown = ratio == null ? ''.padStart(8) : ratio.toFixed(2).padStart(8);
    lines.push(`${name.padEnd(60)} ${fmt(ms)} ${shown}  ${target}`);
    if (ok !== undefined) met.push([name, ok]);
  };
  const earlier = earlierPage();
  try {
    const bySize = {};
    for (const size of SIZES) {
      const docText = JSON.stringify(makePlan(size, SEED));
      const start = await startup(browser, docText, earlier.url);
      const { context, page } = await openSeeded(browser, docText);
      const floors = [];
      for (let i = 0; i < RUNS.floor; i++) floors.push(await call(page, 'floor'));
      const result = { floor: median(floors), start, bytes: docText.length };
      result.arrow = await arrowMoves(page);
      result.scroll = await scrollFrames(page);
      result.inView = await call(page, 'inView');
      if (size === BIG) {
        result.edits = await edits(page);
        result.filter = await filter(page);
        // After the figures measured before there were blocks, so as to leave them as they were.
        result.blocks = await blocks(page);
      }
      bySize[size] = result;
      await context.close();
      if (size === BIG) {
        result.heap = await userHeap(docText, PAGE_URL, true);
        if (earlier.url) result.earlierHeap = await userHeap(docText, earlier.url, false);
      }
    }
    const rename = await renameFigure(browser, JSON.stringify(makePlan(RENAME_SIZE, SEED)));
    const most = await huge(browser);

    const big = bySize[BIG];
    const small = bySize[SIZES[0]];
    for (const size of SIZES) {
      const r = bySize[size];
      // A ratio to a floor of a few ticks of the page's clock (0.1 ms) would say nothing.
      const perFloor = (ms) => (r.floor >= 1 && ms != null ? ms / r.floor : null);
      const was = r.start.earlier;
      row(`floor: JSON.parse of the plan, ${size} entries (${(r.bytes / 1e6).toFixed(2)} MB)`, r.floor, perFloor(r.floor), '');
      row(`start-up, first page script to first drawn rows, ${size}`, r.start.time, perFloor(r.start.time),
        size === BIG ? `≤ ${TARGETS.startup}× floor` : '', size === BIG ? r.start.time <= TARGETS.startup * r.floor : undefined);
      if (was) row(`  earlier page, ${size}`, was.times, perFloor(was.times), '(the same, beside it)');
      row(`  from navigation start, ${size}`, r.start.fromNavigation, perFloor(r.start.fromNavigation), '');
      if (was) row(`    earlier page, ${size}`, was.fromNavigation, perFloor(was.fromNavigation), '');
      row(`  from the page's read of the stored plan, ${size}`, r.start.fromRead, perFloor(r.start.fromRead), '');
      if (was) row(`    earlier page, ${size}`, was.fromRead, perFloor(was.fromRead), '');
      row(`  checks left for after the first rows, done after them, ${size}`, r.start.checks, null,
        size === BIG ? `≤ ${TARGETS.checks} ms` : '', size === BIG ? r.start.checks <= TARGETS.checks : undefined);
    }
    for (const [name, ms] of Object.entries(big.edits)) {
      row(`edit at ${BIG}: ${name}`, ms, ms / big.floor, `≤ ${TARGETS.edit}× floor`, ms <= TARGETS.edit * big.floor);
    }
    row(`${BLOCK} rows selected by Shift+click at ${BIG}`, big.blocks.select, big.blocks.select / big.floor, '');
    row(`edit at ${BIG}: ${BLOCK} selected rows moved down`, big.blocks.move, big.blocks.move / big.floor,
      `≤ ${TARGETS.edit}× floor`, big.blocks.move <= TARGETS.edit * big.floor);
    row(`edit at ${BIG}: ${BLOCK} selected rows dropped into a folder`, big.blocks.drop, big.blocks.drop / big.floor,
      `≤ ${TARGETS.edit}× floor`, big.blocks.drop <= TARGETS.edit * big.floor);
    row(`filter keystroke at ${BIG} (typing and deleting "comp")`, big.filter.median, big.filter.median / big.floor,
      `≤ ${TARGETS.filter}× floor`, big.filter.median <= TARGETS.filter * big.floor);
    row(`  the slowest of them, ${BIG}`, big.filter.worst, big.filter.worst / big.floor, '');
    row(`floor: JSON.parse of the plan, ${HUGE} entries`, most.floor, 1, '');
    row(`filter keystroke at ${HUGE} (typing and deleting "comp")`, most.filter.median, most.filter.median / most.floor,
      `≤ ${TARGETS.filter}× floor`, most.filter.median <= TARGETS.filter * most.floor);
    row(`  the slowest of them, ${HUGE}`, most.filter.worst, most.filter.worst / most.floor, '');
    const exportFigure = (key, runs = most.exports) => Math.max(...runs.map((e) => e[key]));
    row(`export at ${HUGE}: click to the ASCII tree's preview (median)`, median(most.exports.map((e) => e.ascii)), null, '');
    row(`export at ${HUGE}: JSON chosen to its preview (median)`, median(most.exports.map((e) => e.json)), null, '');
    row(`export at ${HUGE}: longest frame meanwhile (worst of ${RUNS.exports})`, exportFigure('longestFrame'), null,
      `≤ ${TARGETS.frame} ms`, exportFigure('longestFrame') <= TARGETS.frame);
    row(`export at ${HUGE}: longest task meanwhile (0: none over 50 ms)`, exportFigure('longestTask'), null, '');
    row(`export at ${SIZES[0]}: longest frame, the same steps (worst of ${RUNS.exports})`, exportFigure('longestFrame', most.reference), null, '');
    row(`export at ${SIZES[0]}: longest task (0: none over 50 ms)`, exportFigure('longestTask', most.reference), null, '');
    for (const size of SIZES) {
      const r = bySize[size];
      const ratio = r.arrow / small.arrow;
      row(`selection move (ArrowDown), ${size} entries`, r.arrow, ratio, size === BIG ? `≤ ${TARGETS.sameAsSmall}× the ${small === r ? '' : SIZES[0]}-entry figure` : '(× the 100-entry figure)',
        size === BIG ? ratio <= TARGETS.sameAsSmall : undefined);
    }
    for (const size of SIZES) {
      const r = bySize[size];
      const ratio = r.scroll.time / small.scroll.time;
      row(`one 600 px scroll frame, ${size} entries`, r.scroll.time, ratio, size === BIG ? `≤ ${TARGETS.sameAsSmall}× the ${SIZES[0]}-entry figure` : '(× the 100-entry figure)',
        size === BIG ? ratio <= TARGETS.sameAsSmall : undefined);
    }
    lines.push('');
    lines.push(`${'rows in the document (most seen) / rows in view'.padEnd(60)}  ratio  target`);
    for (const size of SIZES) {
      const r = bySize[size];
      const most = Math.max(r.start.rows, r.scroll.maxRows);
      const ratio = most / r.inView;
      lines.push(`${`  ${size} entries: ${most} / ${r.inView}`.padEnd(60)} ${ratio.toFixed(2).padStart(6)}  ≤ ${TARGETS.rowsPerView}`);
      met.push([`rows in the document at ${size}`, ratio <= TARGETS.rowsPerView]);
    }
    const mb = (bytes) => (bytes / 1048576).toFixed(1);
    const h = big.heap;
    const heapRatio = h.edited / h.loaded;
    const planRatio = h.loaded / h.parsed;
    lines.push('');
    lines.push(`JavaScript heap at ${BIG} entries after a forced collection, a user's page (plan read from its profile):`);
    lines.push(`  loaded ${mb(h.loaded)} MiB, the parsed plan alone in a blank page ${mb(h.parsed)} MiB: ${planRatio.toFixed(2)}× (≤ ${TARGETS.planHeap}×)`);
    if (big.earlierHeap) {
      const e = big.earlierHeap;
      lines.push(`  earlier page: loaded ${mb(e.loaded)} MiB, the parsed plan alone ${mb(e.parsed)} MiB: ${(e.loaded / e.parsed).toFixed(2)}×`);
    }
    lines.push(`  after ${h.steps} edits ${mb(h.edited)} MiB: ${heapRatio.toFixed(2)}× loaded (≤ ${TARGETS.heap}×)`);
    met.push(['heap after loading', planRatio <= TARGETS.planHeap]);
    met.push(['heap after 60 edits', heapRatio <= TARGETS.heap]);
    const undoRatio = rename.after.undo / rename.before.undo;
    const arrowRatio = rename.after.arrow / rename.before.arrow;
    lines.push(`At ${RENAME_SIZE} entries without and with one rename box before (F2, Escape): undo ${rename.before.undo.toFixed(2)} → ` +
      `${rename.after.undo.toFixed(2)} ms (${undoRatio.toFixed(2)}×), ArrowDown ${rename.before.arrow.toFixed(2)} → ` +
      `${rename.after.arrow.toFixed(2)} ms (${arrowRatio.toFixed(2)}×); equal within ${TARGETS.rename * 100}%`);
    met.push(['undo after a rename', Math.abs(undoRatio - 1) <= TARGETS.rename]);
    met.push(['ArrowDown after a rename', Math.abs(arrowRatio - 1) <= TARGETS.rename]);

    console.log(`\nPlanner page on generated plans (medians, ms; each measurement forces layout; ${VIEWPORT.width}×${VIEWPORT.height})`);
    if (earlier.url) console.log(`earlier page: commit ${earlier.commit.slice(0, 7)}, measured in the same run, turn by turn`);
    console.log(`${'measurement'.padEnd(60)} ${'median'.padStart(9)} ${'ratio'.padStart(8)}  target`);
    for (const line of lines) console.log(line);
    console.log(`targets: ${met.map(([name, ok]) => `${name} ${ok ? 'met' : 'MISSED'}`).join(', ')}`);
  } finally {
    await browser.close();
  }
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
