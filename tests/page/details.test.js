'use strict';
// "Details" opens the page's own dialog (what Nestwork is, its version, where plans are kept, the keyboard
// shortcuts) and "Apps ↗" opens a window of its own: the planner never navigates away from itself.
const assert = require('node:assert/strict');
const { PAGE_URL } = require('../lib/browser.js');
const { defineEditorTests, isOpen, history } = require('./lib/editor-session.js');
const { VERSION } = require('../lib/version.js');

const editorTest = defineEditorTests();

const SHORTCUTS = [
  ['Ctrl+Z', 'Undo'],
  ['Ctrl+Shift+Z or Ctrl+Y', 'Redo'],
  ['Ctrl+N', 'Add a file'],
  ['Ctrl+Shift+N', 'Add a folder'],
  ['Ctrl+E', 'Export'],
  ['Ctrl+D', 'Duplicate'],
  ['Alt+Shift+S', 'Sort a folder'],
  ['Alt+Shift+C', 'Convert between folder and file'],
  ['Alt+↑ / Alt+↓', 'Move up or down'],
  ['Tab / Shift+Tab', 'Indent or outdent'],
  ['F2 or Enter', 'Rename'],
  ['Delete', 'Delete'],
  ['Ctrl+X / Ctrl+C / Ctrl+V', 'Cut, copy or paste entries'],
  ['Ctrl+click, Shift+click, Shift+↑ / Shift+↓', 'Select several entries'],
  ['Ctrl+A', 'Select every row shown'],
  ['Shift+F10 or the Menu key', 'Commands for the selection'],
  ['↑ ↓ ← → Home End PageUp PageDown', 'Move in the tree'],
  ['*', 'Expand every folder below'],
  ['Ctrl+Shift+←', 'Collapse every folder below'],
  ['F6 / Shift+F6', 'Move between the filter, the tree and the inspector'],
  ['Escape', 'From several entries to one, and from the tree to the filter'],
];

editorTest('Details opens the page\'s own dialog: what Nestwork is, its version, where plans are kept, the shortcuts', async ({ page }) => {
  await page.click('#btn-add-file');
  await page.keyboard.press('Enter');
  await page.click('#btn-details');
  assert.equal(await isOpen(page, 'details-dialog'), true);
  const [about, kept] = await page.$$eval('#details-dialog p.hint', (nodes) => nodes.map((n) => n.textContent));
  assert.match(about, /^Nestwork plans the folders and files of a project as a tree/);
  assert.equal(about.endsWith(` Version ${VERSION}.`), true, about);
  assert.match(kept, /in the profile folder inside Nestwork's install folder \(%LOCALAPPDATA%\\Quenmoor\\Nestwork\\profile\)\. Uninstalling Nestwork keeps that folder/);
  const rows = await page.$$eval('#details-dialog tbody tr', (list) => list.map((r) => [...r.cells].map((c) => c.textContent)));
  assert.deepEqual(rows, SHORTCUTS);

  // Escape closes it where the page is, history and all, with the focus back on the button.
  await page.keyboard.press('Escape');
  assert.equal(await isOpen(page, 'details-dialog'), false);
  assert.equal(page.url(), PAGE_URL);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'btn-details');
  assert.deepEqual(await history(page), { undo: true, redo: false });
});

editorTest('Apps ↗ opens in a new window without a hold on the planner, which stays as it was', async ({ page, context }) => {
  await page.click('#btn-add-file');
  await page.keyboard.press('Enter');
  const [opened] = await Promise.all([context.waitForEvent('page'), page.click('.topbar a[title="All apps"]')]);
  assert.equal(page.url(), PAGE_URL);
  assert.deepEqual(await history(page), { undo: true, redo: false });
  assert.equal(await opened.evaluate(() => window.opener), null);
  await opened.close();
});
