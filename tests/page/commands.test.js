'use strict';
// The editing commands in the real page: add, rename, delete, move, indent, outdent, convert, sort, copy
// path, notes and the page-wide shortcuts, each with its refusals and its effect on the undo history; the
// commands on several entries at once; cut, copy and paste.
const { describe } = require('node:test');
const assert = require('node:assert/strict');
const {
  planDoc, chainDoc, outline, shapeOf, normalizeOutline: o, flushedDoc, storedValue, row, select, action, history,
  undoAll, redoAll, toasts, lastToast, waitForToast, selectedName, isOpen, saveStates, waitForSaveState, COLLAPSED_KEY, defineEditorTests,
  selectSeveral, markedIds, idsOf,
} = require('./lib/editor-session.js');

const editorTest = defineEditorTests();

const WEB_OUTLINE = `
web/
  src/
    main.ts
    util/
  docs/
    guide.md
    api.md
    faq.md
  public/
    favicon.svg
  README.md`;
const WEB = planDoc(WEB_OUTLINE);

// The open rename input, if it has the focus: its text, its selection and its row.
function renameInput(page) {
  return page.evaluate(() => {
    const input = document.activeElement;
    if (!input || !input.classList.contains('row-rename')) return null;
    return { value: input.value, start: input.selectionStart, end: input.selectionEnd, rowId: input.closest('.row').dataset.id };
  });
}

// The note of a node as the flushed plan holds it.
async function noteOf(page, name) {
  const found = [];
  (function visit(n) {
    if (n.name === name) found.push(n.note);
    n.children.forEach(visit);
  })((await flushedDoc(page)).root);
  return found[0];
}

function focusedRowName(page) {
  return page.evaluate(() => {
    const el = document.activeElement;
    return el && el.classList.contains('row') ? el.querySelector('.row-name').textContent : null;
  });
}

describe('adding', () => {
  const cases = [
    {
      title: '"+ File" with a folder selected adds at the end of that folder',
      selectName: 'docs', trigger: (page) => page.click('#btn-add-file'), made: 'new-file',
      expect: WEB_OUTLINE.replace('    faq.md', '    faq.md\n    new-file'),
    },
    {
      title: '"+ Folder" with a file selected adds right after that file',
      selectName: 'main.ts', trigger: (page) => page.click('#btn-add-folder'), made: 'new-folder',
      expect: WEB_OUTLINE.replace('    main.ts', '    main.ts\n    new-folder/'),
    },
    {
      title: 'the inspector\'s "+ File inside" on a folder adds at its end',
      selectName: 'src', trigger: (page) => action(page, 'add-file').click(), made: 'new-file',
      expect: WEB_OUTLINE.replace('    util/', '    util/\n    new-file'),
    },
    {
      title: 'the inspector\'s "+ Folder beside" on a file adds next to the file',
      selectName: 'guide.md', trigger: (page) => action(page, 'add-folder').click(), made: 'new-folder',
      expect: WEB_OUTLINE.replace('    guide.md', '    guide.md\n    new-folder/'),
    },
    {
      title: 'Ctrl+N with the root selected adds a file at the end of the root',
      selectName: 'web', trigger: (page) => page.keyboard.press('Control+n'), made: 'new-file',
      expect: `${WEB_OUTLINE}\n  new-file`,
    },
    {
      title: 'Ctrl+Shift+N adds a folder into the selected folder',
      selectName: 'public', trigger: (page) => page.keyboard.press('Control+Shift+N'), made: 'new-folder',
      expect: WEB_OUTLINE.replace('    favicon.svg', '    favicon.svg\n    new-folder/'),
    },
    {
      title: 'adding into an empty folder makes it its only child',
      selectName: 'util', trigger: (page) => page.click('#btn-add-file'), made: 'new-file',
      expect: WEB_OUTLINE.replace('    util/', '    util/\n      new-file'),
    },
  ];
  for (const c of cases) {
    editorTest(c.title, { doc: WEB }, async ({ page }) => {
      await select(page, c.selectName);
      await c.trigger(page);
      const input = await renameInput(page);
      assert.ok(input, 'the rename opens on the new row with the focus');
      assert.deepEqual({ value: input.value, start: input.start, end: input.end },
        { value: c.made, start: 0, end: c.made.length }, 'the default name is wholly selected');
      assert.equal(await selectedName(page), c.made + (c.made === 'new-folder' ? '/' : ''));
      await page.keyboard.press('Enter');
      assert.equal(await outline(page), o(c.expect));
      assert.deepEqual(await history(page), { undo: true, redo: false });
      assert.equal(o(shapeOf((await flushedDoc(page)).root)), o(c.expect));
      await page.click('#btn-undo');
      assert.equal(await outline(page), o(WEB_OUTLINE));
    });
  }

  editorTest('typing replaces the default name, and add and rename are two history steps', { doc: WEB }, async ({ page }) => {
    await select(page, 'src');
    await page.click('#btn-add-file');
    await page.keyboard.type('index.ts');
    await page.keyboard.press('Enter');
    const named = WEB_OUTLINE.replace('    util/', '    util/\n    index.ts');
    assert.equal(await outline(page), o(named));
    assert.equal(await focusedRowName(page), 'index.ts');
    await page.click('#btn-undo');
    assert.equal(await outline(page), o(WEB_OUTLINE.replace('    util/', '    util/\n    new-file')));
    await page.click('#btn-undo');
    assert.equal(await outline(page), o(WEB_OUTLINE));
    assert.deepEqual(await history(page), { undo: false, redo: true });
    await page.click('#btn-redo');
    await page.click('#btn-redo');
    assert.equal(await outline(page), o(named));
  });

  editorTest('adding into a collapsed folder expands it and makes the new node its last child',
    { doc: WEB, collapsed: ['web/docs'] }, async ({ page }) => {
      assert.equal(await row(page, 'guide.md').count(), 0, 'the folder starts collapsed');
      await select(page, 'docs');
      await page.click('#btn-add-folder');
      await page.keyboard.press('Enter');
      assert.equal(await outline(page), o(WEB_OUTLINE.replace('    faq.md', '    faq.md\n    new-folder/')));
      await flushedDoc(page);
      assert.deepEqual(await storedValue(page, COLLAPSED_KEY), {});
    });

  editorTest('adding beside a file inside a collapsed folder leaves that folder collapsed',
    { doc: WEB, collapsed: ['web/docs'] }, async ({ page }) => {
      // The filter draws the collapsed folder's files; the new name does not match it, so no row is drawn.
      await page.fill('#search', 'guide');
      await select(page, 'guide.md');
      await page.click('#btn-add-file');
      assert.equal(await selectedName(page), 'new-file');
      assert.equal(await page.locator('.row-rename').count(), 0);
      await page.fill('#search', '');
      assert.equal(await outline(page), o(WEB_OUTLINE.replace(/\n    guide.md\n    api.md\n    faq.md/, '')));
      assert.equal(o(shapeOf((await flushedDoc(page)).root)), o(WEB_OUTLINE.replace('    guide.md', '    guide.md\n    new-file')));
      assert.deepEqual(await storedValue(page, COLLAPSED_KEY), { 'web/docs': true });
    });

  editorTest('adding twice gives two siblings of the same default name', { doc: WEB }, async ({ page }) => {
    await select(page, 'util');
    for (let i = 0; i < 2; i += 1) {
      await page.click('#btn-add-file');
      await page.keyboard.press('Enter');
    }
    assert.equal(await outline(page), o(WEB_OUTLINE.replace('    util/', '    util/\n      new-file\n      new-file')),
      'the second file goes after the first, which was selected');
  });

  // Adding under a filter clears the filter first: the new entry then shows, with its rename box open.
  editorTest('adding under a filter clears the filter, says so, and opens the rename box on the new entry',
    { doc: WEB }, async ({ page }) => {
      await page.fill('#search', 'main');
      await select(page, 'src');
      await page.click('#btn-add-file');
      assert.equal(await lastToast(page), 'Filter cleared');
      assert.equal(await page.inputValue('#search'), '');
      const box = await renameInput(page);
      assert.deepEqual({ ...box, rowId: undefined }, { value: 'new-file', start: 0, end: 8, rowId: undefined });
      await page.keyboard.type('index.ts');
      await page.keyboard.press('Enter');
      assert.equal(await outline(page), o(WEB_OUTLINE.replace('    util/', '    util/\n    index.ts')));
      // Without a filter nothing is said.
      await page.click('#btn-add-file');
      await page.keyboard.press('Escape');
      assert.equal((await toasts(page)).filter((t) => t === 'Filter cleared').length, 1);
    });

  // The four add buttons are disabled and say why; the keys, which cannot be disabled, say it in a message.
  editorTest('a root that is a file takes no new nodes until it is converted to a folder, and says so',
    { doc: planDoc('README.md') }, async ({ page }) => {
      const WHY = 'A root file holds no entries — convert it to a folder first';
      const addButtons = () => page.$$eval('#btn-add-file, #btn-add-folder, #inspector [data-act^="add-"]',
        (list) => list.map((b) => [b.textContent, b.disabled, b.title]));
      await select(page, 'README.md');
      assert.deepEqual(await addButtons(), [['+ Folder', true, WHY], ['+ File', true, WHY],
        ['+ Folder beside', true, WHY], ['+ File beside', true, WHY]]);
      for (const keys of ['Control+n', 'Control+Shift+N']) {
        await page.keyboard.press(keys);
        assert.equal(await lastToast(page), WHY);
        assert.equal(await outline(page), 'README.md');
        assert.equal(await page.locator('.row-rename').count(), 0);
      }
      assert.deepEqual(await history(page), { undo: false, redo: false });
      await action(page, 'toggle-type').click();
      assert.equal(await outline(page), 'README.md/');
      assert.deepEqual(await addButtons(), [['+ Folder', false, 'Add folder (Ctrl+Shift+N)'], ['+ File', false, 'Add file (Ctrl+N)'],
        ['+ Folder inside', false, ''], ['+ File inside', false, '']]);
      await page.click('#btn-add-file');
      await page.keyboard.press('Enter');
      assert.equal(await outline(page), 'README.md/\n  new-file');
    });
});

// The first name of an entry just added: Escape or an empty name takes the entry back with its history
// step; a typed path makes the folders on its way (reusing those there), all as the one step of the add.
describe("a new entry's first name", () => {
  const withdrawals = [
    ['Escape', async (page) => page.keyboard.press('Escape')],
    ['an empty name', async (page) => { await page.keyboard.press('Backspace'); await page.keyboard.press('Enter'); }],
    ['spaces only, left by a click elsewhere', async (page) => { await page.keyboard.type('   '); await row(page, 'api.md').click(); }],
  ];
  for (const [how, finish] of withdrawals) {
    editorTest(`${how} in the rename box of a new entry takes it back, leaving no history step`, { doc: WEB }, async ({ page }) => {
      await select(page, 'guide.md');
      await action(page, 'down').click();
      await page.click('#btn-add-file');
      await finish(page);
      const moved = WEB_OUTLINE.replace('    guide.md\n    api.md', '    api.md\n    guide.md');
      assert.equal(await outline(page), o(moved));
      assert.equal(o(shapeOf((await flushedDoc(page)).root)), o(moved));
      assert.equal(await undoAll(page), 1, 'only the move is left to undo');
      assert.deepEqual(await history(page), { undo: false, redo: true });
    });
  }

  editorTest('after Escape the selection and the focus go back to where they were', { doc: WEB }, async ({ page }) => {
    await select(page, 'api.md');
    await page.keyboard.press('Control+n');
    await page.keyboard.press('Escape');
    assert.equal(await selectedName(page), 'api.md');
    assert.equal(await focusedRowName(page), 'api.md');
  });

  editorTest('Escape in the rename box of an entry that was there before changes nothing, as always', { doc: WEB }, async ({ page }) => {
    await page.click('#btn-add-file');
    await page.keyboard.type('kept.md');
    await page.keyboard.press('Enter');
    await page.keyboard.press('F2');
    await page.keyboard.press('Escape');
    assert.equal(await outline(page), o(`${WEB_OUTLINE}\n  kept.md`));
  });

  // [typed, selected first, the plan after, the entry selected after]
  const paths = [
    ['src/utils/helpers.ts', 'web', WEB_OUTLINE.replace('    util/', '    util/\n    utils/\n      helpers.ts'), 'helpers.ts'],
    ['lib/x.ts', 'main.ts', WEB_OUTLINE.replace('    main.ts', '    main.ts\n    lib/\n      x.ts'), 'x.ts'],
    ['util/deep/a.ts', 'main.ts', WEB_OUTLINE.replace('    util/', '    util/\n      deep/\n        a.ts'), 'a.ts'],
    // Windows sees no letter case, nor does this; a backslash is a separator too.
    ['DOCS\\extra.md', 'web', WEB_OUTLINE.replace('    faq.md', '    faq.md\n    extra.md'), 'extra.md'],
    // A trailing separator names a folder; empty steps and spaces around them go.
    ['/public//  icons /', 'web', WEB_OUTLINE.replace('    favicon.svg', '    favicon.svg\n    icons/'), 'icons/'],
  ];
  for (const [typed, first, after, selected] of paths) {
    editorTest(`a new entry named "${typed}" makes the folders on its way, as one step`, { doc: WEB }, async ({ page }) => {
      await select(page, first);
      await page.click('#btn-add-file');
      await page.keyboard.type(typed);
      await page.keyboard.press('Enter');
      assert.equal(await outline(page), o(after));
      assert.equal(await selectedName(page), selected);
      assert.equal(await focusedRowName(page), selected.replace(/\/$/, ''));
      assert.equal(o(shapeOf((await flushedDoc(page)).root)), o(after));
      assert.equal(await undoAll(page), 1, 'one history step');
      assert.equal(await outline(page), o(WEB_OUTLINE));
      assert.equal(await redoAll(page), 1);
      assert.equal(await outline(page), o(after));
    });
  }

  editorTest('a path into a collapsed folder opens it', { doc: WEB, collapsed: ['web/docs'] }, async ({ page }) => {
    await page.click('#btn-add-file');
    await page.keyboard.type('docs/new.md');
    await page.keyboard.press('Enter');
    assert.equal(await outline(page), o(WEB_OUTLINE.replace('    faq.md', '    faq.md\n    new.md')));
    assert.equal(await focusedRowName(page), 'new.md');
  });

  editorTest('a slash typed into the name of an entry that was there before still becomes a hyphen', { doc: WEB }, async ({ page }) => {
    await select(page, 'main.ts');
    await page.keyboard.press('F2');
    await page.keyboard.type('a/b.ts');
    await page.keyboard.press('Enter');
    assert.equal(await outline(page), o(WEB_OUTLINE.replace('    main.ts', '    a-b.ts')));
  });

  editorTest('a path too deep for the nesting limit is refused and the new entry stays as it was added', { doc: chainDoc(79) }, async ({ page }) => {
    await select(page, 'd79');
    await page.click('#btn-add-file');
    await page.keyboard.type('a/b/c.md');
    await page.keyboard.press('Enter');
    assert.equal(await lastToast(page), 'Nesting is limited to 81 levels');
    const last = await page.$$eval('#tree .row', (rows) => rows.slice(-1).map((r) => [r.querySelector('.row-name').textContent, r.getAttribute('aria-level')]));
    assert.deepEqual(last, [['new-file', '81']]);
    assert.equal(await undoAll(page), 1, 'the add is still its own step');
  });
});

// A name longer than the limit is cut, and the page says so.
describe('names cut at 80 characters', () => {
  const LONG = 'n'.repeat(90);
  const cases = [
    ['a rename', async (page) => { await select(page, 'main.ts'); await page.keyboard.press('F2'); }, LONG, 'n'.repeat(80)],
    ['a new entry', async (page) => { await select(page, 'util'); await page.click('#btn-add-file'); }, LONG, 'n'.repeat(80)],
    ['a step of a typed path', async (page) => { await select(page, 'util'); await page.click('#btn-add-file'); }, `${LONG}/x.ts`, 'n'.repeat(80)],
  ];
  for (const [what, open, typed, kept] of cases) {
    editorTest(`${what}: the name keeps its first 80 characters, and a message says so`, { doc: WEB }, async ({ page }) => {
      await open(page);
      await page.fill('#tree .row-rename', typed);
      await page.keyboard.press('Enter');
      assert.ok((await outline(page)).split('\n').some((line) => line.trim().replace(/\/$/, '') === kept), 'the cut name');
      assert.equal(await lastToast(page), 'Name cut to 80 characters');
    });
  }

  editorTest('a name of exactly 80 characters says nothing', { doc: WEB }, async ({ page }) => {
    await select(page, 'main.ts');
    await page.keyboard.press('F2');
    await page.fill('#tree .row-rename', 'm'.repeat(80));
    await page.keyboard.press('Enter');
    assert.deepEqual(await toasts(page), []);
  });
});

describe('the nesting limit of 81 levels when adding', () => {
  const deepFile = { id: 'leaf', name: 'leaf.txt', type: 'file', note: '', children: [] };
  const deep = chainDoc(80, [deepFile]);
  const refusals = [
    ['"+ Folder"', (page) => page.click('#btn-add-folder')],
    ['"+ File"', (page) => page.click('#btn-add-file')],
    ['"+ Folder inside"', (page) => action(page, 'add-folder').click()],
    ['"+ File inside"', (page) => action(page, 'add-file').click()],
    ['Ctrl+N', (page) => page.keyboard.press('Control+n')],
  ];
  for (const [label, trigger] of refusals) {
    editorTest(`${label} inside a folder at depth 80 changes neither the plan nor the history`, { doc: deep }, async ({ page }) => {
      await select(page, 'd80');
      await trigger(page);
      assert.equal(await lastToast(page), 'Nesting is limited to 81 levels');
      assert.equal(await page.locator('.row-rename').count(), 0);
      assert.equal(await page.locator('#stats').textContent(), '81 folders · 1 file · depth 81');
      assert.deepEqual(await history(page), { undo: false, redo: false });
      assert.deepEqual(await flushedDoc(page), deep);
      assert.equal(await selectedName(page), 'd80/');
    });
  }

  editorTest('a file at depth 80 still takes a sibling, and a folder at depth 79 a child', { doc: deep }, async ({ page }) => {
    await select(page, 'leaf.txt');
    await page.click('#btn-add-file');
    await page.keyboard.press('Enter');
    await select(page, 'd79');
    await page.click('#btn-add-folder');
    await page.keyboard.press('Enter');
    const levels = await page.$$eval('#tree .row', (rows) => rows.slice(-3).map((r) => [r.querySelector('.row-name').textContent, r.getAttribute('aria-level')]));
    assert.deepEqual(levels, [['leaf.txt', '81'], ['new-file', '81'], ['new-folder', '81']]);
    assert.equal(await page.locator('#stats').textContent(), '82 folders · 2 files · depth 81');
  });
});

describe('inline rename', () => {
  // Each case opens the rename on main.ts, gives the input a text and finishes it.
  const cases = [
    { title: 'Enter commits a new name', text: 'index.ts', finish: 'Enter', name: 'index.ts', changed: true },
    { title: 'Escape cancels', text: 'index.ts', finish: 'Escape', name: 'main.ts', changed: false },
    { title: 'an empty text keeps the name', text: '', finish: 'Enter', name: 'main.ts', changed: false },
    { title: 'a text of spaces only keeps the name', text: '    ', finish: 'Enter', name: 'main.ts', changed: false },
    { title: 'the same name takes no history step', text: 'main.ts', finish: 'Enter', name: 'main.ts', changed: false },
    { title: 'a change of letter case counts', text: 'Main.ts', finish: 'Enter', name: 'Main.ts', changed: true },
    { title: 'slashes and backslashes become hyphens', text: 'a/b\\c.ts', finish: 'Enter', name: 'a-b-c.ts', changed: true },
    { title: 'white space is trimmed and runs of it become one space', text: '  two \t  words  ', finish: 'Enter', name: 'two words', changed: true },
    { title: 'a long name keeps its first 80 characters', text: 'x'.repeat(100), finish: 'Enter', name: 'x'.repeat(80), changed: true },
  ];
  for (const c of cases) {
    editorTest(c.title, { doc: WEB }, async ({ page }) => {
      await select(page, 'main.ts');
      await page.keyboard.press('F2');
      const input = await renameInput(page);
      assert.deepEqual({ value: input.value, start: input.start, end: input.end }, { value: 'main.ts', start: 0, end: 7 });
      await page.locator('.row-rename').fill(c.text);
      await page.keyboard.press(c.finish);
      assert.equal(await page.locator('.row-rename').count(), 0);
      assert.equal(await outline(page), o(WEB_OUTLINE.replace('main.ts', c.name)));
      assert.equal(await focusedRowName(page), c.name, 'the row comes back with the focus');
      assert.deepEqual(await history(page), { undo: c.changed, redo: false });
      if (c.changed) {
        assert.equal((await flushedDoc(page)).root.children[0].children[0].name, c.name);
        await page.click('#btn-undo');
        assert.equal(await outline(page), o(WEB_OUTLINE));
      }
    });
  }

  const openers = [
    ['Enter in the tree', async (page) => { await select(page, 'guide.md'); await page.keyboard.press('Enter'); }],
    ['the inspector\'s "Rename"', async (page) => { await select(page, 'guide.md'); await action(page, 'rename').click(); }],
    ['a double-click on a file', (page) => row(page, 'guide.md').locator('.row-name').dblclick()],
  ];
  for (const [label, open] of openers) {
    editorTest(`${label} opens the rename`, { doc: WEB }, async ({ page }) => {
      await open(page);
      const input = await renameInput(page);
      assert.deepEqual({ value: input.value, start: input.start, end: input.end, rowId: input.rowId },
        { value: 'guide.md', start: 0, end: 8, rowId: 'web/docs/guide.md' });
      assert.equal(await row(page, 'guide.md').count(), 0, 'the input stands in for the name');
    });
  }

  editorTest('the rename box takes the name\'s place; twisty, icon and note mark stay', {
    doc: planDoc('web/\n  src/\n    main.ts', { src: 'has a note' }),
  }, async ({ page }) => {
    await select(page, 'src');
    await page.keyboard.press('F2');
    const parts = await page.evaluate(() => {
      const input = document.activeElement;
      return { parts: [...input.closest('.row').children].map((el) => el.className), spellcheck: input.spellcheck, tag: input.tagName };
    });
    assert.deepEqual(parts, { parts: ['twisty', 'row-icon', 'row-rename', 'row-note'], spellcheck: false, tag: 'INPUT' });
  });

  editorTest('a node without a drawn row is not renamed', { doc: WEB }, async ({ page }) => {
    await select(page, 'guide.md');
    await page.fill('#search', 'main');
    await action(page, 'rename').click();
    assert.equal(await page.locator('.row-rename').count(), 0);
    assert.deepEqual(await history(page), { undo: false, redo: false });
  });

  editorTest('a double-click on an empty folder renames it', { doc: WEB }, async ({ page }) => {
    await row(page, 'util').locator('.row-name').dblclick();
    assert.equal((await renameInput(page)).value, 'util');
  });

  editorTest('losing the focus commits the rename', { doc: WEB }, async ({ page }) => {
    await select(page, 'faq.md');
    await page.keyboard.press('F2');
    await page.keyboard.type('help.md');
    await page.click('#search');
    assert.equal(await page.locator('.row-rename').count(), 0);
    assert.equal(await outline(page), o(WEB_OUTLINE.replace('faq.md', 'help.md')));
    assert.deepEqual(await history(page), { undo: true, redo: false });
  });

  // A click elsewhere commits the rename first, then does what it does; `renaming` is the rename box
  // that the click itself opens, with its whole text selected.
  const clicks = [
    ['the inspector\'s "Move up"', (page) => action(page, 'up').click(), 'web/\n  a.md\n  x.md\n  b.md', 'x.md', 2],
    ['another row', (page) => row(page, 'a.md').locator('.row-name').click(), 'web/\n  a.md\n  b.md\n  x.md', 'a.md', 1],
    ['"+ File"', (page) => page.click('#btn-add-file'), 'web/\n  a.md\n  b.md\n  x.md\n  new-file', 'new-file', 2,
      { value: 'new-file', start: 0, end: 8 }],
    ['the inspector\'s "Rename"', (page) => action(page, 'rename').click(), 'web/\n  a.md\n  b.md\n  x.md', 'x.md', 1,
      { value: 'x.md', start: 0, end: 4, rowId: 'web/c.md' }],
  ];
  for (const [target, click, expected, selected, steps, renaming] of clicks) {
    editorTest(`a click on ${target} commits the rename, then acts`, { doc: planDoc('web/\n  a.md\n  b.md\n  c.md') }, async ({ page }) => {
      await select(page, 'c.md');
      await page.keyboard.press('F2');
      await page.keyboard.type('x.md');
      await click(page);
      assert.equal(await outline(page), expected);
      assert.equal(await selectedName(page), selected);
      if (renaming) {
        const { rowId, ...box } = (await renameInput(page)) || {};
        assert.deepEqual(renaming.rowId ? { ...box, rowId } : box, renaming, 'the rename box the click opened');
        await page.keyboard.press('Enter');
      }
      assert.equal(await page.locator('.row-rename').count(), 0);
      assert.equal(await undoAll(page), steps);
    });
  }

  editorTest('keys typed into the rename stay in it', { doc: WEB }, async ({ page }) => {
    await select(page, 'api.md');
    await action(page, 'up').click(); // one step to undo
    await select(page, 'faq.md');
    await page.keyboard.press('F2');
    const keys = ['Control+z', 'Control+n', 'Control+Shift+N', 'Control+e', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'F2',
      'End', 'Backspace', 'Backspace', 'Backspace', 'Delete'];
    for (const key of keys) await page.keyboard.press(key);
    await page.keyboard.type('x');
    assert.equal((await renameInput(page)).value, 'faqx', 'the keys edited the text and did nothing else');
    assert.equal(await isOpen(page, 'export-dialog'), false);
    await page.keyboard.press('Escape');
    assert.equal(await outline(page), o(WEB_OUTLINE.replace('    guide.md\n    api.md', '    api.md\n    guide.md')));
    assert.equal(await undoAll(page), 1);
  });
});

describe('deleting', () => {
  const DELETE_OUTLINE = `
root/
  a.txt
  lib/
    one/
      x.ts
    two/
      y.ts
  only/
    child.md
  z.txt`;
  const doc = planDoc(DELETE_OUTLINE);
  const cases = [
    { title: 'a file goes without a question and its next sibling is selected', name: 'a.txt', key: 'Delete', question: null, after: 'lib/', removed: ['  a.txt'] },
    { title: 'the last child selects its previous sibling', name: 'z.txt', key: 'Backspace', question: null, after: 'only/', removed: ['  z.txt'] },
    { title: 'an only child selects its parent', name: 'child.md', key: 'Delete', question: null, after: 'only/', removed: ['    child.md'] },
    {
      title: 'a folder asks with the count of everything inside it, at any depth', name: 'lib', key: 'Delete',
      question: 'Delete “lib” and its 4 nested item(s)?', answer: true, after: 'only/',
      removed: ['  lib/', '    one/', '      x.ts', '    two/', '      y.ts'],
    },
    { title: 'declining the question keeps everything', name: 'lib', key: 'Delete', question: 'Delete “lib” and its 4 nested item(s)?', answer: false, after: 'lib/', removed: [] },
    { title: 'a folder with one entry asks about 1 nested item', name: 'one', key: 'Backspace', question: 'Delete “one” and its 1 nested item(s)?', answer: true, after: 'two/', removed: ['    one/', '      x.ts'] },
  ];
  for (const c of cases) {
    editorTest(c.title, { doc }, async (s) => {
      const { page } = s;
      await select(page, c.name);
      if (c.question) await s.answer(c.answer);
      await page.keyboard.press(c.key);
      assert.deepEqual(await s.asked(), c.question ? [{ type: 'confirm', message: c.question, defaultValue: '', action: 'Delete' }] : []);
      const expected = o(DELETE_OUTLINE).split('\n').filter((line) => !c.removed.includes(line)).join('\n');
      assert.equal(await outline(page), expected);
      assert.equal(await selectedName(page), c.after);
      assert.deepEqual(await history(page), { undo: c.removed.length > 0, redo: false });
      if (c.removed.length) {
        assert.equal(await focusedRowName(page), c.after.replace(/\/$/, ''));
        await page.click('#btn-undo');
        assert.equal(await outline(page), o(DELETE_OUTLINE));
      }
    });
  }

  editorTest('the root cannot be deleted', { doc }, async (s) => {
    const { page } = s;
    await select(page, 'root');
    assert.equal(await action(page, 'delete').isDisabled(), true);
    for (const key of ['Delete', 'Backspace']) {
      await page.keyboard.press(key);
      assert.equal(await lastToast(page), 'The root node cannot be deleted');
    }
    assert.deepEqual(await s.asked(), []);
    assert.equal(await outline(page), o(DELETE_OUTLINE));
    assert.deepEqual(await history(page), { undo: false, redo: false });
  });

  editorTest('the inspector\'s "Delete" deletes the selected node', { doc }, async ({ page }) => {
    await select(page, 'y.ts');
    await action(page, 'delete').click();
    assert.equal(await row(page, 'y.ts').count(), 0);
    assert.equal(await selectedName(page), 'two/');
  });
});

describe('moving up and down', () => {
  const cases = [
    ['up', 'api.md', WEB_OUTLINE.replace('    guide.md\n    api.md', '    api.md\n    guide.md')],
    ['down', 'api.md', WEB_OUTLINE.replace('    api.md\n    faq.md', '    faq.md\n    api.md')],
    ['up', 'README.md', WEB_OUTLINE.replace('  public/\n    favicon.svg\n  README.md', '  README.md\n  public/\n    favicon.svg')],
    ['down', 'src', WEB_OUTLINE.replace('  src/\n    main.ts\n    util/\n  docs/\n    guide.md\n    api.md\n    faq.md',
      '  docs/\n    guide.md\n    api.md\n    faq.md\n  src/\n    main.ts\n    util/')],
  ];
  for (const [act, name, expected] of cases) {
    editorTest(`"Move ${act}" on ${name} trades places with its neighbour, subtree and all`, { doc: WEB }, async ({ page }) => {
      await select(page, name);
      await action(page, act).click();
      assert.equal(await outline(page), o(expected));
      assert.equal(await selectedName(page), name + (name === 'src' ? '/' : ''));
      assert.equal(await focusedRowName(page), name);
      assert.deepEqual(await history(page), { undo: true, redo: false });
      await page.click('#btn-undo');
      assert.equal(await outline(page), o(WEB_OUTLINE));
    });
  }
});

describe('indenting and outdenting', () => {
  const moves = [
    {
      title: 'Tab nests a node with its subtree at the end of the folder above it', name: 'docs', key: 'Tab',
      expect: WEB_OUTLINE.replace('    util/\n  docs/\n    guide.md\n    api.md\n    faq.md', '    util/\n    docs/\n      guide.md\n      api.md\n      faq.md'),
    },
    {
      title: 'Tab nests a node into an empty folder above it', name: 'public', key: 'Tab', doc: planDoc('r/\n  e/\n  public/\n    favicon.svg'),
      base: 'r/\n  e/\n  public/\n    favicon.svg', expect: 'r/\n  e/\n    public/\n      favicon.svg',
    },
    {
      title: 'Shift+Tab lifts a node out to sit right after its parent', name: 'guide.md', key: 'Shift+Tab',
      expect: WEB_OUTLINE.replace('    guide.md\n    api.md\n    faq.md\n', '    api.md\n    faq.md\n  guide.md\n'),
    },
    {
      title: 'the inspector\'s "Indent" nests the node', name: 'api.md', act: 'indent', doc: planDoc('r/\n  f/\n  api.md'),
      base: 'r/\n  f/\n  api.md', expect: 'r/\n  f/\n    api.md',
    },
    {
      title: 'the inspector\'s "Outdent" lifts the middle child, and its later sibling stays', name: 'api.md', act: 'outdent',
      expect: WEB_OUTLINE.replace('    api.md\n    faq.md\n', '    faq.md\n  api.md\n'),
    },
  ];
  for (const m of moves) {
    editorTest(m.title, { doc: m.doc || WEB }, async ({ page }) => {
      await select(page, m.name);
      if (m.key) await page.keyboard.press(m.key); else await action(page, m.act).click();
      assert.equal(await outline(page), o(m.expect));
      assert.equal(await focusedRowName(page), m.name);
      assert.deepEqual(await history(page), { undo: true, redo: false });
      await page.click('#btn-undo');
      assert.equal(await outline(page), o(m.base || WEB_OUTLINE));
    });
  }

  editorTest('a node indented into a collapsed folder stays selected without a drawn row',
    { doc: WEB, collapsed: ['web/src'] }, async ({ page }) => {
      await select(page, 'docs');
      await page.keyboard.press('Tab');
      assert.equal(await row(page, 'docs').count(), 0);
      assert.equal(await selectedName(page), 'docs/');
      assert.equal(await page.locator('#inspector .path-line').textContent(), 'web/src/docs/');
    });

  // Nodes for the nesting-limit cases, in stored form.
  const file = (id) => ({ id, name: id, type: 'file', note: '', children: [] });
  const folder = (id, children = []) => ({ id, name: id, type: 'folder', note: '', children });
  function tallFolder(id, height) {
    const top = folder(id);
    let node = top;
    for (let i = 1; i <= height; i += 1) { const next = folder(`${id}${i}`); node.children.push(next); node = next; }
    return top;
  }
  const LIMIT = 'Nesting is limited to 81 levels';
  const refusals = [
    { title: 'indent under a file', doc: WEB, name: 'api.md', press: 'Tab', toast: 'Indent needs a folder directly above it' },
    { title: 'indent of a first child', doc: WEB, name: 'main.ts', press: 'Tab', toast: 'Indent needs a folder directly above it' },
    { title: 'the inspector\'s "Indent" under a file', doc: WEB, name: 'faq.md', act: 'indent', toast: 'Indent needs a folder directly above it' },
    { title: 'outdent of a child of the root', doc: WEB, name: 'docs', press: 'Shift+Tab', toast: 'Nothing to outdent into' },
    { title: 'indent of a node at depth 80', doc: chainDoc(80, [file('x')]), name: 'x', press: 'Tab', toast: LIMIT },
    {
      title: 'indent of a subtree whose deepest node would pass depth 80',
      doc: { version: 1, root: folder('r', [folder('a'), tallFolder('b', 79)]) }, name: 'b', press: 'Tab', toast: LIMIT,
    },
  ];
  for (const c of refusals) {
    editorTest(`a refused ${c.title} shows its toast and leaves plan and history as they were`, { doc: c.doc }, async ({ page }) => {
      // Leave one step on each history list first.
      await select(page, c.doc.root.name);
      for (let i = 0; i < 2; i += 1) { await page.click('#btn-add-file'); await page.keyboard.press('Enter'); }
      await page.click('#btn-undo');
      const before = await flushedDoc(page);
      await select(page, c.name);
      if (c.press) await page.keyboard.press(c.press); else await action(page, c.act).click();
      assert.equal(await lastToast(page), c.toast);
      assert.deepEqual(await flushedDoc(page), before);
      assert.deepEqual(await history(page), { undo: true, redo: true });
      await page.click('#btn-redo');
      assert.equal((await flushedDoc(page)).root.children.filter((n) => n.name === 'new-file').length, 2);
      assert.equal(await undoAll(page), 2);
      assert.deepEqual(await flushedDoc(page), c.doc);
    });
  }

  editorTest('an indent at depth 79 into a folder beside it is allowed', { doc: chainDoc(79, [file('x')]) }, async ({ page }) => {
    await select(page, 'x');
    await page.keyboard.press('Tab');
    assert.equal(await page.locator('#stats').textContent(), '80 folders · 1 file · depth 81');
    assert.notEqual(await lastToast(page), LIMIT);
  });

  editorTest('a refused indent with 60 snapshots on the undo list keeps those same 60', { doc: WEB }, async ({ page }) => {
    await select(page, 'api.md');
    // 60 moves: api.md goes down and up in turn, so neighbouring snapshots differ.
    await page.evaluate(() => {
      for (let i = 0; i < 60; i += 1) {
        document.querySelector(`#inspector button[data-act="${i % 2 ? 'up' : 'down'}"]`).click();
      }
    });
    assert.equal(await outline(page), o(WEB_OUTLINE));
    await select(page, 'guide.md');
    await page.keyboard.press('Tab');
    assert.equal(await lastToast(page), 'Indent needs a folder directly above it');
    assert.deepEqual(await history(page), { undo: true, redo: false });
    assert.equal(await undoAll(page), 60);
    assert.equal(await outline(page), o(WEB_OUTLINE), 'the oldest snapshot is still the plan before the first move');
    await page.click('#btn-redo');
    assert.equal(await outline(page), o(WEB_OUTLINE.replace('    api.md\n    faq.md', '    faq.md\n    api.md')));
  });
});

describe('converting between folder and file', () => {
  editorTest('an empty folder becomes a file and back', { doc: WEB }, async ({ page }) => {
    await select(page, 'util');
    const button = action(page, 'toggle-type');
    assert.equal(await button.textContent(), 'Convert to file');
    await button.click();
    assert.equal(await outline(page), o(WEB_OUTLINE.replace('util/', 'util')));
    assert.equal(await action(page, 'toggle-type').textContent(), 'Convert to folder');
    assert.equal(await selectedName(page), 'util');
    const stored = await flushedDoc(page);
    assert.deepEqual(stored.root.children[0].children[1], { id: 'web/src/util', name: 'util', type: 'file', note: '', children: [] });
    await action(page, 'toggle-type').click();
    assert.equal(await outline(page), o(WEB_OUTLINE));
    assert.equal(await undoAll(page), 2);
  });

  editorTest('a file becomes an empty folder that takes children', { doc: WEB }, async ({ page }) => {
    await select(page, 'README.md');
    await action(page, 'toggle-type').click();
    await action(page, 'add-file').click();
    await page.keyboard.press('Enter');
    assert.equal(await outline(page), o(WEB_OUTLINE.replace('  README.md', '  README.md/\n    new-file')));
  });

  editorTest('an empty root folder converts to a root file', { doc: planDoc('solo/') }, async ({ page }) => {
    await select(page, 'solo');
    await action(page, 'toggle-type').click();
    assert.equal(await outline(page), 'solo');
    assert.equal(await page.locator('#stats').textContent(), '0 folders · 1 file · depth 1');
  });
});

describe('copying a path', () => {
  const cases = [
    ['a file', 'main.ts', 'web/src/main.ts'],
    ['a folder, which ends with a slash', 'util', 'web/src/util/'],
    ['the root folder', 'web', 'web/'],
  ];
  for (const [label, name, expected] of cases) {
    editorTest(`"Copy path" of ${label} puts it on the clipboard`, { doc: WEB, contextOptions: { permissions: ['clipboard-read', 'clipboard-write'] } }, async ({ page }) => {
      await select(page, name);
      await action(page, 'copy-path').click();
      await waitForToast(page, 'Path copied');
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), expected);
      assert.deepEqual(await history(page), { undo: false, redo: false });
    });
  }

  editorTest('without asynchronous clipboard writing "Copy path" goes through a temporary text area', {
    doc: WEB,
    contextOptions: { permissions: ['clipboard-read', 'clipboard-write'] },
    init: 'delete Clipboard.prototype.writeText;',
  }, async ({ page }) => {
    await select(page, 'docs');
    const areas = await page.locator('textarea').count();
    await action(page, 'copy-path').click();
    await waitForToast(page, 'Path copied');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'web/docs/');
    assert.equal(await page.locator('textarea').count(), areas);
  });

  editorTest('a clipboard that refuses the text gives "Copy failed"', {
    doc: WEB,
    init: 'Clipboard.prototype.writeText = function () { return Promise.reject(new DOMException("denied", "NotAllowedError")); };',
  }, async ({ page }) => {
    await select(page, 'main.ts');
    await action(page, 'copy-path').click();
    await waitForToast(page, 'Copy failed');
    assert.deepEqual(await toasts(page), ['Copy failed']);
  });
});

describe('sorting', () => {
  const MESSY = planDoc(`
web/
  README.md
  src/
    util10.ts
    Util2.ts
    lib/
  assets/
  a.md`);
  const SORTED = o(`
web/
  assets/
  src/
    lib/
    Util2.ts
    util10.ts
  a.md
  README.md`);
  const ways = [
    ['the inspector\'s Sort', (page) => page.click('#btn-sort')],
    ['Alt+Shift+S', (page) => page.keyboard.press('Alt+Shift+S')],
  ];
  for (const [name, sort] of ways) {
    editorTest(`${name} sorts the selected folder's whole subtree in one history step`, { doc: MESSY }, async ({ page }) => {
      await select(page, 'web');
      await sort(page);
      assert.equal(await outline(page), SORTED);
      assert.equal(await lastToast(page), 'Sorted “web”');
      await page.click('#btn-undo');
      assert.equal(await outline(page), o(shapeOf(MESSY.root)));
      assert.deepEqual(await history(page), { undo: false, redo: true });
    });
  }

  editorTest('Alt+Shift+S typed in the filter field sorts nothing', { doc: MESSY }, async ({ page }) => {
    await page.focus('#search');
    await page.keyboard.press('Alt+Shift+S');
    assert.equal(await outline(page), o(shapeOf(MESSY.root)));
  });
});

describe('notes', () => {
  editorTest('typing a note adds the row\'s note mark, keeps the focus and is one history step', { doc: WEB }, async ({ page }) => {
    await select(page, 'main.ts');
    const notes = page.locator('#inspector textarea');
    await notes.click();
    await page.keyboard.type('E');
    assert.equal(await row(page, 'main.ts').locator('.row-note').count(), 1);
    assert.equal(await row(page, 'main.ts').locator('.row-note').getAttribute('title'), 'Has notes');
    await page.keyboard.type('ntry point\n  indented line ');
    const state = await page.evaluate(() => {
      const el = document.activeElement;
      return { tag: el.tagName, value: el.value, caret: el.selectionStart, end: el.selectionEnd };
    });
    const text = 'Entry point\n  indented line ';
    assert.deepEqual(state, { tag: 'TEXTAREA', value: text, caret: text.length, end: text.length });
    await waitForSaveState(page);
    const shown = await saveStates(page);
    assert.ok(shown.includes('Saving…'), 'the note edit showed "Saving…"');
    assert.equal(shown.at(-1), 'Saved');
    assert.equal((await storedValue(page, 'nestwork.planner.doc.v1')).root.children[0].children[0].note, text);
    assert.deepEqual(await history(page), { undo: true, redo: false });
    await page.keyboard.press('Control+a');
    await page.keyboard.press('Backspace');
    assert.equal(await row(page, 'main.ts').locator('.row-note').count(), 0);
    assert.equal((await flushedDoc(page)).root.children[0].children[0].note, '');
  });

  editorTest('one visit to the notes box is one history step: undo gives the note from before it, redo from after it', { doc: WEB }, async ({ page }) => {
    const notes = page.locator('#inspector textarea');
    await select(page, 'api.md');
    await action(page, 'up').click();
    await notes.click();
    await page.keyboard.type('first');
    await page.keyboard.type(' visit');
    await select(page, 'api.md');
    await notes.click();
    await page.keyboard.type(', second visit');
    await select(page, 'guide.md');
    const moved = o(WEB_OUTLINE.replace('    guide.md\n    api.md', '    api.md\n    guide.md'));

    await page.click('#btn-undo');
    assert.equal(await noteOf(page, 'api.md'), 'first visit', 'the second visit is undone as one step');
    await page.click('#btn-undo');
    assert.equal(await noteOf(page, 'api.md'), '', 'the first visit is undone as one step');
    assert.equal(await row(page, 'api.md').locator('.row-note').count(), 0);
    assert.equal(await outline(page), moved, 'the move before the visits stays');
    await page.click('#btn-redo');
    assert.equal(await noteOf(page, 'api.md'), 'first visit');
    await page.click('#btn-redo');
    assert.equal(await noteOf(page, 'api.md'), 'first visit, second visit');
    assert.deepEqual(await history(page), { undo: true, redo: false });

    // A note edit after an undo is a new step, so the redo list goes.
    await page.click('#btn-undo');
    await select(page, 'guide.md');
    await notes.fill('typed after the undo');
    assert.deepEqual(await history(page), { undo: true, redo: false });
  });

  editorTest('a note typed and put back as it was within one visit undoes to the same note', { doc: WEB }, async ({ page }) => {
    await select(page, 'main.ts');
    await page.locator('#inspector textarea').click();
    await page.keyboard.type('x');
    await page.keyboard.press('Backspace');
    await select(page, 'guide.md');
    await page.click('#btn-undo');
    assert.equal(await noteOf(page, 'main.ts'), '');
    assert.deepEqual(await history(page), { undo: false, redo: true });
  });

  editorTest('a note typed for a node hidden by the filter shows its mark once the row is drawn again', { doc: WEB }, async ({ page }) => {
    await select(page, 'faq.md');
    await page.fill('#search', 'main');
    await page.locator('#inspector textarea').fill('hidden for now');
    await page.fill('#search', '');
    assert.equal(await row(page, 'faq.md').locator('.row-note').count(), 1);
    assert.equal((await flushedDoc(page)).root.children[1].children[2].note, 'hidden for now');
  });

  editorTest('the notes box edits the node that was selected when it was drawn', { doc: WEB }, async ({ page }) => {
    await select(page, 'guide.md');
    await page.locator('#inspector textarea').fill('first');
    await select(page, 'faq.md');
    assert.equal(await page.locator('#inspector textarea').inputValue(), '');
    await page.locator('#inspector textarea').fill('second');
    await select(page, 'guide.md');
    assert.equal(await page.locator('#inspector textarea').inputValue(), 'first');
    const docs = (await flushedDoc(page)).root.children[1].children;
    assert.deepEqual(docs.map((n) => n.note), ['first', '', 'second']);
  });
});

describe('page-wide shortcuts', () => {
  // Before each case: api.md moved up, then faq.md moved up and that undone, so that both Undo and
  // Redo have a step; main.ts is selected.
  const DOCS = '    guide.md\n    api.md\n    faq.md';
  const BEFORE = WEB_OUTLINE.replace(DOCS, '    api.md\n    guide.md\n    faq.md');
  const REDONE = WEB_OUTLINE.replace(DOCS, '    api.md\n    faq.md\n    guide.md');
  const WITH_FILE = BEFORE.replace('    main.ts', '    main.ts\n    new-file');
  const WITH_FOLDER = BEFORE.replace('    main.ts', '    main.ts\n    new-folder/');
  const BOTH = { undo: true, redo: true };
  const cases = [
    { keys: 'Control+z', expect: WEB_OUTLINE, after: { undo: false, redo: true } },
    { keys: 'Meta+z', expect: WEB_OUTLINE, after: { undo: false, redo: true } },
    { keys: 'Control+Alt+z', expect: WEB_OUTLINE, after: { undo: false, redo: true } },
    { keys: 'Control+Shift+Z', expect: REDONE, after: { undo: true, redo: false } },
    { keys: 'Meta+Shift+Z', expect: REDONE, after: { undo: true, redo: false } },
    { keys: 'Control+y', expect: REDONE, after: { undo: true, redo: false } },
    { keys: 'Control+Shift+Y', expect: REDONE, after: { undo: true, redo: false } },
    { keys: 'Control+n', expect: WITH_FILE, after: { undo: true, redo: false }, rename: true },
    { keys: 'Meta+n', expect: WITH_FILE, after: { undo: true, redo: false }, rename: true },
    { keys: 'Control+Shift+N', expect: WITH_FOLDER, after: { undo: true, redo: false }, rename: true },
    { keys: 'Control+e', expect: BEFORE, after: BOTH, dialog: true },
    { keys: 'Control+Shift+E', expect: BEFORE, after: BOTH, dialog: true },
    { keys: 'z', expect: BEFORE, after: BOTH },
    { keys: 'Shift+N', expect: BEFORE, after: BOTH },
    { keys: 'Control+q', expect: BEFORE, after: BOTH },
  ];
  async function prepare(page) {
    await select(page, 'api.md');
    await action(page, 'up').click();
    await select(page, 'faq.md');
    await action(page, 'up').click();
    await page.click('#btn-undo');
    await select(page, 'main.ts');
    assert.equal(await outline(page), o(BEFORE));
  }
  for (const c of cases) {
    editorTest(`${c.keys} in the tree`, { doc: WEB }, async ({ page }) => {
      await prepare(page);
      await page.keyboard.press(c.keys);
      if (c.rename) {
        assert.ok(await renameInput(page), 'the rename opens on the new node');
        await page.keyboard.press('Enter');
      }
      if (c.dialog) {
        assert.equal(await isOpen(page, 'export-dialog'), true);
        await page.keyboard.press('Escape');
      }
      assert.equal(await isOpen(page, 'export-dialog'), false);
      assert.equal(await outline(page), o(c.expect));
      assert.deepEqual(await history(page), c.after);
    });
  }

  const ignored = [
    ['the filter field', (page) => page.click('#search')],
    ['the notes box', (page) => page.locator('#inspector textarea').click()],
    ['the export dialog', (page) => page.click('#btn-export')],
    ['the import dialog', (page) => page.click('#btn-import')],
    ['the template dialog', (page) => page.click('#btn-templates')],
    ['the export dialog without native dialogs', (page) => page.click('#btn-export'), 'delete HTMLDialogElement.prototype.showModal;'],
    ['the import dialog without native dialogs', async (page) => { await page.click('#btn-import'); await row(page, 'web').focus(); },
      'delete HTMLDialogElement.prototype.showModal;'],
  ];
  for (const [where, focus, init = []] of ignored) {
    editorTest(`shortcuts are ignored in ${where}`, { doc: WEB, init }, async ({ page }) => {
      await prepare(page);
      await focus(page);
      for (const keys of ['Control+z', 'Control+Shift+Z', 'Control+y', 'Control+n', 'Control+Shift+N', 'Control+e']) {
        await page.keyboard.press(keys);
      }
      assert.deepEqual(await history(page), BOTH);
      await page.keyboard.press('Escape');
      for (const id of ['export-dialog', 'import-dialog', 'template-dialog']) assert.equal(await isOpen(page, id), false);
      assert.equal(await outline(page), o(BEFORE));
      assert.equal(o(shapeOf((await flushedDoc(page)).root)), o(BEFORE));
    });
  }
});

describe('several entries at once', () => {
  // Each case: the rows selected (Ctrl+click), what is done, the plan after; always one history step,
  // and the same rows still selected unless `selected` names others.
  const cases = [
    {
      title: 'Delete removes two files without a question', names: ['main.ts', 'api.md'], act: (page) => page.keyboard.press('Delete'),
      expect: WEB_OUTLINE.replace('    main.ts\n', '').replace('    api.md\n', ''), selected: ['web/src/util'],
    },
    {
      title: '"Move up" moves each block of neighbours up by one', names: ['api.md', 'faq.md', 'README.md'], act: (page) => action(page, 'up').click(),
      expect: WEB_OUTLINE.replace('    guide.md\n    api.md\n    faq.md', '    api.md\n    faq.md\n    guide.md')
        .replace('  public/\n    favicon.svg\n  README.md', '  README.md\n  public/\n    favicon.svg'),
    },
    {
      title: 'Alt+ArrowDown moves a folder and a file of another folder down', names: ['src', 'guide.md'], act: (page) => page.keyboard.press('Alt+ArrowDown'),
      expect: WEB_OUTLINE.replace('  src/\n    main.ts\n    util/\n  docs/\n    guide.md\n    api.md',
        '  docs/\n    api.md\n    guide.md').replace('    faq.md\n', '    faq.md\n  src/\n    main.ts\n    util/\n'),
    },
    {
      title: 'Tab nests a block into the folder above it, keeping its order', names: ['docs', 'public'], act: (page) => page.keyboard.press('Tab'),
      expect: `web/\n  src/\n    main.ts\n    util/\n    docs/\n      guide.md\n      api.md\n      faq.md\n    public/\n      favicon.svg\n  README.md`,
    },
    {
      title: 'Shift+Tab lifts entries of two folders out, each just after its folder', names: ['util', 'faq.md'], act: (page) => page.keyboard.press('Shift+Tab'),
      expect: WEB_OUTLINE.replace('    util/\n', '').replace('    faq.md\n', '').replace('  docs/', '  util/\n  docs/').replace('  public/', '  faq.md\n  public/'),
    },
    {
      title: '"Convert to folders" makes every file a folder', names: ['guide.md', 'favicon.svg'], act: (page) => action(page, 'toggle-type').click(),
      expect: WEB_OUTLINE.replace('guide.md', 'guide.md/').replace('favicon.svg', 'favicon.svg/'),
    },
    {
      title: 'Ctrl+D puts a copy after each, and the copies are selected', names: ['main.ts', 'faq.md'], act: (page) => page.keyboard.press('Control+d'),
      expect: WEB_OUTLINE.replace('    main.ts\n', '    main.ts\n    main.ts copy\n').replace('    faq.md\n', '    faq.md\n    faq.md copy\n'),
      selected: (ids) => ids.filter((id) => !idsOf(WEB.root).includes(id)),
    },
  ];
  for (const c of cases) {
    editorTest(c.title, { doc: WEB }, async ({ page }) => {
      await selectSeveral(page, c.names);
      const chosen = await markedIds(page);
      assert.equal(chosen.length, c.names.length);
      await c.act(page);
      const doc = await flushedDoc(page);
      assert.equal(shapeOf(doc.root), o(c.expect));
      const marked = await markedIds(page);
      if (typeof c.selected === 'function') assert.deepEqual(marked, c.selected(idsOf(doc.root)));
      else assert.deepEqual(marked.sort(), (c.selected || chosen).slice().sort());
      assert.equal(await undoAll(page), 1, 'one history step');
      assert.equal(shapeOf((await flushedDoc(page)).root), o(WEB_OUTLINE));
    });
  }

  editorTest('deleting several that hold entries asks once with their count; declining keeps all', { doc: WEB }, async (s) => {
    const { page } = s;
    await selectSeveral(page, ['src', 'docs', 'README.md']);
    await s.answer(false, true);
    await page.keyboard.press('Delete');
    assert.equal(await outline(page), o(WEB_OUTLINE));
    await action(page, 'delete').click();
    assert.deepEqual((await s.asked()).map((d) => [d.message, d.action]), Array(2).fill(['Delete 3 entries and their 5 nested item(s)?', 'Delete']));
    assert.equal(await outline(page), o('web/\n  public/\n    favicon.svg'));
    assert.equal(await selectedName(page), 'public/');
    assert.equal(await undoAll(page), 1);
  });

  editorTest('commands that cannot apply to all are offered disabled, and refusals change nothing', { doc: WEB }, async ({ page }) => {
    await selectSeveral(page, ['src', 'guide.md']);
    const offered = async () => page.$$eval('#inspector button[data-act]:not([hidden])', (buttons) => buttons.map((b) => `${b.textContent}${b.disabled ? ' (disabled)' : ''}`));
    assert.deepEqual(await offered(), ['Move up (disabled)', 'Move down', 'Indent (disabled)', 'Outdent (disabled)', 'Convert (disabled)', 'Delete']);
    // Keys still reach the commands, which refuse.
    for (const key of ['Alt+ArrowUp', 'Tab', 'Alt+Shift+C']) await page.keyboard.press(key);
    await page.keyboard.press('Shift+Tab');
    assert.equal(await lastToast(page), 'Nothing to outdent into');
    assert.equal(await outline(page), o(WEB_OUTLINE));
    assert.deepEqual(await history(page), { undo: false, redo: false });
    // With the root among them: the root cannot go.
    await page.keyboard.press('Control+a');
    assert.equal(await action(page, 'delete').isDisabled(), true);
    await page.keyboard.press('Delete');
    assert.equal(await lastToast(page), 'The root node cannot be deleted');
    assert.equal(await outline(page), o(WEB_OUTLINE));
  });
});

describe('cut, copy and paste', () => {
  const CLIPBOARD = { permissions: ['clipboard-read', 'clipboard-write'] };
  const NOTED = planDoc(WEB_OUTLINE, { 'util': 'helpers only' });
  const clipboardText = (page) => page.evaluate(() => navigator.clipboard.readText());

  editorTest('Ctrl+C puts the entries on the clipboard as an ASCII tree; Ctrl+V puts copies with fresh ids and notes into the selected folder',
    { doc: NOTED, contextOptions: CLIPBOARD }, async ({ page }) => {
      await selectSeveral(page, ['src', 'README.md']);
      await page.keyboard.press('Control+c');
      assert.equal(await lastToast(page), 'Copied 2 entries');
      assert.equal(await clipboardText(page), '.\n├── src/\n│   ├── main.ts\n│   └── util/\n└── README.md');
      await select(page, 'public');
      await page.keyboard.press('Control+v');
      assert.equal(await lastToast(page), 'Pasted 2 entries');
      const doc = await flushedDoc(page);
      assert.equal(shapeOf(doc.root, { notes: true }), o(shapeOf(NOTED.root, { notes: true })
        .replace('    favicon.svg', '    favicon.svg\n    src/\n      main.ts\n      util/ # helpers only\n    README.md')));
      const ids = idsOf(doc.root);
      assert.equal(new Set(ids).size, ids.length, 'fresh ids');
      const pasted = doc.root.children[2].children.slice(1).map((n) => n.id);
      assert.deepEqual(await markedIds(page), pasted, 'the pasted entries are selected');
      assert.equal(await undoAll(page), 1, 'one history step');
    });

  editorTest('a paste beside a selected file takes "copy" names where a name is taken', { doc: WEB, contextOptions: CLIPBOARD }, async ({ page }) => {
    await selectSeveral(page, ['api.md', 'faq.md']);
    await page.keyboard.press('Control+c');
    await select(page, 'guide.md');
    await page.keyboard.press('Control+v');
    // Again beside the lead of what was pasted.
    await page.keyboard.press('Control+v');
    assert.equal(await outline(page), o(WEB_OUTLINE.replace('    guide.md', '    guide.md\n    api.md copy\n    api.md copy 2\n    faq.md copy 2\n    faq.md copy')));
  });

  editorTest('Ctrl+X removes the entries as one step; pasting them elsewhere moves them', { doc: WEB, contextOptions: CLIPBOARD }, async ({ page }) => {
    await selectSeveral(page, ['main.ts', 'faq.md']);
    await page.keyboard.press('Control+x');
    assert.equal(await lastToast(page), 'Cut 2 entries');
    assert.equal(await outline(page), o(WEB_OUTLINE.replace('    main.ts\n', '').replace('    faq.md\n', '')));
    assert.equal(await selectedName(page), 'util/');
    await select(page, 'public');
    await page.keyboard.press('Control+v');
    assert.equal(await outline(page), o(WEB_OUTLINE.replace('    main.ts\n', '').replace('    faq.md\n', '')
      .replace('    favicon.svg', '    favicon.svg\n    main.ts\n    faq.md')));
    assert.equal(await undoAll(page), 2);
    assert.deepEqual(await flushedDoc(page), WEB);
  });

  // Texts copied from elsewhere go through the reader; a root "." or a text without a root line
  // gives its entries.
  const TEXTS = [
    ['an indented list', 'assets/\n  logo.png', '    assets/\n      logo.png'],
    ['a Markdown list of two', '- assets/\n  - logo.png\n- LICENSE', '    assets/\n      logo.png\n    LICENSE'],
    ['a tree under "."', '.\n├── a.ts\n└── b/\n    └── c.ts', '    a.ts\n    b/\n      c.ts'],
    ['JSON', '{"version":1,"root":{"name":"cfg","type":"folder","children":[{"name":"app.yml","type":"file"}]}}', '    cfg/\n      app.yml'],
  ];
  for (const [label, text, added] of TEXTS) {
    editorTest(`pasting ${label} copied from elsewhere inserts it under the selected folder`, { doc: WEB, contextOptions: CLIPBOARD }, async ({ page }) => {
      await page.evaluate((t) => navigator.clipboard.writeText(t), text);
      await select(page, 'public');
      await page.keyboard.press('Control+v');
      assert.equal(await outline(page), o(WEB_OUTLINE.replace('    favicon.svg', `    favicon.svg\n${added}`)));
      assert.equal(await undoAll(page), 1);
    });
  }

  editorTest('the menu\'s Paste takes what was copied here when the clipboard cannot be read; a file root takes nothing', { doc: WEB }, async ({ page }) => {
    await select(page, 'util');
    await page.keyboard.press('Control+c');
    await select(page, 'docs');
    await page.keyboard.press('Shift+F10');
    await page.click('#row-menu [data-act="paste"]');
    await waitForToast(page, 'Pasted “util”');
    assert.equal(await outline(page), o(WEB_OUTLINE.replace('    faq.md', '    faq.md\n    util/')));
  });

  editorTest('a root that is a file takes no paste', { doc: planDoc('solo.txt'), contextOptions: CLIPBOARD }, async ({ page }) => {
    await page.evaluate(() => navigator.clipboard.writeText('a.ts'));
    await select(page, 'solo.txt');
    await page.keyboard.press('Control+v');
    assert.equal(await lastToast(page), 'A file root holds no entries');
    assert.deepEqual(await history(page), { undo: false, redo: false });
  });
});
