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

// A message stays for its reading time: 1000 ms and 55 ms a character, at least 1800 ms and at most 7000 ms.
editorTest('a message shows for its reading time, and a newer one replaces it at once with its own', { doc: PLAN, clock: true }, async ({ page }) => {
  await rowById(page, 'web').click();
  await page.keyboard.press('Delete');
  assert.equal(await toast(page), 'The root node cannot be deleted');
  await page.clock.runFor(1000);
  await rowById(page, 'web/src').click();
  await page.keyboard.press('Shift+Tab');
  assert.equal(await text(page, '#toast'), 'Nothing to outdent into');
  await page.clock.runFor(1000 + 55 * 23 - 1);
  assert.equal(await page.isVisible('#toast'), true);
  await page.clock.runFor(1);
  assert.equal(await page.isHidden('#toast'), true);
});

const LONG = 'n'.repeat(80);
const READING_CASES = [
  {
    name: 'a short one at least 1800 ms', said: 'Path copied', shownFor: 1800,
    act: async (page) => { await rowById(page, 'web/src').click(); await page.click('#inspector [data-act="copy-path"]'); },
  },
  {
    name: 'a longer one by its length', said: `Undo: rename “${LONG}”`, shownFor: 1000 + 55 * 95,
    act: async (page) => {
      await rowById(page, 'web/README.md').click();
      await page.keyboard.press('F2');
      await page.keyboard.type(LONG);
      await page.keyboard.press('Enter');
      await page.clock.runFor(7000);
      await page.click('#btn-undo');
    },
  },
  {
    name: 'a very long one at most 7000 ms', said: `Undo: rename “${LONG}” — filter cleared`, shownFor: 7000,
    act: async (page) => {
      await rowById(page, 'web/README.md').click();
      await page.keyboard.press('F2');
      await page.keyboard.type(LONG);
      await page.keyboard.press('Enter');
      await page.fill('#search', 'docs');
      await page.click('#btn-undo');
    },
  },
];
for (const c of READING_CASES) {
  editorTest(`reading time: ${c.name}`, { doc: PLAN, clock: true, contextOptions: { permissions: ['clipboard-write'] } }, async ({ page }) => {
    await c.act(page);
    await page.waitForFunction((said) => document.getElementById('toast-text').textContent === said, c.said);
    await page.clock.runFor(c.shownFor - 1);
    assert.equal(await page.isVisible('#toast'), true);
    await page.clock.runFor(1);
    assert.equal(await page.isHidden('#toast'), true);
  });
}

editorTest('a message waits under the pointer and while it has the focus; ✕ and Escape dismiss it', { doc: PLAN, clock: true }, async ({ page }) => {
  const showRefusal = async () => {
    await rowById(page, 'web').click();
    await page.keyboard.press('Delete');
    assert.equal(await toast(page), 'The root node cannot be deleted');
  };
  await showRefusal();
  await page.hover('#toast');
  await page.clock.runFor(20000);
  assert.equal(await page.isVisible('#toast'), true, 'held under the pointer');
  await page.mouse.move(1, 1);
  await page.clock.runFor(2704);
  assert.equal(await page.isVisible('#toast'), true, 'its whole time again once the pointer leaves');
  await page.clock.runFor(1);
  assert.equal(await page.isHidden('#toast'), true);

  await showRefusal();
  await page.click('#btn-toast-close');
  assert.equal(await page.isHidden('#toast'), true, '✕ dismisses it at once');

  // From the keyboard: into the message and out again, the focus back where it was.
  await showRefusal();
  await page.focus('#btn-toast-close');
  await page.clock.runFor(20000);
  assert.equal(await page.isVisible('#toast'), true, 'held while it has the focus');
  await page.keyboard.press('Escape');
  assert.equal(await page.isHidden('#toast'), true);
  assert.equal(await page.evaluate(() => document.activeElement.dataset.id), 'web');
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
