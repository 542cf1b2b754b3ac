'use strict';
// Helpers for the editor's browser tests: stored plans built from outlines, storage that fails on
// purpose (by replacing the browser's storage methods before the page runs), and read-outs of the rows.
const { launchBrowser, PAGE_URL } = require('../../lib/browser.js');

const KEYS = {
  doc: 'nestwork.planner.doc.v1',
  collapsed: 'nestwork.planner.collapsed.v1',
  templates: 'nestwork.planner.templates.v1',
};

// One entry per line, two spaces per level, "/" at the end for a folder, "# text" after a name for a note.
// Each id is the entry's path, so that tests can name nodes.
function outlineDoc(outline) {
  const stack = [];
  let root = null;
  for (const line of outline.split('\n')) {
    if (!line.trim()) continue;
    const depth = (line.length - line.trimStart().length) / 2;
    let [text, note = ''] = line.trim().split(' # ');
    const folder = text.endsWith('/');
    if (folder) text = text.slice(0, -1);
    const parent = depth ? stack[depth - 1] : null;
    const node = { id: parent ? `${parent.id}/${text}` : text, name: text, type: folder ? 'folder' : 'file', note, children: [] };
    if (parent) parent.children.push(node);
    else root = node;
    stack[depth] = node;
    stack.length = depth + 1;
  }
  return { version: 1, root };
}

// Writes the given raw values into storage once per tab, so that a reload shows what the page wrote.
function seedScript(values) {
  return `(() => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    const values = ${JSON.stringify(values)};
    for (const key of Object.keys(values)) localStorage.setItem(key, values[key]);
  })();`;
}

// Storage faults, switchable from the test through window.__storageFault:
//   read: getItem throws; write: setItem throws a quota error (for the keys in `keys`, or all);
//   disabled: reading window.localStorage throws, as when the browser blocks storage.
// Every real write is counted per key in window.__writes.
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
    const realStorage = Object.getOwnPropertyDescriptor(window, 'localStorage');
    Object.defineProperty(window, 'localStorage', {
      configurable: true,
      get() {
        if (window.__storageFault.disabled) throw new DOMException('storage disabled', 'SecurityError');
        return realStorage.get.call(window);
      },
    });
  })();`;
}

const CLOCK_START = Date.UTC(2026, 2, 14, 9, 30);

// A fresh context and page. `stored` maps keys of KEYS to values (objects are stored as JSON, strings raw).
async function openEditor(browser, { stored = {}, fault, init = [], clock = false, viewport, contextOptions = {} } = {}) {
  const context = await browser.newContext({ viewport: viewport || { width: 1280, height: 860 }, ...contextOptions });
  // The fake clock runs until the page has loaded and is then paused: from there on, time moves only
  // when a test says so (the page sets no timer while starting).
  if (clock) await context.clock.install({ time: CLOCK_START });
  const values = {};
  for (const [kind, value] of Object.entries(stored)) {
    values[KEYS[kind]] = typeof value === 'string' ? value : JSON.stringify(value);
  }
  if (Object.keys(values).length) await context.addInitScript(seedScript(values));
  await context.addInitScript(faultScript(fault));
  for (const script of [].concat(init)) await context.addInitScript(script);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (err) => errors.push(err));
  page.on('dialog', (dialog) => dialog.dismiss().catch(() => {}));
  await page.goto(PAGE_URL);
  if (clock) await page.clock.pauseAt(CLOCK_START + 3600e3);
  return { context, page, errors };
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

const readNames = async (page) => (await readRows(page)).map((row) => row.name);
const selectedId = (page) => page.$eval('#tree', (tree) => {
  const row = tree.querySelector('.row[aria-selected="true"]');
  return row ? row.dataset.id : null;
});
const focusedId = (page) => page.evaluate(() => {
  const row = document.activeElement && document.activeElement.closest('#tree > .row');
  return row ? row.dataset.id : null;
});
const text = (page, selector) => page.$eval(selector, (node) => node.textContent);
const storedValue = (page, kind) => page.evaluate((key) => localStorage.getItem(key), KEYS[kind]);
const storedDoc = async (page, kind = 'doc') => JSON.parse(await storedValue(page, kind));
const row = (page, id) => page.locator(`#tree > .row[data-id="${id}"]`);

// Names of a plan in display order, folders with a trailing "/": compares plans without ids.
function outlineOf(node, depth = 0, out = []) {
  out.push('  '.repeat(depth) + node.name + (node.type === 'folder' ? '/' : ''));
  if (node.type === 'folder') for (const child of node.children) outlineOf(child, depth + 1, out);
  return out;
}

function idsOf(node, out = []) {
  out.push(node.id);
  for (const child of node.children) idsOf(child, out);
  return out;
}

// The toast's text after the page has shown it.
async function toast(page) {
  await page.waitForSelector('#toast:not([hidden])', { state: 'attached' });
  return text(page, '#toast');
}

module.exports = {
  KEYS, launchBrowser, outlineDoc, openEditor, readRows, readNames, selectedId, focusedId, text, storedValue,
  storedDoc, row, outlineOf, idsOf, toast,
};
