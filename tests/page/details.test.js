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
  const [about, kept, dragging] = await page.$$eval('#details-dialog p.hint', (nodes) => nodes.map((n) => n.textContent));
  assert.match(about, /^Nestwork plans the folders and files of a project as a tree/);
  assert.equal(about.endsWith(` Version ${VERSION}.`), true, about);
  assert.match(kept, /in the profile folder inside Nestwork's install folder \(%LOCALAPPDATA%\\Quenmoor\\Nestwork\\profile\)\. Uninstalling Nestwork keeps that folder/);
  const rows = await page.$$eval('#details-dialog tbody tr', (list) => list.map((r) => [...r.cells].map((c) => c.textContent)));
  assert.deepEqual(rows, SHORTCUTS);
  assert.match(dragging, /^Rows can be dragged with the mouse: drop one on a folder to put it inside/);

  // Escape closes it where the page is, history and all, with the focus back on the button.
  await page.keyboard.press('Escape');
  assert.equal(await isOpen(page, 'details-dialog'), false);
  assert.equal(page.url(), PAGE_URL);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'btn-details');
  assert.deepEqual(await history(page), { undo: true, redo: false });
});

// The launcher adds "apps=1" to the address when the page of all apps exists.
const WITH_APPS = `${PAGE_URL}?apps=1`;

editorTest('Apps ↗ opens in a new window without a hold on the planner, which stays as it was', { url: WITH_APPS }, async ({ page, context }) => {
  await page.click('#btn-add-file');
  await page.keyboard.press('Enter');
  const [opened] = await Promise.all([context.waitForEvent('page'), page.click('.topbar a[title="All apps"]')]);
  assert.equal(page.url(), WITH_APPS);
  assert.deepEqual(await history(page), { undo: true, redo: false });
  assert.equal(await opened.evaluate(() => window.opener), null);
  await opened.close();
});

// Without the launcher's word the link would lead to a page that is not there: it is not shown, in the
// bar or in its "⋯" menu.
for (const [query, shown] of [['', false], ['?apps=0', false], ['?apps=yes', false], ['?apps=1', true]]) {
  editorTest(`the Apps link is ${shown ? 'shown' : 'hidden'} with the address ending "index.html${query}"`, { url: PAGE_URL + query }, async ({ page }) => {
    const seen = await page.$$eval('#link-apps, #menu-apps', (links) => links.map((a) => [a.hidden, a.getAttribute('href')]));
    assert.deepEqual(seen, [[!shown, '../../index.html'], [!shown, '../../index.html']]);
    assert.equal(await page.isVisible('#link-apps'), shown);
  });
}

// At 560 px and below the bar has no room for Details and Apps: the "⋯" menu holds them.
const NARROW = { width: 560, height: 860 };
const menu = (page) => page.evaluate(() => ({
  open: !document.getElementById('more-menu').hidden,
  expanded: document.getElementById('btn-more').getAttribute('aria-expanded'),
  items: [...document.querySelectorAll('#more-menu [role="menuitem"]')].filter((i) => !i.hidden).map((i) => i.textContent),
  focus: document.activeElement.textContent,
}));

editorTest('at 560 px the "⋯" menu holds Details and Apps, opened and walked with the keys', { url: WITH_APPS, viewport: NARROW }, async ({ page }) => {
  assert.deepEqual(await page.$$eval('#btn-details, #link-apps, #btn-more', (list) => list.map((b) => getComputedStyle(b).display)),
    ['none', 'none', 'inline-flex']);
  await page.focus('#btn-more');
  await page.keyboard.press('Enter');
  assert.deepEqual(await menu(page), { open: true, expanded: 'true', items: ['Details', 'Apps ↗'], focus: 'Details' });
  for (const [key, focus] of [['ArrowDown', 'Apps ↗'], ['ArrowDown', 'Details'], ['ArrowUp', 'Apps ↗'], ['Home', 'Details'], ['End', 'Apps ↗']]) {
    await page.keyboard.press(key);
    assert.equal((await menu(page)).focus, focus, key);
  }
  await page.keyboard.press('Escape');
  assert.deepEqual(await menu(page), { open: false, expanded: 'false', items: ['Details', 'Apps ↗'], focus: '⋯' });
  // ArrowUp opens it on its last item; Enter on Details opens the dialog, and the focus comes back after.
  await page.keyboard.press('ArrowUp');
  assert.equal((await menu(page)).focus, 'Apps ↗');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('Enter');
  assert.equal(await isOpen(page, 'details-dialog'), true);
  assert.equal((await menu(page)).open, false);
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'btn-more');
});

editorTest('the "⋯" menu opens on a click, closes on a click elsewhere, and without the launcher\'s word it holds Details alone', { viewport: NARROW }, async ({ page }) => {
  await page.click('#btn-more');
  assert.deepEqual((await menu(page)).items, ['Details']);
  await page.click('#search');
  assert.equal((await menu(page)).open, false);
  await page.click('#btn-more');
  await page.click('#btn-more');
  assert.equal((await menu(page)).open, false, 'a second click closes it');
  await page.click('#btn-more');
  await page.click('#more-menu [data-act="details"]');
  assert.equal(await isOpen(page, 'details-dialog'), true);
});

editorTest('Apps ↗ in the "⋯" menu opens the page of all apps in a window of its own', { url: WITH_APPS, viewport: NARROW }, async ({ page, context }) => {
  await page.click('#btn-more');
  const [opened] = await Promise.all([context.waitForEvent('page'), page.click('#menu-apps')]);
  assert.equal(await opened.evaluate(() => window.opener), null);
  assert.equal((await menu(page)).open, false);
  await opened.close();
});
