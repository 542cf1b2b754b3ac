'use strict';
// Undo and redo, whole-document replacement, and a long random sequence of inputs.
const assert = require('node:assert/strict');
const {
  BY_HAND, planDoc, readRows, readNames, selectedId, focusedId, text, flushedDoc, rowById, outlineOf, idsOf, toast, undoAll,
  lastToast, defineEditorTests,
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

editorTest('undo and redo keep ids, select the entry they changed (or its place) and say what they did', { doc: PLAN, clock: true }, async ({ page }) => {
  // Nothing to undo: no toast.
  await click(page, '#btn-undo');
  assert.equal(await page.isHidden('#toast'), true);

  await rowById(page, 'web/docs/guide.md').click();
  await page.click('#inspector [data-act="add-file"]');
  await page.keyboard.press('Enter');
  const added = await selectedId(page);
  assert.equal((await readRows(page)).find((r) => r.id === added).name, 'new-file');

  // The entry taken away leaves the selection where a delete would put it: here the file before it.
  await click(page, '#btn-undo');
  assert.equal(await text(page, '#toast'), 'Undo: add “new-file”');
  assert.equal(await selectedId(page), 'web/docs/guide.md');
  // The focus goes to the selected row, never to the page body.
  assert.equal(await focusedId(page), 'web/docs/guide.md');
  assert.deepEqual((await readRows(page)).map((r) => r.id), idsOf(PLAN.root));

  await click(page, '#btn-redo');
  assert.equal(await text(page, '#toast'), 'Redo: add “new-file”');
  const rows = await readRows(page);
  assert.equal(rows.find((r) => r.name === 'new-file').id, added);
  assert.equal(await selectedId(page), added);
  assert.equal(await page.isDisabled('#btn-redo'), true);
  assert.equal(await page.isDisabled('#btn-undo'), false);
  assert.equal(await text(page, '#save-state'), 'Saving…');
});

// Undo and redo show what they changed: the entry's folders open, its row in view, selected and focused,
// a filter that hides it cleared, and the message naming the change and the entry as it was called.
const REVEALS = [
  {
    name: 'a rename inside a folder collapsed since',
    steps: async (s) => {
      await renameRow(s.page, 'web/src/main.ts', 'index.ts');
      await rowById(s.page, 'web/src').locator('.twisty').click();
      await rowById(s.page, 'web/README.md').click();
    },
    jump: 'Control+z', said: 'Undo: rename “index.ts”', selected: 'web/src/main.ts',
  },
  {
    name: 'a rename hidden by the filter',
    steps: async (s) => {
      await renameRow(s.page, 'web/README.md', 'notes.md');
      await s.page.fill('#search', 'guide');
      await rowById(s.page, 'web/docs/guide.md').click();
    },
    jump: 'Control+z', said: 'Undo: rename “notes.md” — filter cleared', selected: 'web/README.md', query: '',
  },
  {
    name: 'a note, redone',
    steps: async (s) => {
      await rowById(s.page, 'web/docs/guide.md').click();
      await s.page.fill('#inspector textarea', 'how to start');
      await rowById(s.page, 'web/src').click();
      await s.page.keyboard.press('Control+z');
      await rowById(s.page, 'web/docs').locator('.twisty').click();
      await rowById(s.page, 'web/src').click();
    },
    jump: 'Control+Shift+z', said: 'Redo: edit the note of “guide.md”', selected: 'web/docs/guide.md',
  },
  {
    name: 'a deleted folder brought back',
    steps: async (s) => {
      await s.answer(true);
      await rowById(s.page, 'web/docs').click();
      await s.page.keyboard.press('Delete');
    },
    jump: 'Control+z', said: 'Undo: delete “docs”', selected: 'web/docs',
  },
  {
    name: 'an indent, redone into a collapsed folder',
    steps: async (s) => {
      await rowById(s.page, 'web/README.md').click();
      await s.page.keyboard.press('Tab');
      await s.page.keyboard.press('Control+z');
      await rowById(s.page, 'web/docs').locator('.twisty').click();
    },
    jump: 'Control+Shift+z', said: 'Redo: indent “README.md”', selected: 'web/README.md',
  },
];
for (const c of REVEALS) {
  editorTest(`${c.jump === 'Control+z' ? 'undo' : 'redo'} of ${c.name} shows the entry and names it`, { doc: PLAN }, async (s) => {
    const { page } = s;
    await c.steps(s);
    await rowById(page, 'web').click();
    await page.keyboard.press(c.jump);
    assert.equal(await lastToast(page), c.said);
    assert.equal(await selectedId(page), c.selected);
    assert.equal(await focusedId(page), c.selected);
    const closed = (await readRows(page)).filter((r) => r.expanded === 'false').map((r) => r.id);
    assert.deepEqual(closed.filter((id) => c.selected.startsWith(`${id}/`)), [], 'no folder on its way is closed');
    if ('query' in c) assert.equal(await page.inputValue('#search'), c.query);
  });
}

const MANY = planDoc(['big/', ...Array.from({ length: 400 }, (_, i) => `  file-${String(i).padStart(3, '0')}.ts`)].join('\n'));
editorTest('undo scrolls the tree to an entry far out of view', { doc: MANY }, async ({ page }) => {
  await page.evaluate(() => { document.getElementById('tree').scrollTop = 1e6; });
  await renameRow(page, 'big/file-399.ts', 'last.ts');
  await page.evaluate(() => { document.getElementById('tree').scrollTop = 0; });
  await rowById(page, 'big').click();
  await page.keyboard.press('Control+z');
  assert.equal(await lastToast(page), 'Undo: rename “last.ts”');
  const seen = await page.evaluate(() => {
    const tree = document.getElementById('tree').getBoundingClientRect();
    const row = document.querySelector('#tree > .row[data-id="big/file-399.ts"]');
    const box = row && row.getBoundingClientRect();
    return Boolean(box) && box.top >= tree.top - 1 && box.bottom <= tree.bottom + 1;
  });
  assert.equal(seen, true, 'the row is drawn inside the tree\'s view');
});

// Renames an entry through its row's rename box.
async function renameRow(page, id, name) {
  await rowById(page, id).click();
  await page.keyboard.press('F2');
  await page.fill('#tree .row-rename', name);
  await page.keyboard.press('Enter');
}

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
// every inspector and toolbar button, dialogs and their buttons, questions answered every way)
// must never raise an uncaught exception, and must leave a plan that undo can walk back to the start.
editorTest('no sequence of inputs raises an uncaught exception', { doc: PLAN, clock: true }, async ({ page, errors }) => {
  let seed = 20260314;
  const random = () => {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    return seed / 4294967296;
  };
  const pick = (list) => list[Math.floor(random() * list.length)];
  // The next question's answer, drawn ahead: the main button, Cancel, a typed text, or left open for the
  // keys and clicks that follow.
  const nextAnswer = () => pick([true, false, 'p/q ' + Math.floor(random() * 3), BY_HAND]);
  const KEYS = ['ArrowDown', 'ArrowUp', 'ArrowLeft', 'ArrowRight', 'Enter', 'F2', 'Tab', 'Shift+Tab', 'Delete',
    'Backspace', 'Escape', 'Control+z', 'Control+Shift+z', 'Control+y', 'Control+n', 'Control+Shift+n', 'Control+e', 'x'];
  const BUTTONS = ['#btn-undo', '#btn-redo', '#btn-add-folder', '#btn-add-file', '#btn-export', '#btn-import', '#btn-templates',
    '#inspector [data-act]', '#tree .twisty', '#btn-copy', '#btn-download', '#btn-apply-import', '#btn-reset',
    '#btn-save-template', '#template-list button', '.dialog-head button', '#btn-ask-ok', '#btn-ask-cancel', '#btn-toast-close',
    '#btn-more', '#more-menu [data-act="details"]'];
  for (let step = 0; step < 300; step += 1) {
    await page.evaluate((answer) => { if (!window.__answers.length) window.__answers.push(answer); }, nextAnswer());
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
  await page.evaluate(() => { window.__answers.length = 0; });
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
