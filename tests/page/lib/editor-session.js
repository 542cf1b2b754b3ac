'use strict';
// Opens the planner in a fresh browser context with a seeded plan, answers its question boxes from a
// queue, records its toasts, and reads back what the user would see or what the page stored.
const { openPlanner } = require('../../lib/browser.js');

const STORAGE_KEY = 'nestwork.planner.doc.v1';
const COLLAPSED_KEY = 'nestwork.planner.collapsed.v1';
const TEMPLATES_KEY = 'nestwork.planner.templates.v1';

// Builds a stored plan from an outline: one entry per line, two spaces per level, a trailing "/" for a
// folder. Ids are the entry's path so that tests can name them; notes are given by entry name.
function planDoc(outline, notes = {}) {
  const lines = outline.split('\n').filter((line) => line.trim() !== '');
  const stack = [];
  let root = null;
  for (const line of lines) {
    const depth = (line.length - line.trimStart().length) / 2;
    const text = line.trim();
    const isFolder = text.endsWith('/');
    const name = isFolder ? text.slice(0, -1) : text;
    const parent = depth === 0 ? null : stack[depth - 1];
    const id = parent ? `${parent.id}/${name}` : name;
    const node = { id, name, type: isFolder ? 'folder' : 'file', note: notes[name] || '', children: [] };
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

// Seeds storage once per tab, so that a reload shows what the page itself stored.
function seedScript(values) {
  return `(() => {
    if (sessionStorage.getItem('test-seeded')) return;
    sessionStorage.setItem('test-seeded', '1');
    const values = ${JSON.stringify(values)};
    for (const [key, value] of Object.entries(values)) localStorage.setItem(key, value);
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
      if (target.id === 'toast') window.__toasts.push(target.textContent);
      if (target.id === 'save-state') window.__saveStates.push(target.textContent);
    }
  }).observe(document, { subtree: true, childList: true, characterData: true });
})();`;

// Opens the page. `doc` and `templates` are stored values (objects); `collapsed` a list of ids.
async function openEditor(browser, { doc, collapsed, templates, init = [], contextOptions = {}, viewport } = {}) {
  const values = {};
  if (doc) values[STORAGE_KEY] = JSON.stringify(doc);
  if (collapsed) values[COLLAPSED_KEY] = JSON.stringify(Object.fromEntries(collapsed.map((id) => [id, true])));
  if (templates) values[TEMPLATES_KEY] = JSON.stringify(templates);
  const scripts = [TEXT_RECORDER, ...(Object.keys(values).length ? [seedScript(values)] : []), ...[].concat(init)];
  const session = await openPlanner(browser, { init: scripts, contextOptions, ...(viewport ? { viewport } : {}) });
  const { page } = session;
  session.answers = [];
  session.dialogs = [];
  page.on('dialog', async (dialog) => {
    session.dialogs.push({ type: dialog.type(), message: dialog.message(), defaultValue: dialog.defaultValue() });
    const answer = session.answers.shift();
    if (answer === undefined || answer === false) await dialog.dismiss();
    else if (answer === true) await dialog.accept(dialog.type() === 'prompt' ? dialog.defaultValue() : undefined);
    else await dialog.accept(answer);
  });
  // Queue answers for the next question boxes: true accepts (a prompt with its offered text), false
  // dismisses, a text answers a prompt.
  session.answer = (...answers) => { session.answers.push(...answers); };
  return session;
}

// The drawn rows as an outline in the form planDoc takes.
function outline(page) {
  return page.$$eval('#tree .row', (rows) => rows.map((row) => {
    const level = Number(row.getAttribute('aria-level')) - 1;
    const name = row.querySelector('.row-name, .row-rename');
    const text = name.tagName === 'INPUT' ? name.value : name.textContent;
    return '  '.repeat(level) + text + (row.dataset.type === 'folder' ? '/' : '');
  }).join('\n'));
}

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

function normalizeOutline(text) {
  return text.split('\n').filter((line) => line.trim() !== '').map((line) => line.replace(/\s+$/, '')).join('\n');
}

// Has the page write what it holds in memory (its page-hide write), then reads it back.
async function flushedDoc(page) {
  return page.evaluate((key) => {
    window.dispatchEvent(new Event('pagehide'));
    const text = localStorage.getItem(key);
    return text === null ? null : JSON.parse(text);
  }, STORAGE_KEY);
}

async function storedValue(page, key) {
  return page.evaluate((k) => {
    const text = localStorage.getItem(k);
    return text === null ? null : JSON.parse(text);
  }, key);
}

function row(page, name) {
  return page.locator('#tree .row').filter({ has: page.locator('.row-name').getByText(name, { exact: true }) });
}

// Clicks the row's own left edge: deep rows push their name past the pane's right edge.
async function select(page, name) {
  await row(page, name).click({ position: { x: 2, y: 4 } });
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
  return page.evaluate((max) => {
    const button = document.getElementById('btn-undo');
    let steps = 0;
    while (!button.disabled && steps < max) { button.click(); steps += 1; }
    return steps;
  }, limit);
}

async function toasts(page) {
  return page.evaluate(() => window.__toasts.slice());
}

async function lastToast(page) {
  return page.evaluate(() => window.__toasts[window.__toasts.length - 1]);
}

// For toasts that follow asynchronous work (clipboard, file reading).
async function waitForToast(page, text) {
  await page.waitForFunction((t) => window.__toasts.includes(t), text);
}

async function selectedName(page) {
  return page.locator('#inspector .inspector-name').textContent();
}

async function isOpen(page, dialogId) {
  return page.evaluate((id) => document.getElementById(id).hasAttribute('open'), dialogId);
}

async function saveState(page) {
  return page.locator('#save-state').textContent();
}

// The save-state texts shown since the page loaded.
async function saveStates(page) {
  return page.evaluate(() => window.__saveStates.slice());
}

module.exports = {
  STORAGE_KEY, COLLAPSED_KEY, TEMPLATES_KEY,
  planDoc, chainDoc, openEditor, outline, shapeOf, normalizeOutline, flushedDoc, storedValue,
  row, select, action, history, undoAll, toasts, lastToast, waitForToast, selectedName, isOpen, saveState, saveStates,
};

// One browser per test file, a fresh context per test. Each test fails on an uncaught page error and
// on a queued answer that no question box took.
function defineEditorTests() {
  const { test, before, after } = require('node:test');
  const assert = require('node:assert/strict');
  const { launchBrowser } = require('../../lib/browser.js');
  let browser;
  before(async () => { browser = await launchBrowser(); });
  after(async () => { if (browser) await browser.close(); });
  function editorTest(name, options, body) {
    if (typeof options === 'function') { body = options; options = {}; }
    test(name, async () => {
      const session = await openEditor(browser, options);
      try {
        await body(session);
        assert.deepEqual(session.errors.map(String), [], 'uncaught page errors');
        assert.deepEqual(session.answers, [], 'queued answers that no question box took');
      } finally {
        await session.context.close();
      }
    });
  }
  editorTest.browser = () => browser;
  return editorTest;
}

module.exports.defineEditorTests = defineEditorTests;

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

Object.assign(module.exports, { STARTER_OUTLINE, OBJECT_URL_RECORDER });

// Presses "Download file" in the open export dialog; gives the suggested file name and the saved bytes.
async function downloadExport(page) {
  const fs = require('node:fs');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#btn-download')]);
  return { name: download.suggestedFilename(), bytes: fs.readFileSync(await download.path()) };
}

Object.assign(module.exports, { downloadExport });
