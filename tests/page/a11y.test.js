'use strict';
// axe-core audits of the page in the states a user meets: no critical or serious violation in any of them.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { AxeBuilder } = require('@axe-core/playwright');
const { PAGE_URL, openPlanner } = require('../lib/browser.js');
const { sharedBrowser } = require('./lib/editor-session.js');

// One saved template, so that the picker also lists "Your templates" with its remove button.
const SAVED_TEMPLATES = JSON.stringify([{
  id: 'tpl-lxyz0001', name: 'service plan', savedAt: '2024-05-01T10:00:00.000Z',
  doc: { version: 1, root: { id: 's', name: 'service', type: 'folder', note: '', children: [
    { id: 't', name: 'main.go', type: 'file', note: '', children: [] }] } },
}]);

const STATES = [
  { name: 'the starter plan', act: async () => {} },
  { name: 'a filter without matches', act: async (page) => page.fill('#search', 'no-such-name') },
  { name: 'an open inline rename', act: async (page) => { await page.click('.row[data-type="file"]'); await page.keyboard.press('F2'); } },
  { name: 'the export dialog', act: async (page) => page.click('#btn-export') },
  { name: 'the import dialog', act: async (page) => page.click('#btn-import') },
  { name: 'the template dialog with a saved template', act: async (page) => page.click('#btn-templates'),
    init: `localStorage.setItem('nestwork.planner.templates.v1', ${JSON.stringify(SAVED_TEMPLATES)});` },
  { name: 'the details dialog', act: async (page) => page.click('#btn-details') },
  { name: 'several rows selected', act: async (page) => { await page.click('.row[data-type="file"]'); await page.keyboard.press('Shift+ArrowUp'); await page.keyboard.press('Shift+ArrowUp'); } },
  { name: 'the rows\' menu', act: async (page) => { await page.click('.row[data-type="file"]'); await page.keyboard.press('Shift+F10'); } },
  { name: 'the narrow layout', act: async () => {}, viewport: { width: 560, height: 860 } },
  // The page's own question, over the tree and over another dialog.
  { name: 'a question', act: async (page) => { await page.click('.row[aria-level="2"]'); await page.keyboard.press('Delete'); } },
  { name: 'a text question over the template dialog', act: async (page) => { await page.click('#btn-templates'); await page.click('#btn-save-template'); } },
  { name: 'a message shown inside a dialog', act: async (page) => { await page.click('#btn-import'); await page.click('#btn-apply-import'); } },
  { name: 'the open "⋯" menu with the Apps link', act: async (page) => page.click('#btn-more'), viewport: { width: 560, height: 860 }, query: '?apps=1' },
  { name: 'the top bar with the Apps link', act: async () => {}, query: '?apps=1' },
];

const browser = sharedBrowser();

for (const state of STATES) {
  test(`axe finds no critical or serious violation with ${state.name}`, async (t) => {
    const { context, page, errors } = await openPlanner(browser(), {
      viewport: state.viewport || { width: 1280, height: 860 },
      init: state.init ? [state.init] : [],
      url: PAGE_URL + (state.query || ''),
    });
    try {
      await state.act(page);
      const { violations } = await new AxeBuilder({ page }).analyze();
      const describe = (v) => `${v.impact} ${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`;
      for (const v of violations) t.diagnostic(describe(v));
      assert.deepEqual(violations.filter((v) => v.impact === 'critical' || v.impact === 'serious').map(describe), []);
      assert.deepEqual(errors.map(String), []);
    } finally {
      await context.close();
    }
  });
}
