'use strict';
// Start-up, the stored plan, collapse map and saved templates, the debounced and page-hide writes,
// and storage that fails.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const {
  KEYS, launchBrowser, outlineDoc, openEditor, readRows, readNames, text, storedValue, storedDoc, row,
  outlineOf, idsOf,
} = require('./lib/planner-fixtures.js');

const PLAN = outlineDoc(`
web/
  src/
    main.ts # entry point
    util/
  docs/
    guide.md
  README.md
`);
const STARTER_OUTLINE = [
  'my-project/', '  src/', '    app/', '      layout.tsx', '      page.tsx', '    components/',
  '      nestwork-tree.tsx', '      toolbar.tsx', '    lib/', '      tree-model.ts', '  public/',
  '    favicon.svg', '  package.json', '  README.md',
];

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

// A change that takes a snapshot and saves: convert the empty folder "util" to a file and back.
async function changePlan(page) {
  await row(page, 'web/src/util').click();
  await page.click('#inspector [data-act="toggle-type"]');
}

test('first start with empty storage: starter plan, root selected, nothing focused or written', async () => {
  const { context, page, errors } = await openEditor(browser);
  const rows = await readRows(page);
  assert.deepEqual(rows.map((r) => '  '.repeat(r.level - 1) + r.name + (r.type === 'folder' ? '/' : '')), STARTER_OUTLINE);
  assert.deepEqual(rows.filter((r) => r.selected === 'true').map((r) => r.name), ['my-project']);
  assert.equal(await text(page, '#inspector .inspector-name'), 'my-project/');
  assert.equal(await text(page, '#save-state'), 'Saved');
  assert.equal(await text(page, '#stats'), '6 folders · 8 files · depth 4');
  assert.equal(await page.evaluate(() => document.activeElement === document.body), true);
  assert.deepEqual(await page.evaluate(() => window.__writes), {});
  assert.equal(await storedValue(page, 'doc'), null);
  assert.equal(await page.isDisabled('#btn-undo'), true);
  assert.equal(await page.isDisabled('#btn-redo'), true);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the stored plan comes back with its ids, notes and collapsed folders; a reload keeps what was changed', async () => {
  const { context, page, errors } = await openEditor(browser, { stored: { doc: PLAN, collapsed: { 'web/docs': true } }, clock: true });
  let rows = await readRows(page);
  assert.deepEqual(rows.map((r) => r.id), ['web', 'web/src', 'web/src/main.ts', 'web/src/util', 'web/docs', 'web/README.md']);
  assert.equal(rows.find((r) => r.id === 'web/docs').expanded, 'false');
  assert.equal(rows.find((r) => r.id === 'web/src/main.ts').note, true);

  // Change the plan and the collapse state, let the write happen, then reload.
  await changePlan(page);
  await row(page, 'web/src').locator('.twisty').click();
  await page.clock.runFor(300);
  assert.equal(await text(page, '#save-state'), 'Saved');
  await page.reload();
  rows = await readRows(page);
  assert.deepEqual(rows.map((r) => r.id), ['web', 'web/src', 'web/docs', 'web/README.md']);
  assert.equal(rows.find((r) => r.id === 'web/src').expanded, 'false');
  assert.equal(rows.find((r) => r.id === 'web/docs').expanded, 'false');
  assert.deepEqual(rows.filter((r) => r.selected === 'true').map((r) => r.id), ['web']);
  assert.equal(await page.isDisabled('#btn-undo'), true);
  const doc = await storedDoc(page);
  assert.deepEqual(idsOf(doc.root), idsOf(PLAN.root));
  assert.equal(doc.root.children[0].children[0].note, 'entry point');
  assert.deepEqual(JSON.parse(await storedValue(page, 'collapsed')), { 'web/docs': true, 'web/src': true });
  assert.deepEqual(errors, []);
  await context.close();
});

test('stored ids that are missing or repeated are replaced, so ids stay unique', async () => {
  const doc = outlineDoc('r/\n  a\n  b\n  c');
  doc.root.children[1].id = 'r/a';
  doc.root.children[2].id = '';
  const { context, page } = await openEditor(browser, { stored: { doc } });
  const ids = (await readRows(page)).map((r) => r.id);
  assert.equal(ids[0], 'r');
  assert.equal(ids[1], 'r/a');
  assert.equal(new Set(ids).size, 4);
  await context.close();
});

// Values that cannot be a plan: the starter plan is shown and the value is overwritten at the next write.
const BAD_DOCS = [
  ['text that is not JSON', '{"version":1,"root":'],
  ['a number', '42'],
  ['a string', '"my-project"'],
  ['null', 'null'],
  ['an empty value', ''],
];
for (const [label, value] of BAD_DOCS) {
  test(`a stored plan that is ${label} gives the starter plan and is overwritten`, async () => {
    const { context, page, errors } = await openEditor(browser, { stored: { doc: value }, clock: true });
    assert.equal((await readNames(page)).length, 14);
    assert.equal(await storedValue(page, 'doc'), value);
    await page.click('#btn-add-file');
    await page.keyboard.press('Enter');
    await page.clock.runFor(300);
    const doc = await storedDoc(page);
    assert.deepEqual(outlineOf(doc.root).slice(-1), ['  new-file']);
    assert.deepEqual(errors, []);
    await context.close();
  });
}

test('a stored collapse map or template list of the wrong kind is ignored', async () => {
  const cases = [
    { collapsed: '["web/src"]', templates: '{"name":"x","doc":{}}' },
    { collapsed: 'not json', templates: '[1, null, "x", {"name": 3, "doc": {}}, {"name": "no doc"}, {"name": "kept", "doc": {"name": "k"}}]' },
  ];
  for (const stored of cases) {
    const { context, page, errors } = await openEditor(browser, { stored: { doc: PLAN, ...stored } });
    assert.equal((await readRows(page)).find((r) => r.id === 'web/src').expanded, 'true');
    await page.click('#btn-templates');
    const names = await page.$$eval('#template-list .template-row strong', (nodes) => nodes.map((n) => n.textContent));
    assert.deepEqual(names, stored.templates.includes('kept') ? ['kept'] : []);
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test('changes are written once, 300 ms after the last of a burst, and "Saving…" shows until then', async () => {
  const { context, page } = await openEditor(browser, { stored: { doc: PLAN }, clock: true });
  await row(page, 'web/src').click();
  for (const act of ['down', 'down', 'up']) {
    await page.click(`#inspector [data-act="${act}"]`);
    await page.clock.runFor(200);
  }
  assert.equal(await text(page, '#save-state'), 'Saving…');
  assert.deepEqual(await page.evaluate(() => window.__writes), {});
  await page.clock.runFor(99);
  assert.deepEqual(await page.evaluate(() => window.__writes), {});
  await page.clock.runFor(1);
  assert.deepEqual(await page.evaluate(() => window.__writes), { [KEYS.doc]: 1, [KEYS.collapsed]: 1 });
  assert.equal(await text(page, '#save-state'), 'Saved');
  assert.deepEqual(outlineOf((await storedDoc(page)).root).slice(0, 2), ['web/', '  docs/']);
  // Selecting, filtering and opening a dialog never write.
  await row(page, 'web/README.md').click();
  await page.fill('#search', 'read');
  await page.click('#btn-export');
  await page.clock.runFor(1000);
  assert.deepEqual(await page.evaluate(() => window.__writes), { [KEYS.doc]: 1, [KEYS.collapsed]: 1 });
  await context.close();
});

test('leaving the page or hiding it writes at once', async () => {
  const { context, page } = await openEditor(browser, {
    stored: { doc: PLAN },
    clock: true,
    init: `Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => window.__visibility || 'visible' });`,
  });
  // Hidden: the write happens although the timer has not run; visible again: nothing is written.
  await changePlan(page);
  await page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
  assert.deepEqual(await page.evaluate(() => window.__writes), {});
  await page.evaluate(() => { window.__visibility = 'hidden'; document.dispatchEvent(new Event('visibilitychange')); });
  assert.equal((await page.evaluate(() => window.__writes))[KEYS.doc], 1);
  assert.equal(await text(page, '#save-state'), 'Saved');
  assert.equal((await storedDoc(page)).root.children[0].children[1].type, 'file');

  // A change followed by a reload within 300 ms is written by the page-hide write.
  await page.evaluate(() => { window.__visibility = 'visible'; });
  await page.click('#inspector [data-act="toggle-type"]');
  await page.reload();
  assert.equal((await readRows(page)).find((r) => r.id === 'web/src/util').type, 'folder');
  await context.close();
});

// Storage that fails: the page keeps working in memory and says that nothing was saved.
const FAULTS = [
  { label: 'throws when read', fault: { read: true }, start: 'starter', write: 'Saved' },
  { label: 'throws when written (quota)', fault: { write: true }, start: 'stored', write: 'Not saved — storage blocked' },
  { label: 'is disabled', fault: { disabled: true }, start: 'starter', write: 'Not saved — storage blocked' },
  { label: 'fails only for the collapse map', fault: { write: true, keys: [KEYS.collapsed] }, start: 'stored', write: 'Not saved — storage blocked' },
];
for (const { label, fault, start, write } of FAULTS) {
  test(`storage that ${label}`, async () => {
    const { context, page, errors } = await openEditor(browser, { stored: { doc: PLAN }, fault, clock: true });
    const names = await readNames(page);
    assert.equal(names[0], start === 'starter' ? 'my-project' : 'web');
    assert.equal(await text(page, '#save-state'), 'Saved');

    // Two changes, each followed by its write: the text tells the outcome every time, memory keeps both.
    for (let i = 1; i <= 2; i += 1) {
      await page.click('#btn-add-file');
      await page.keyboard.press('Enter');
      await page.clock.runFor(300);
      assert.equal(await text(page, '#save-state'), write);
      assert.equal((await readNames(page)).filter((n) => n === 'new-file').length, i);
      // A document written before a failing collapse-map write stays written.
      if (fault.keys) assert.equal(outlineOf((await storedDoc(page)).root).filter((l) => l.trim() === 'new-file').length, i);
    }

    // When storage works again, the next write succeeds and stores everything held in memory.
    await page.evaluate(() => { window.__storageFault = {}; });
    await page.click('#inspector [data-act="toggle-type"]');
    await page.clock.runFor(300);
    assert.equal(await text(page, '#save-state'), 'Saved');
    const doc = await storedDoc(page);
    assert.equal(outlineOf(doc.root).filter((line) => line.trim().startsWith('new-file')).length, 2);
    assert.deepEqual(errors, []);
    await context.close();
  });
}

test('a template that cannot be written is not kept, in memory or in the dialog', async () => {
  const { context, page, errors } = await openEditor(browser, { fault: { write: true, keys: [KEYS.templates] }, clock: true });
  page.removeAllListeners('dialog');
  page.on('dialog', (dialog) => dialog.accept(dialog.defaultValue()));
  await page.click('#btn-templates');
  await page.click('#btn-save-template');
  assert.equal(await text(page, '#toast'), 'Storage is full — template not kept');
  assert.equal(await page.locator('#template-list .template-row').count(), 0);
  await page.evaluate(() => { window.__storageFault = {}; });
  await page.click('#btn-save-template');
  assert.equal(await page.locator('#template-list .template-row').count(), 1);
  assert.equal(JSON.parse(await storedValue(page, 'templates')).length, 1);
  assert.deepEqual(errors, []);
  await context.close();
});
