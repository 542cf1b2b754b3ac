'use strict';
// Several plans: the plan list with counts and last change, New plan, Open, Rename, Duplicate and Delete;
// the single plan an earlier version stored as the first of the list, untouched; the plan in use at
// close opened at the next start; a template started as a new plan; another window's plans.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const {
  STORAGE_KEY, COLLAPSED_KEY, planDoc, readNames, readRows, text, storedValue, storedPlanText, defineEditorTests, history,
  waitForToast, planKeys, currentPlanKeys, waitForSaveState: saved,
} = require('./lib/editor-session.js');
const { profileTest } = require('./lib/profile.js');

const editorTest = defineEditorTests();

const PLAN = planDoc('web/\n  src/\n    main.ts # entry point\n  docs/\n    guide.md\n  README.md');

// The plan list as shown: per row its name, its details and its buttons.
function listed(page) {
  return page.$$eval('#plan-list .template-row', (rows) => rows.map((row) => ({
    name: row.querySelector('.template-option strong').textContent,
    detail: row.querySelector('.template-option span').textContent,
    current: row.querySelector('.template-option').getAttribute('aria-current') === 'true',
    buttons: [...row.querySelectorAll('.btn')].map((b) => b.textContent),
  })));
}

async function openList(page) {
  if (!(await page.evaluate(() => document.getElementById('plans-dialog').open))) await page.click('#btn-plans');
  // Plans stored by an earlier version are read to be described.
  await page.waitForFunction(() => ![...document.querySelectorAll('#plan-list strong')].some((s) => s.textContent === '…'));
  return listed(page);
}

function rowButton(page, plan, label) {
  return page.locator('#plan-list .template-row').filter({ has: page.locator('strong', { hasText: new RegExp(`^${plan}$`) }) })
    .locator('.btn', { hasText: label });
}

async function openPlan(page, name) {
  await page.locator('#plan-list .template-option').filter({ has: page.locator('strong', { hasText: new RegExp(`^${name}$`) }) }).click();
  await waitForToast(page, `Opened “${name}”`);
}

// A new plan, named in its root's rename box as it opens.
async function newPlan(page, name) {
  await openList(page);
  await page.click('#btn-new-plan');
  assert.equal(await page.inputValue('#tree .row-rename'), 'new-plan');
  await page.keyboard.press('Control+a');
  await page.keyboard.type(name);
  await page.keyboard.press('Enter');
  await saved(page);
}

const CHANGED = /^changed (\d\d:\d\d( [AP]M)?|\d+ \w+)$/;

editorTest('the plan an earlier version stored is the first of the list, its stored text untouched until it changes',
  { doc: PLAN, collapsed: ['web/docs'] }, async ({ page }) => {
    const before = await storedPlanText(page, STORAGE_KEY);
    assert.deepEqual(await openList(page), [{ name: 'web', detail: '3 folders · 3 files · open now', current: true, buttons: ['Rename', 'Duplicate', 'Delete'] }]);
    await newPlan(page, 'api');
    assert.equal(await storedPlanText(page, STORAGE_KEY), before, 'switching away wrote nothing over it');
    const rows = await openList(page);
    assert.deepEqual(rows.map((r) => [r.name, r.current]), [['api', true], ['web', false]]);
    assert.equal(rows[0].detail, '1 folder · 0 files · open now');
    assert.match(rows[1].detail.replace('3 folders · 3 files · ', ''), /^(not saved yet|changed .*)$/);
    // Opened again: the same plan, ids, note and collapsed folder, and nothing written.
    await openPlan(page, 'web');
    assert.deepEqual((await readRows(page)).map((r) => [r.id, r.expanded]),
      [['web', 'true'], ['web/src', 'true'], ['web/src/main.ts', null], ['web/docs', 'false'], ['web/README.md', null]]);
    assert.equal(await storedPlanText(page, STORAGE_KEY), before);
  });

editorTest('New plan: an empty root named at once; Open brings back the other plan as it was, with its own history and no filter',
  { doc: PLAN, clock: true }, async ({ page }) => {
    await page.click('#tree .row[data-id="web/README.md"]');
    await page.keyboard.press('Delete');
    await page.fill('#search', 'src');
    await newPlan(page, 'api');
    assert.deepEqual(await readNames(page), ['api']);
    assert.equal(await page.inputValue('#search'), '');
    // Its history holds its own rename only.
    await page.click('#btn-undo');
    assert.deepEqual(await readNames(page), ['new-plan']);
    assert.deepEqual(await history(page), { undo: false, redo: true });
    await page.click('#btn-redo');
    const keys = await currentPlanKeys(page);
    assert.notEqual(keys.doc, STORAGE_KEY);
    assert.equal((await storedValue(page, keys.doc)).root.name, 'api');

    await openList(page);
    await openPlan(page, 'web');
    assert.deepEqual(await readNames(page), ['web', 'src', 'main.ts', 'docs', 'guide.md']);
    assert.deepEqual(await history(page), { undo: false, redo: false });
    assert.equal(await page.evaluate(() => document.activeElement.dataset.id), 'web');
    const rows = await openList(page);
    assert.deepEqual(rows.map((r) => [r.name, r.current]), [['web', true], ['api', false]]);
    assert.match(rows[1].detail, /^1 folder · 0 files · /);
    assert.match(rows[1].detail.replace('1 folder · 0 files · ', ''), CHANGED);
  });

editorTest('Rename: the plan in use as an edit of its root, another plan where it is stored; empty names are refused',
  { doc: PLAN }, async ({ page, answer }) => {
    await newPlan(page, 'api');
    await openList(page);
    await answer('  ');
    await rowButton(page, 'web', 'Rename').click();
    assert.equal(await text(page, '#toast'), 'A plan needs a name');
    await answer('website');
    await rowButton(page, 'web', 'Rename').click();
    await waitForToast(page, 'Plan renamed');
    assert.equal((await storedValue(page, STORAGE_KEY)).root.name, 'website');
    await answer('api-v2');
    await rowButton(page, 'api', 'Rename').click();
    assert.deepEqual((await listed(page)).map((r) => r.name), ['api-v2', 'website']);
    assert.deepEqual(await readNames(page), ['api-v2']);
    await page.keyboard.press('Escape');
    await page.click('#btn-undo');
    assert.deepEqual(await readNames(page), ['api']);
  });

editorTest('Duplicate copies a plan with its ids under "name copy"; Delete asks, and the plan in use gives way to the one changed last',
  { doc: PLAN, collapsed: ['web/docs'] }, async ({ page, answer }) => {
    await openList(page);
    await rowButton(page, 'web', 'Duplicate').click();
    await waitForToast(page, 'Plan duplicated');
    assert.deepEqual((await listed(page)).map((r) => r.name), ['web', 'web copy']);
    await rowButton(page, 'web', 'Duplicate').click();
    await waitForToast(page, 'Plan duplicated');
    assert.deepEqual((await listed(page)).map((r) => r.name).sort(), ['web', 'web copy', 'web copy 2']);
    await openPlan(page, 'web copy');
    assert.deepEqual((await readRows(page)).map((r) => [r.id, r.expanded]).slice(3),
      [['web/docs', 'false'], ['web/README.md', null]]);

    // Dismissed: nothing goes. Accepted: the plan goes from the list and from storage.
    await openList(page);
    await answer(false);
    await rowButton(page, 'web copy 2', 'Delete').click();
    assert.equal((await listed(page)).length, 3);
    const copyKeys = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('nestwork.planner.doc.') && k !== 'nestwork.planner.doc.v1'));
    await answer(true);
    await rowButton(page, 'web copy 2', 'Delete').click();
    await waitForToast(page, 'Plan deleted');
    assert.deepEqual((await listed(page)).map((r) => r.name), ['web copy', 'web']);
    const left = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('nestwork.planner.doc.') && k !== 'nestwork.planner.doc.v1'));
    assert.equal(left.length, copyKeys.length - 1);

    // The plan in use deleted: the other plan opens.
    await answer(true);
    await rowButton(page, 'web copy', 'Delete').click();
    await page.waitForFunction(() => document.querySelectorAll('#plan-list .template-row').length === 1);
    assert.deepEqual(await listed(page), [{ name: 'web', detail: '3 folders · 3 files · open now', current: true, buttons: ['Rename', 'Duplicate', 'Delete'] }]);
    assert.deepEqual(await readNames(page), ['web', 'src', 'main.ts', 'docs', 'README.md']);
    assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('nestwork.planner.current.v1'))), '');
  });

editorTest('"Start it as a new plan": a template opens as a plan of its own, asking nothing, and the plan before stays as it was',
  { doc: PLAN }, async ({ page }) => {
    const before = await storedPlanText(page, STORAGE_KEY);
    await page.click('#btn-templates');
    await page.check('#template-as-plan');
    await page.click('#template-list .template-option[data-id="sample"]');
    await waitForToast(page, 'Started from Sample project');
    assert.equal((await readNames(page))[0], 'my-project');
    assert.equal(await storedPlanText(page, STORAGE_KEY), before);
    const rows = await openList(page);
    assert.deepEqual(rows.map((r) => [r.name, r.current]), [['my-project', true], ['web', false]]);
  });

editorTest('a plan kept aside is listed with Export and Discard', { doc: '{"version":1,"root":' }, async ({ page, answer }) => {
  const rows = await openList(page);
  assert.deepEqual(rows.map((r) => [r.name, r.detail, r.buttons]), [
    ['my-project', '6 folders · 8 files · open now', ['Rename', 'Duplicate', 'Delete']],
    ['Plan that could not be read', 'kept aside', ['Export', 'Discard']],
  ]);
  const [download] = await Promise.all([page.waitForEvent('download'), rowButton(page, 'Plan that could not be read', 'Export').click()]);
  assert.equal(fs.readFileSync(await download.path(), 'utf8'), '{"version":1,"root":');
  await answer(true);
  await rowButton(page, 'Plan that could not be read', 'Discard').click();
  assert.equal((await listed(page)).length, 1);
  assert.equal(await page.evaluate((k) => localStorage.getItem(k), STORAGE_KEY), null);
});

profileTest('the plan in use when the browser closes is the one at the next start, and another window\'s new plan shows in the open list', async (profile) => {
  const [a, b] = await profile.start({ doc: PLAN }, {});
  await openList(b.page);
  await newPlan(a.page, 'api');
  await b.page.waitForFunction(() => document.querySelectorAll('#plan-list .template-row').length === 2);
  assert.deepEqual((await listed(b.page)).map((r) => [r.name, r.current]), [['web', true], ['api', false]]);
  // The window closed last tells which plan comes next.
  await b.page.close();
  await profile.stop();
  const [again] = await profile.start({});
  assert.deepEqual(await readNames(again.page), ['api']);
  assert.deepEqual((await openList(again.page)).map((r) => r.name), ['api', 'web']);
  const keys = planKeys('');
  assert.equal((await storedValue(again.page, keys.doc)).root.name, 'web');
  assert.equal(await again.page.evaluate((k) => localStorage.getItem(k), COLLAPSED_KEY), null);
});
