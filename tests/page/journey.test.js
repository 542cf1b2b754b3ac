'use strict';
// A new user's whole round: start from a template, shape and annotate the plan, reload, export it in
// every form, bring each export back in on another fresh profile, and keep the plan as a template.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const {
  openEditor, outline, flushedDoc, storedValue, select, row, action, history, lastToast, waitForToast, isOpen,
  downloadExport, reloadKeepingStorage, TEMPLATES_KEY, defineEditorTests,
} = require('./lib/editor-session.js');

const editorTest = defineEditorTests();

const SHAPED = `Shop Front/
  app/
    (marketing)/
      layout.tsx
      page.tsx
    api/
      health/
        route.ts
    globals.css
    layout.tsx
    page.tsx
  components/
    site-header.tsx
    ui/
      button.tsx
  lib/
    db.ts
    format.ts
    auth.ts
  public/
    favicon.ico
  tests/
    app.test.tsx
  next.config.ts
  package.json
  tsconfig.json
  docs/
    README.md`;
// With app/ collapsed.
const SHAPED_COLLAPSED = SHAPED.replace(/\n {4}.*(?=\n {2}components)/s, '');

const NOTES = { lib: 'Shared helpers', 'README.md': 'Start here\n"then" the app' };

// Depth, name, type and note of every node, in order.
function entries(root, withNotes) {
  const list = [];
  (function visit(n, depth) {
    list.push(withNotes ? [depth, n.name, n.type, n.note] : [depth, n.name, n.type]);
    n.children.forEach((c) => visit(c, depth + 1));
  })(root, 0);
  return list;
}

async function rename(page, name, text) {
  await select(page, name);
  await page.keyboard.press('F2');
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

async function addInto(page, name, button, text) {
  await select(page, name);
  await page.click(button);
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

async function note(page, name, text) {
  await select(page, name);
  await page.locator('#inspector textarea').fill(text);
}

test('a new user plans, reloads, exports, re-imports and keeps the plan as a template', async () => {
  const browser = editorTest.browser();
  const first = await openEditor(browser);
  const files = {};
  let shaped;
  try {
    const { page } = first;
    await page.click('#btn-templates');
    await first.answer(true);
    await page.click('#template-list .template-option[data-id="next-app"]');
    assert.equal(await lastToast(page), 'Started from Next.js app');

    await rename(page, 'next-app', 'Shop Front');
    await row(page, 'utils.ts').locator('.row-name').dblclick();
    await page.keyboard.type('format.ts');
    await page.keyboard.press('Enter');
    await addInto(page, 'lib', '#btn-add-file', 'auth.ts');
    await addInto(page, 'README.md', '#btn-add-folder', 'docs');
    await action(page, 'up').click();
    await select(page, 'README.md');
    await page.keyboard.press('Tab');
    for (const [name, text] of Object.entries(NOTES)) await note(page, name, text);
    assert.equal(await outline(page), SHAPED);
    await row(page, 'app').locator('.twisty').click();
    assert.equal(await outline(page), SHAPED_COLLAPSED);
    assert.equal(await row(page, 'lib').locator('.row-note').count(), 1);

    const idsBefore = await page.$$eval('#tree .row', (rows) => rows.map((r) => r.dataset.id));
    shaped = await flushedDoc(page);
    await reloadKeepingStorage(page);
    assert.equal(await outline(page), SHAPED_COLLAPSED, 'the plan comes back with app/ still collapsed');
    assert.deepEqual(await page.$$eval('#tree .row', (rows) => rows.map((r) => r.dataset.id)), idsBefore);
    assert.equal(await row(page, 'app').getAttribute('aria-expanded'), 'false');
    assert.equal(await row(page, 'app').locator('.twisty').textContent(), '▸');
    assert.deepEqual(await flushedDoc(page), shaped, 'ids and notes too');
    assert.equal(await page.locator('#inspector .inspector-name').textContent(), 'Shop Front/');
    assert.deepEqual(await history(page), { undo: false, redo: false });

    await page.click('#btn-export');
    for (const format of ['ascii', 'markdown', 'indented', 'paths', 'json']) {
      await page.selectOption('#export-format', format);
      files[format] = await downloadExport(page);
    }
    assert.deepEqual(Object.values(files).map((f) => f.name), [
      'shop-front-nestwork.txt', 'shop-front-nestwork.md', 'shop-front-nestwork.txt', 'shop-front-nestwork.txt', 'shop-front-nestwork.json',
    ]);
    assert.ok(files.ascii.bytes.toString('utf8').startsWith('Shop Front/\n├── app/\n│   ├── (marketing)/\n'));
    assert.deepEqual(first.errors.map(String), []);
  } finally {
    await first.context.close();
  }

  const second = await openEditor(browser);
  try {
    const { page } = second;
    for (const format of ['ascii', 'indented', 'markdown', 'json']) {
      await page.click('#btn-import');
      await page.setInputFiles('#import-file', { name: files[format].name, mimeType: 'text/plain', buffer: files[format].bytes });
      await waitForToast(page, 'File loaded — press Replace nestwork');
      await page.click('#btn-apply-import');
      assert.equal(await lastToast(page), 'Nestwork imported');
      const doc = await flushedDoc(page);
      const withNotes = format === 'json';
      assert.deepEqual(entries(doc.root, withNotes), entries(shaped.root, withNotes), `${format} comes back`);
      if (!withNotes) assert.ok(entries(doc.root, true).every((e) => e[3] === ''), 'text forms carry no notes');
      assert.equal(await outline(page), SHAPED, 'every folder expanded');
    }
    // The paths form reads back as the same plan, nested by its folders.
    await page.click('#btn-import');
    await page.fill('#import-input', files.paths.bytes.toString('utf8'));
    await page.click('#btn-apply-import');
    assert.deepEqual(entries((await flushedDoc(page)).root, false), entries(shaped.root, false));
    await page.click('#btn-undo');
    assert.deepEqual(entries((await flushedDoc(page)).root, true), entries(shaped.root, true));

    await page.click('#btn-templates');
    await second.answer(true);
    await page.click('#btn-save-template');
    assert.equal((await second.asked()).at(-1).defaultValue, 'Shop Front plan');
    assert.equal(await lastToast(page), 'Template saved');
    const [saved] = await storedValue(page, TEMPLATES_KEY);
    assert.equal(saved.name, 'Shop Front plan');
    await page.keyboard.press('Escape');

    await addInto(page, 'tests', '#btn-add-file', 'e2e.test.tsx');
    await page.click('#btn-templates');
    await second.answer('shop front plan', true);
    await page.click('#btn-save-template');
    assert.equal((await second.asked()).at(-1).message, 'Replace your saved template “Shop Front plan”?');
    assert.equal(await lastToast(page), 'Template replaced');
    const replaced = await storedValue(page, TEMPLATES_KEY);
    assert.deepEqual(replaced.map((t) => [t.id, t.name]), [[saved.id, 'shop front plan']]);
    assert.deepEqual(replaced[0].doc, await flushedDoc(page));

    await second.answer(true);
    await page.click('#template-list button[aria-label="Remove template shop front plan"]');
    assert.equal(await lastToast(page), 'Template removed');
    assert.deepEqual(await storedValue(page, TEMPLATES_KEY), []);
    assert.equal(await page.locator('#template-list .template-row').count(), 0);
    assert.equal(await isOpen(page, 'template-dialog'), true);
    assert.ok(await row(page, 'e2e.test.tsx').count() === 1, 'the plan is untouched');
    assert.deepEqual(second.errors.map(String), []);
    assert.deepEqual(await second.unanswered(), []);
  } finally {
    await second.context.close();
  }
});
