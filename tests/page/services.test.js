'use strict';
// The page services every part uses: toasts, dialogs in both modes, clipboard copy on both paths, and
// the name cleaner as the rename box applies it.
const assert = require('node:assert/strict');
const { planDoc, readRows, readNames, text, rowById, toast, defineEditorTests } = require('./lib/editor-session.js');

const editorTest = defineEditorTests();

const PLAN = planDoc(`
web/
  src/
    main.ts
    util/
  docs/
    guide.md
  README.md
`);

editorTest('a newer toast replaces the older one at once and is shown for 1800 ms from then', { doc: PLAN, clock: true }, async ({ page }) => {
  await rowById(page, 'web').click();
  await page.keyboard.press('Delete');
  assert.equal(await toast(page), 'The root node cannot be deleted');
  await page.clock.runFor(1000);
  await rowById(page, 'web/src').click();
  await page.keyboard.press('Shift+Tab');
  assert.equal(await text(page, '#toast'), 'Nothing to outdent into');
  await page.clock.runFor(1799);
  assert.equal(await page.isVisible('#toast'), true);
  await page.clock.runFor(1);
  assert.equal(await page.isHidden('#toast'), true);
});

// Dialog modes: native modal dialogs, and the fallback when the browser lacks showModal (and close).
const DIALOG_MODES = [
  { mode: 'native', remove: [] },
  { mode: 'fallback without showModal', remove: ['showModal'] },
  { mode: 'fallback without showModal and close', remove: ['showModal', 'close'] },
];
for (const { mode, remove } of DIALOG_MODES) {
  const init = remove.map((name) => `delete HTMLDialogElement.prototype.${name};`);
  editorTest(`dialogs in ${mode} mode: open, Escape, ✕, and no page shortcuts while open`, { doc: PLAN, init }, async ({ page }) => {
    for (const [button, id] of [['#btn-export', 'export-dialog'], ['#btn-import', 'import-dialog'], ['#btn-templates', 'template-dialog'],
      ['#btn-details', 'details-dialog']]) {
      for (const closeBy of ['Escape', '✕']) {
        await page.click(button);
        const open = await page.$eval(`#${id}`, (d) => ({ open: d.hasAttribute('open'), modal: d.matches(':modal') }));
        assert.deepEqual(open, { open: true, modal: remove.length === 0 });
        // Ctrl+Z and Ctrl+N do nothing in the page while a dialog is open.
        await page.keyboard.press('Control+n');
        await page.keyboard.press('Control+z');
        assert.equal((await readNames(page)).length, 7);
        if (closeBy === 'Escape') await page.keyboard.press('Escape');
        else await page.click(`#${id} .dialog-head button`);
        assert.equal(await page.$eval(`#${id}`, (d) => d.hasAttribute('open')), false, `${id} closed by ${closeBy}`);
      }
    }
    assert.equal(page.url().endsWith('index.html'), true);
    // Closed again, the shortcuts work.
    await page.keyboard.press('Control+n');
    assert.equal((await readNames(page)).length, 8);
  });
}

// Copy on both clipboard paths, checked on the real clipboard (read with permission granted). Without
// the asynchronous API the page falls back to a temporary text area and document.execCommand.
const copyPath = async (page) => {
  await rowById(page, 'web/src').click();
  await page.click('#inspector [data-act="copy-path"]');
};
const copyExport = async (page) => {
  await page.click('#btn-export');
  await page.click('#btn-copy');
};
const COPY_CASES = [
  { name: 'a path through the asynchronous clipboard', api: true, act: copyPath, toast: 'Path copied', copied: 'web/src/', focus: 'copy-path' },
  { name: 'a path through the text-area fallback', act: copyPath, toast: 'Path copied', copied: 'web/src/', focus: 'copy-path' },
  { name: 'the export, from its modal dialog, through the text-area fallback', act: copyExport, toast: 'Copied to clipboard', copied: 'web/\n├── src/', focus: 'btn-copy' },
  { name: 'a path through a refused text-area fallback', exec: 'false', act: copyPath, toast: 'Copy failed', focus: 'copy-path' },
  { name: 'a path through a throwing text-area fallback', exec: 'throw', act: copyPath, toast: 'Copy failed', focus: 'copy-path' },
];
for (const c of COPY_CASES) {
  const init = [`window.__readClipboard = navigator.clipboard.readText.bind(navigator.clipboard);
    window.__writeClipboard = navigator.clipboard.writeText.bind(navigator.clipboard);`];
  if (!c.api) init.push(`Object.defineProperty(Navigator.prototype, 'clipboard', { configurable: true, get: () => undefined });`);
  if (c.exec === 'false') init.push('document.execCommand = () => false;');
  if (c.exec === 'throw') init.push('document.execCommand = () => { throw new Error("denied"); };');
  const options = { doc: PLAN, init, clock: true, contextOptions: { permissions: ['clipboard-read', 'clipboard-write'] } };
  editorTest(`copy ${c.name}`, options, async ({ page }) => {
    // The clipboard is shared by the whole browser: start each case from a known text.
    await page.evaluate(() => window.__writeClipboard('before the copy'));
    await c.act(page);
    assert.equal(await toast(page), c.toast);
    const clip = await page.evaluate(() => window.__readClipboard());
    if (c.copied) assert.ok(clip.startsWith(c.copied), JSON.stringify(clip));
    else assert.equal(clip, 'before the copy');
    // The temporary text area is gone and the focus is back on the button that was pressed.
    assert.equal(await page.locator('textarea:not(#export-output):not(#import-input):not(#inspector textarea)').count(), 0);
    assert.equal(await page.evaluate(() => document.activeElement.dataset.act || document.activeElement.id), c.focus);
  });
}

// The name cleaner, seen through renaming "main.ts".
const NAME_CASES = [
  ['    ', 'main.ts'],
  ['a/b\\c.ts', 'a-b-c.ts'],
  ['   padded   ', 'padded'],
  ['tabs\tand   runs', 'tabs and runs'],
  ['x'.repeat(100), 'x'.repeat(80)],
  [`${'y'.repeat(79)}  z`, `${'y'.repeat(79)} `],
];
editorTest('names are cleaned: slashes become hyphens, white space is collapsed and trimmed, 80 characters at most', { doc: PLAN }, async ({ page }) => {
  for (const [typed, expected] of NAME_CASES) {
    await rowById(page, 'web/src/main.ts').click();
    await page.keyboard.press('F2');
    await page.fill('#tree .row-rename', typed);
    await page.keyboard.press('Enter');
    assert.equal((await readRows(page)).find((r) => r.id === 'web/src/main.ts').name, expected, JSON.stringify(typed));
  }
});
