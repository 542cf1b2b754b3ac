'use strict';
// The planner's browser tests share this: one browser per test file, the page opened in a fresh context
// with a seeded plan (and, when asked, failing storage or a paused clock), its questions answered from a
// queue through their own buttons, its toasts and save-state texts recorded, and read-outs of what the
// user would see or what the page stored.
const fs = require('node:fs');
const { before, after } = require('node:test');
const { PAGE_URL, launchBrowser, openPlanner } = require('../../lib/browser.js');

const STORAGE_KEY = 'nestwork.planner.doc.v1';
const COLLAPSED_KEY = 'nestwork.planner.collapsed.v1';
const TEMPLATES_KEY = 'nestwork.planner.templates.v1';
// Changed by every write that changes the plan or the template list: how windows see each other's saves.
const DOC_STAMP_KEY = 'nestwork.planner.doc-stamp.v1';
const TEMPLATES_STAMP_KEY = 'nestwork.planner.templates-stamp.v1';

// ---------- plans ----------

// Builds a stored plan from an outline: one entry per line, two spaces per level, a trailing "/" for a
// folder, and optionally " # text" after a name for its note; `notes` gives notes by entry name too.
// Ids are the entry's path ("web/src/main.ts"), so that tests can name nodes.
function planDoc(outline, notes = {}) {
  const stack = [];
  let root = null;
  for (const line of outline.split('\n')) {
    if (line.trim() === '') continue;
    const depth = (line.length - line.trimStart().length) / 2;
    let [text, note = ''] = line.trim().split(' # ');
    const isFolder = text.endsWith('/');
    if (isFolder) text = text.slice(0, -1);
    const parent = depth === 0 ? null : stack[depth - 1];
    const id = parent ? `${parent.id}/${text}` : text;
    const node = { id, name: text, type: isFolder ? 'folder' : 'file', note: note || notes[text] || '', children: [] };
    if (parent) parent.children.push(node); else root = node;
    stack[depth] = node;
    stack.length = depth + 1;
  }
  return { version: 1, root };
}

// A chain of nested folders "d0/d1/…" whose deepest folder sits at `depth`, with `extra` added
// beside the deepest one (stored-form nodes).
function chainDoc(depth, extra = []) {
  const root = { id: 'd0', name: 'd0', type: 'folder', note: '', children: [] };
  let node = root;
  for (let d = 1; d <= depth; d += 1) {
    const child = { id: `d${d}`, name: `d${d}`, type: 'folder', note: '', children: [] };
    node.children.push(child);
    if (d < depth) node = child;
  }
  node.children.push(...extra);
  return { version: 1, root };
}

// The starter plan as the editor shows it.
const STARTER_OUTLINE = `my-project/
  src/
    app/
      layout.tsx
      page.tsx
    components/
      nestwork-tree.tsx
      toolbar.tsx
    lib/
      tree-model.ts
  public/
    favicon.svg
  package.json
  README.md`;

// A stored or exported plan node as an outline; with `notes`, a note follows its entry as " # note".
function shapeOf(node, { notes = false } = {}) {
  const lines = [];
  (function visit(n, depth) {
    const note = notes && n.note ? ` # ${n.note}` : '';
    lines.push('  '.repeat(depth) + n.name + (n.type === 'folder' ? '/' : '') + note);
    for (const child of n.children || []) visit(child, depth + 1);
  })(node, 0);
  return lines.join('\n');
}

// The same outline as a list of lines.
function outlineOf(node) {
  return shapeOf(node).split('\n');
}

function idsOf(node, out = []) {
  out.push(node.id);
  for (const child of node.children) idsOf(child, out);
  return out;
}

function normalizeOutline(text) {
  return text.split('\n').filter((line) => line.trim() !== '').map((line) => line.replace(/\s+$/, '')).join('\n');
}

// ---------- scripts that run in the page before its own ----------

// Seeds storage once per context, so that a reload shows what the page itself stored. The mark sits
// in local storage beside the values: the session storage of a file page does not always survive a
// reload in this chromium, and a seed run again would put the seeded plan back over the page's own.
function seedScript(values) {
  return `(() => {
    if (localStorage.getItem('test-seeded')) return;
    localStorage.setItem('test-seeded', '1');
    const values = ${JSON.stringify(values)};
    for (const [key, value] of Object.entries(values)) localStorage.setItem(key, value);
  })();`;
}

// Storage faults, switchable from the test through window.__storageFault, for local storage and
// IndexedDB alike (a value's IndexedDB pieces are keyed by its local storage key):
//   read: getItem throws, a database read aborts; write: setItem throws a quota error and a database
//   write aborts, as a full disk makes it (for the keys in `keys`, or all); disabled: reading
//   window.localStorage or window.indexedDB throws, as when the browser blocks storage.
// Every real write is counted per key in window.__writes, database writes as "indexeddb <key>".
function faultScript(fault = {}) {
  return `(() => {
    window.__storageFault = ${JSON.stringify(fault)};
    window.__writes = {};
    const realGet = Storage.prototype.getItem;
    const realSet = Storage.prototype.setItem;
    Storage.prototype.getItem = function (key) {
      if (window.__storageFault.read) throw new DOMException('read blocked', 'SecurityError');
      return realGet.call(this, key);
    };
    Storage.prototype.setItem = function (key, value) {
      const f = window.__storageFault;
      if (f.write && (!f.keys || f.keys.includes(key))) throw new DOMException('quota', 'QuotaExceededError');
      window.__writes[key] = (window.__writes[key] || 0) + 1;
      return realSet.call(this, key, value);
    };
    for (const name of ['localStorage', 'indexedDB']) {
      const real = Object.getOwnPropertyDescriptor(window, name);
      Object.defineProperty(window, name, {
        configurable: true,
        get() {
          if (window.__storageFault.disabled) throw new DOMException('storage disabled', 'SecurityError');
          return real.get.call(window);
        },
      });
    }
    const written = new WeakMap();
    const realPut = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (value, key) {
      const names = written.get(this.transaction) || new Set();
      names.add(Array.isArray(key) ? key[0] : key);
      written.set(this.transaction, names);
      return realPut.call(this, value, key);
    };
    const realCommit = IDBTransaction.prototype.commit;
    IDBTransaction.prototype.commit = function () {
      const f = window.__storageFault;
      const names = [...(written.get(this) || [])];
      if (f.write && names.some((key) => !f.keys || f.keys.includes(key))) return this.abort();
      this.addEventListener('complete', () => {
        for (const key of names) window.__writes['indexeddb ' + key] = (window.__writes['indexeddb ' + key] || 0) + 1;
      });
      return realCommit.call(this);
    };
    const realGetAll = IDBObjectStore.prototype.getAll;
    IDBObjectStore.prototype.getAll = function (...args) {
      const request = realGetAll.apply(this, args);
      if (window.__storageFault.read) this.transaction.abort();
      return request;
    };
  })();`;
}

// Every text the toast region and the save-state text are given, in order, repeats included.
const TEXT_RECORDER = `(() => {
  window.__toasts = [];
  window.__saveStates = [];
  new MutationObserver((records) => {
    for (const record of records) {
      const target = record.target.nodeType === 1 ? record.target : record.target.parentElement;
      if (!target) continue;
      if (target.id === 'toast-text') window.__toasts.push(target.textContent);
      if (target.id === 'save-state') window.__saveStates.push(target.textContent);
    }
  }).observe(document, { subtree: true, childList: true, characterData: true });
})();`;

// Answers the page's own questions (its dialog #ask-dialog) as they open, from window.__answers, by
// pressing their buttons as a user would, and records each in window.__questions. An answer is true
// (the main button, a text question with its offered text), false (Cancel), a text (typed, then the
// main button), or BY_HAND (left open for the test). With no answer queued a question is cancelled.
const BY_HAND = { byHand: true };
const QUESTION_ANSWERER = `(() => {
  window.__answers = [];
  window.__questions = [];
  const watch = () => {
    const dialog = document.getElementById('ask-dialog');
    if (!dialog) return;
    let wasOpen = false;
    new MutationObserver(() => {
      const open = dialog.hasAttribute('open');
      if (open === wasOpen) return;
      wasOpen = open;
      if (!open) return;
      const input = document.getElementById('ask-input');
      const prompt = !input.hidden;
      window.__questions.push({ type: prompt ? 'prompt' : 'confirm', message: document.getElementById('ask-message').textContent,
        defaultValue: prompt ? input.value : '', action: document.getElementById('btn-ask-ok').textContent });
      const answer = window.__answers.shift();
      if (answer && answer.byHand) return;
      if (typeof answer === 'string') input.value = answer;
      document.getElementById(answer === undefined || answer === false ? 'btn-ask-cancel' : 'btn-ask-ok').click();
    }).observe(dialog, { attributes: true, attributeFilter: ['open'] });
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', watch);
  else watch();
})();`;

// Records object addresses made and released, without changing what they do.
const OBJECT_URL_RECORDER = `(() => {
  window.__objectUrls = { made: [], released: [] };
  const make = URL.createObjectURL;
  const release = URL.revokeObjectURL;
  URL.createObjectURL = function (blob) {
    const url = make.call(URL, blob);
    window.__objectUrls.made.push({ url, type: blob && blob.type, at: performance.now() });
    return url;
  };
  URL.revokeObjectURL = function (url) {
    window.__objectUrls.released.push({ url, at: performance.now() });
    return release.call(URL, url);
  };
})();`;

// ---------- opening the page ----------

const CLOCK_START = Date.UTC(2026, 2, 14, 9, 30);

// Stored text for a seeded value: a string is stored as it is, anything else as JSON.
function storedForm(value) {
  return typeof value === 'string' ? value : JSON.stringify(value);
}

// Opens the page in a fresh context. `doc` and `templates` are stored values (a string is stored as
// it is); `collapsed` is a list of collapsed ids, or a stored value. `fault` starts storage failing
// (see faultScript). With `clock`, a fake clock runs until the page has loaded and is then paused:
// from there on, time moves only when a test says so (the page sets no timer while starting). `url`
// opens another copy of the page, seeded the same way (see openPlanner).
async function openEditor(browser, {
  doc, collapsed, templates, fault, clock = false, init = [], contextOptions = {}, viewport, url,
} = {}) {
  const values = {};
  if (doc !== undefined) values[STORAGE_KEY] = storedForm(doc);
  if (collapsed !== undefined) {
    values[COLLAPSED_KEY] = Array.isArray(collapsed)
      ? JSON.stringify(Object.fromEntries(collapsed.map((id) => [id, true]))) : storedForm(collapsed);
  }
  if (templates !== undefined) values[TEMPLATES_KEY] = storedForm(templates);
  const scripts = [TEXT_RECORDER, QUESTION_ANSWERER, ...(Object.keys(values).length ? [seedScript(values)] : []),
    faultScript(fault), ...[].concat(init)];
  const session = await openPlanner(browser, {
    init: scripts, contextOptions, url, ...(viewport ? { viewport } : {}),
    ...(clock ? { clock: { time: CLOCK_START } } : {}),
  });
  if (clock) await session.page.clock.pauseAt(CLOCK_START + 3600e3);
  return answerDialogs(session);
}

// One more window of the planner in `context` (a profile's browser, see launchProfile), with the
// recorders and storage faults of openEditor; `doc` is stored first unless the profile was seeded
// before, and `init` scripts run before the page's own.
async function openWindow(context, { doc, fault, init = [] } = {}) {
  const page = await context.newPage();
  const seed = doc === undefined ? [] : [seedScript({ [STORAGE_KEY]: storedForm(doc) })];
  for (const script of [TEXT_RECORDER, QUESTION_ANSWERER, ...seed, faultScript(fault), ...[].concat(init)]) {
    await page.addInitScript(script);
  }
  const errors = [];
  page.on('pageerror', (err) => errors.push(err));
  await page.goto(PAGE_URL);
  return answerDialogs({ context, page, errors });
}

// The session's questions (see QUESTION_ANSWERER): `answer(...)` queues answers for the next ones,
// `asked()` gives those asked so far ({ type, message, defaultValue, action }), `unanswered()` the
// answers no question took. The browser's own boxes must never come up: each one is recorded as an error.
function answerDialogs(session) {
  const { page } = session;
  page.on('dialog', (dialog) => {
    session.errors.push(new Error(`the browser's ${dialog.type()} box came up: ${dialog.message()}`));
    dialog.dismiss().catch(() => {});
  });
  session.answer = (...answers) => page.evaluate((list) => { window.__answers.push(...list); }, answers);
  session.asked = () => page.evaluate(() => window.__questions.slice());
  session.unanswered = () => page.evaluate(() => window.__answers.slice());
  return session;
}

// One browser per test file, launched before its first test and closed after its last; gives a getter.
function sharedBrowser() {
  let browser;
  before(async () => { browser = await launchBrowser(); });
  after(async () => { if (browser) await browser.close(); });
  return () => browser;
}

// Tests on the shared browser, each on a fresh editor opened with `options` (those of openEditor). Each
// test fails on an uncaught page error and on a queued answer that no question box took.
function defineEditorTests() {
  const { test } = require('node:test');
  const assert = require('node:assert/strict');
  const browser = sharedBrowser();
  function editorTest(name, options, body) {
    if (typeof options === 'function') { body = options; options = {}; }
    test(name, async () => {
      const session = await openEditor(browser(), options);
      try {
        await body(session);
        assert.deepEqual(session.errors.map(String), [], 'uncaught page errors');
        assert.deepEqual(await session.unanswered(), [], 'queued answers that no question took');
      } finally {
        await session.context.close();
      }
    });
  }
  editorTest.browser = browser;
  return editorTest;
}

// ---------- what the page shows ----------

// The drawn rows as an outline in the form planDoc takes.
function outline(page) {
  return page.$$eval('#tree .row', (rows) => rows.map((row) => {
    const level = Number(row.getAttribute('aria-level')) - 1;
    const name = row.querySelector('.row-name, .row-rename');
    const text = name.tagName === 'INPUT' ? name.value : name.textContent;
    return '  '.repeat(level) + text + (row.dataset.type === 'folder' ? '/' : '');
  }).join('\n'));
}

// What the tree shows, one record per drawn row.
function readRows(page) {
  return page.$$eval('#tree > .row', (rows) => rows.map((row) => {
    const name = row.querySelector('.row-name');
    const twisty = row.querySelector('.twisty');
    return {
      id: row.dataset.id,
      name: name ? name.textContent : null,
      type: row.dataset.type,
      level: Number(row.getAttribute('aria-level')),
      selected: row.getAttribute('aria-selected'),
      expanded: row.getAttribute('aria-expanded'),
      match: row.classList.contains('is-match'),
      mark: name && name.querySelector('mark') ? name.querySelector('mark').textContent : null,
      twisty: twisty.classList.contains('is-hidden') ? null : twisty.textContent,
      note: Boolean(row.querySelector('.row-note')),
    };
  }));
}

async function readNames(page) {
  return (await readRows(page)).map((r) => r.name);
}

function text(page, selector) {
  return page.$eval(selector, (node) => node.textContent);
}

// The row of the entry with that name, and the row of the node with that id.
function row(page, name) {
  return page.locator('#tree .row').filter({ has: page.locator('.row-name').getByText(name, { exact: true }) });
}

function rowById(page, id) {
  return page.locator(`#tree > .row[data-id="${id}"]`);
}

// Scrolls the tree from the top, as a user would, until the entry with that name has a drawn row (only
// the rows in view are in the document), and then brings that row into view.
async function showRow(page, name) {
  await page.evaluate(async (wanted) => {
    const tree = document.getElementById('tree');
    const drawn = () => [...tree.querySelectorAll(':scope > .row .row-name')].find((span) => span.textContent === wanted);
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
    if (!drawn()) {
      tree.scrollTop = 0;
      await frame();
    }
    while (!drawn() && tree.scrollTop + tree.clientHeight < tree.scrollHeight) {
      tree.scrollTop += Math.max(30, Math.floor(tree.clientHeight / 2));
      await frame();
    }
    const found = drawn();
    if (found) {
      found.closest('.row').scrollIntoView({ block: 'nearest' });
      await frame();
    }
  }, name);
}

// Clicks the row's own left edge: deep rows push their name past the pane's right edge.
async function select(page, name) {
  await showRow(page, name);
  await row(page, name).click({ position: { x: 2, y: 4 } });
}

// The id of the row marked selected, and of the row that has the focus.
function selectedId(page) {
  return page.$eval('#tree', (tree) => {
    const marked = tree.querySelector('.row[aria-selected="true"]');
    return marked ? marked.dataset.id : null;
  });
}

// The ids of every drawn row marked selected, in display order.
function markedIds(page) {
  return page.$$eval('#tree > .row[aria-selected="true"]', (rows) => rows.map((r) => r.dataset.id));
}

// Clicks the rows of these names in turn with Ctrl held (Shift with `{ shift: true }`), after a plain
// click on the first.
async function selectSeveral(page, names, { shift = false } = {}) {
  await select(page, names[0]);
  for (const name of names.slice(1)) {
    await showRow(page, name);
    await row(page, name).click({ position: { x: 2, y: 4 }, modifiers: [shift ? 'Shift' : 'Control'] });
  }
}

function focusedId(page) {
  return page.evaluate(() => {
    const focused = document.activeElement && document.activeElement.closest('#tree > .row');
    return focused ? focused.dataset.id : null;
  });
}

function selectedName(page) {
  return page.locator('#inspector .inspector-name').textContent();
}

function action(page, act) {
  return page.locator(`#inspector button[data-act="${act}"]`);
}

async function history(page) {
  return page.evaluate(() => ({
    undo: !document.getElementById('btn-undo').disabled,
    redo: !document.getElementById('btn-redo').disabled,
  }));
}

// Presses Undo until it is disabled; gives the number of steps taken.
async function undoAll(page, limit = 200) {
  return clickWhileEnabled(page, '#btn-undo', limit);
}

async function redoAll(page, limit = 200) {
  return clickWhileEnabled(page, '#btn-redo', limit);
}

// Clicks the button until it is disabled (or `limit` times); gives the number of clicks.
function clickWhileEnabled(page, selector, limit) {
  return page.evaluate(([sel, max]) => {
    const button = document.querySelector(sel);
    let steps = 0;
    while (!button.disabled && steps < max) { button.click(); steps += 1; }
    return steps;
  }, [selector, limit]);
}

// The toast's text once it is shown.
async function toast(page) {
  await page.waitForSelector('#toast:not([hidden])', { state: 'attached' });
  return text(page, '#toast');
}

// Every toast text shown since the page loaded, and the latest of them.
async function toasts(page) {
  return page.evaluate(() => window.__toasts.slice());
}

async function lastToast(page) {
  return page.evaluate(() => window.__toasts[window.__toasts.length - 1]);
}

// For toasts that follow asynchronous work (clipboard, file reading).
async function waitForToast(page, message) {
  await page.waitForFunction((t) => window.__toasts.includes(t), message);
}

// Waits for the save state to read `state`.
function waitForSaveState(page, state = 'Saved') {
  return page.waitForFunction((s) => document.getElementById('save-state').textContent === s, state);
}

// An init script that lets a test set the page's visibility through window.__visibility.
const VISIBILITY = `Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => window.__visibility || 'visible' });`;

function pageHide(page) {
  return page.evaluate(() => window.dispatchEvent(new Event('pagehide')));
}

// The save-state texts shown since the page loaded.
async function saveStates(page) {
  return page.evaluate(() => window.__saveStates.slice());
}

async function isOpen(page, dialogId) {
  return page.evaluate((id) => document.getElementById(id).hasAttribute('open'), dialogId);
}

// ---------- what the page stored ----------

// A stored value as text (null when absent), and parsed: from local storage, or from IndexedDB when
// the value's stamp says it went there (as pieces under [key, 0], [key, 1]…, their count under
// [key, -1]).
function storedText(page, key) {
  const stampKey = key === TEMPLATES_KEY ? TEMPLATES_STAMP_KEY : DOC_STAMP_KEY;
  return page.evaluate(async ([k, sk]) => {
    const stamp = JSON.parse(localStorage.getItem(sk) || 'null');
    if (!stamp || stamp.store !== 'indexeddb') return localStorage.getItem(k);
    const db = await new Promise((resolve, reject) => {
      const open = indexedDB.open('nestwork');
      open.onsuccess = () => resolve(open.result);
      open.onerror = () => reject(open.error);
    });
    const records = await new Promise((resolve, reject) => {
      const read = db.transaction('values').objectStore('values').getAll(IDBKeyRange.bound([k, -1], [k, Infinity]));
      read.onsuccess = () => resolve(read.result);
      read.onerror = () => reject(read.error);
    });
    db.close();
    return records.length ? records.slice(1).join('') : null;
  }, [key, stampKey]);
}

async function storedValue(page, key) {
  const stored = await storedText(page, key);
  return stored === null ? null : JSON.parse(stored);
}

// Reloads the page on the storage it holds now. This chromium hands a page's storage writes to the
// browser process asynchronously and, on a busy machine, a reloaded page sometimes starts from an older
// copy or an empty one; so the stored values are read here and put back before the page's scripts run,
// on the reload only.
async function reloadKeepingStorage(page) {
  const stored = await page.evaluate(() => ({ ...localStorage }));
  const restore = await page.context().addInitScript(`(() => {
    localStorage.clear();
    for (const [key, value] of Object.entries(${JSON.stringify(stored)})) localStorage.setItem(key, value);
  })();`);
  await page.reload();
  await restore.dispose();
}

// Has the page write what it holds in memory (its page-hide write), then reads the stored plan back
// once written, as text and parsed.
async function flushedText(page) {
  await pageHide(page);
  await page.waitForFunction(() => document.getElementById('save-state').textContent !== 'Saving…');
  return storedText(page, STORAGE_KEY);
}

async function flushedDoc(page) {
  const stored = await flushedText(page);
  return stored === null ? null : JSON.parse(stored);
}

// Pastes a plan into the import dialog and replaces the current one with it, as a user does; by script,
// as a big plan takes a while to draw.
async function importPlan(page, doc) {
  await page.click('#btn-import');
  await page.evaluate((planText) => {
    document.getElementById('import-input').value = planText;
    document.getElementById('btn-apply-import').click();
  }, JSON.stringify(doc));
}

// Presses "Download file" in the open export dialog; gives the suggested file name and the saved bytes.
async function downloadExport(page) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#btn-download')]);
  return { name: download.suggestedFilename(), bytes: fs.readFileSync(await download.path()) };
}

module.exports = {
  BY_HAND, STORAGE_KEY, COLLAPSED_KEY, TEMPLATES_KEY, DOC_STAMP_KEY, TEMPLATES_STAMP_KEY, STARTER_OUTLINE, OBJECT_URL_RECORDER,
  planDoc, chainDoc, shapeOf, outlineOf, idsOf, normalizeOutline,
  openEditor, openWindow, sharedBrowser, defineEditorTests,
  outline, readRows, readNames, text, row, rowById, showRow, select, selectedId, markedIds, selectSeveral, focusedId,
  selectedName, action, history,
  undoAll, redoAll, toast, toasts, lastToast, waitForToast, waitForSaveState, VISIBILITY, pageHide, saveStates, isOpen,
  storedText, storedValue, flushedText, flushedDoc, importPlan, reloadKeepingStorage, downloadExport,
};
