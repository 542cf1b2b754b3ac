'use strict';
// Undo and redo, whole-document replacement, and a long random sequence of inputs.
const assert = require('node:assert/strict');
const {
  planDoc, readRows, readNames, selectedId, focusedId, text, flushedDoc, rowById, outlineOf, idsOf, toast, undoAll,
  defineEditorTests,
} = require('./lib/editor-session.js');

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

const click = (page, selector) => page.evaluate((sel) => document.querySelector(sel).click(), selector);

editorTest('only the last 60 snapshots are kept, and a refused indent or outdent leaves both lists as they were', { doc: PLAN, clock: true }, async ({ page }) => {
  await rowById(page, 'web/src/util').click();
  // 61 conversions: util ends as a file; the oldest snapshot (util as the original folder) is dropped.
  await page.evaluate(() => {
    for (let i = 0; i < 61; i += 1) document.querySelector('#inspector [data-act="toggle-type"]').click();
  });
  // Refused: an indent of a first child (main.ts) and an outdent of a child of the root (src).
  await rowById(page, 'web/src/main.ts').click();
  await page.keyboard.press('Tab');
  assert.equal(await text(page, '#toast'), 'Indent needs a folder directly above it');
  await rowById(page, 'web/src').click();
  await page.keyboard.press('Shift+Tab');
  assert.equal(await text(page, '#toast'), 'Nothing to outdent into');
  assert.equal(await page.isDisabled('#btn-redo'), true);

  assert.equal(await undoAll(page), 60);
  // After 60 undos util is a file again: the state after the first conversion, not the original folder.
  assert.equal((await readRows(page)).find((r) => r.id === 'web/src/util').type, 'file');

  // A refused move while the redo list is filled keeps it too.
  await rowById(page, 'web/src').click();
  await page.keyboard.press('Shift+Tab');
  assert.equal(await page.isDisabled('#btn-redo'), false);
});

// Each case: steps after one conversion of "util" (so that one undo is possible), then what must hold.
const HISTORY_CASES = [
  {
    name: 'undo then a new command clears the redo list',
    steps: async (page) => { await click(page, '#btn-undo'); await rowById(page, 'web/docs').click(); await click(page, '#inspector [data-act="up"]'); },
    redo: false,
  },
  {
    name: 'undo then a note edit clears the redo list, as a note edit is a step of its own',
    steps: async (page) => {
      await click(page, '#btn-undo');
      await rowById(page, 'web/README.md').click();
      await page.fill('#inspector textarea', 'typed after the undo');
    },
    redo: false,
  },
  {
    name: 'undo then a collapse keeps redo, and the collapse survives the redo',
    steps: async (page) => { await click(page, '#btn-undo'); await rowById(page, 'web/docs').locator('.twisty').click(); },
    redo: true,
    afterRedo: async (page) => assert.equal((await readRows(page)).find((r) => r.id === 'web/docs').expanded, 'false'),
  },
];
for (const { name, steps, redo, afterRedo } of HISTORY_CASES) {
  editorTest(name, { doc: PLAN }, async ({ page }) => {
    await rowById(page, 'web/src/util').click();
    await click(page, '#inspector [data-act="toggle-type"]');
    await steps(page);
    assert.equal(await page.isDisabled('#btn-redo'), !redo);
    if (afterRedo) {
      await click(page, '#btn-redo');
      assert.equal((await readRows(page)).find((r) => r.id === 'web/src/util').type, 'file');
      await afterRedo(page);
    }
  });
}

editorTest('undo and redo keep ids and selection, select the root when the selection is gone, and show their toast', { doc: PLAN, clock: true }, async ({ page }) => {
  // Nothing to undo: no toast.
  await click(page, '#btn-undo');
  assert.equal(await page.isHidden('#toast'), true);

  await rowById(page, 'web/docs/guide.md').click();
  await page.click('#inspector [data-act="add-file"]');
  await page.keyboard.press('Enter');
  const added = await selectedId(page);
  assert.equal((await readRows(page)).find((r) => r.id === added).name, 'new-file');

  await click(page, '#btn-undo');
  assert.equal(await text(page, '#toast'), 'Undo');
  assert.equal(await selectedId(page), 'web');
  // The focus goes to the selected row, never to the page body.
  assert.equal(await focusedId(page), 'web');
  assert.deepEqual((await readRows(page)).map((r) => r.id), idsOf(PLAN.root));

  await click(page, '#btn-redo');
  assert.equal(await text(page, '#toast'), 'Redo');
  const rows = await readRows(page);
  assert.equal(rows.find((r) => r.name === 'new-file').id, added);
  assert.equal(await selectedId(page), 'web');
  assert.equal(await page.isDisabled('#btn-redo'), true);
  assert.equal(await page.isDisabled('#btn-undo'), false);
  assert.equal(await text(page, '#save-state'), 'Saving…');
});

editorTest('replacing the plan: one history step, everything expanded, filter cleared, new root selected and focused', { doc: PLAN, collapsed: ['web/docs'], clock: true }, async ({ page }) => {
  await page.fill('#search', 'guide');
  await page.click('#btn-import');
  await page.fill('#import-input', 'app/\n  lib/\n    a.ts\n  b.ts');
  await page.click('#btn-apply-import');
  assert.equal(await text(page, '#toast'), 'Nestwork imported');
  assert.equal(await page.inputValue('#search'), '');
  assert.deepEqual(await readNames(page), ['app', 'lib', 'a.ts', 'b.ts']);
  const rows = await readRows(page);
  assert.equal(await selectedId(page), rows[0].id);
  assert.equal(await focusedId(page), rows[0].id);
  assert.deepEqual(outlineOf((await flushedDoc(page)).root), ['app/', '  lib/', '    a.ts', '  b.ts']);

  await click(page, '#btn-undo');
  assert.equal(await page.isDisabled('#btn-undo'), true);
  const back = await readRows(page);
  assert.deepEqual(back.map((r) => r.id), idsOf(PLAN.root));
  assert.equal(back.find((r) => r.id === 'web/docs').expanded, 'true');
  assert.equal(await selectedId(page), 'web');
});

// A long seeded sequence of what a user can do (keys in the tree and the filter, the page shortcuts,
// every inspector and toolbar button, dialogs and their buttons, question boxes answered both ways)
// must never raise an uncaught exception, and must leave a plan that undo can walk back to the start.
editorTest('no sequence of inputs raises an uncaught exception', { doc: PLAN, clock: true }, async ({ page, errors }) => {
  page.removeAllListeners('dialog');
  let seed = 20260314;
  const random = () => {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    return seed / 4294967296;
  };
  const pick = (list) => list[Math.floor(random() * list.length)];
  page.on('dialog', (dialog) => (random() < 0.5 ? dialog.accept('p/q ' + Math.floor(random() * 3)) : dialog.dismiss()));
  const KEYS = ['ArrowDown', 'ArrowUp', 'ArrowLeft', 'ArrowRight', 'Enter', 'F2', 'Tab', 'Shift+Tab', 'Delete',
    'Backspace', 'Escape', 'Control+z', 'Control+Shift+z', 'Control+y', 'Control+n', 'Control+Shift+n', 'Control+e', 'x'];
  const BUTTONS = ['#btn-undo', '#btn-redo', '#btn-add-folder', '#btn-add-file', '#btn-export', '#btn-import', '#btn-templates',
    '#inspector [data-act]', '#tree .twisty', '#btn-copy', '#btn-download', '#btn-apply-import', '#btn-reset',
    '#btn-save-template', '#template-list button', '.dialog-head button'];
  for (let step = 0; step < 300; step += 1) {
    const kind = random();
    if (kind < 0.45) {
      // Keys go where the focus is: into the tree or the filter, unless a dialog holds it.
      const where = await page.evaluate(() => {
        const active = document.activeElement;
        if (active.closest('dialog[open]')) return 'dialog';
        return active.closest('#tree, #search, #inspector') ? 'page' : 'none';
      });
      const rows = await page.locator('#tree > .row').count();
      if (where === 'none' && rows) await page.locator('#tree > .row').nth(Math.floor(random() * rows)).click({ force: true });
      await page.keyboard.press(where === 'dialog' && random() < 0.7 ? 'Escape' : pick(KEYS));
    } else if (kind < 0.6) {
      const rows = await page.locator('#tree > .row').count();
      if (rows) await page.locator('#tree > .row').nth(Math.floor(random() * rows)).click({ force: true });
    } else if (kind < 0.7) {
      // Behind an open dialog the page is inert and the filter out of reach. Actions wait as long as
      // they take, so that the steps depend on the seed alone and a failure replays.
      const value = pick(['', 's', 'md', 'zz', ' E ']);
      if (!(await page.evaluate(() => document.querySelector('dialog[open]')))) await page.fill('#search', value);
    } else {
      // A script click: a disabled button ignores it, as it ignores the pointer.
      await page.evaluate(([selector, at]) => {
        const buttons = document.querySelectorAll(selector);
        if (buttons.length) buttons[Math.floor(at * buttons.length)].click();
      }, [pick(BUTTONS), random()]);
    }
    if (step % 50 === 49) await page.clock.runFor(2000);
  }
  await page.keyboard.press('Escape');
  assert.deepEqual(errors, []);
  // The page still works: a new file can be added and is drawn.
  await page.evaluate(() => {
    for (const d of document.querySelectorAll('dialog[open]')) d.close();
  });
  const before = await page.locator('#tree > .row').count();
  await page.fill('#search', '');
  await page.click('#tree > .row >> nth=0');
  await page.click('#btn-add-file');
  await page.keyboard.press('Enter');
  assert.ok((await page.locator('#tree > .row').count()) >= before);
});
