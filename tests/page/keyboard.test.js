'use strict';
// The keyboard's way in and out of the tree and where the focus goes: the tab order, F6, Escape, the
// shortcuts for moving, converting, duplicating, expanding and collapsing, the focus after commands,
// the rename box that leaves no selection behind, selecting several rows, and the rows' menu.
const assert = require('node:assert/strict');
const {
  planDoc, outline, shapeOf, normalizeOutline: o, flushedDoc, history, undoAll, selectedId, selectedName, rowById,
  readRows, action, idsOf, lastToast, TEMPLATES_KEY, storedValue, defineEditorTests, markedIds, selectSeveral,
} = require('./lib/editor-session.js');

const editorTest = defineEditorTests();

const WEB_OUTLINE = `
web/
  src/ # the code
    main.ts
    util/
      fmt.ts
  docs/
    guide.md
    api/
      ref.md
  README.md`;
const WEB = planDoc(WEB_OUTLINE);

function focused(page) {
  return page.evaluate(() => {
    const el = document.activeElement;
    if (!el || el === document.body) return 'body';
    const row = el.closest('#tree > .row');
    if (row) return `row ${row.dataset.id}`;
    return el.id ? `#${el.id}` : `${el.tagName.toLowerCase()} in #${el.closest('[id]').id}`;
  });
}

// ---------- a closed rename box ----------

const CLOSINGS = [['Escape', (page) => page.keyboard.press('Escape')],
  ['Enter', async (page) => { await page.keyboard.type('x.ts'); await page.keyboard.press('Enter'); }],
  ['a click on another row', (page) => rowById(page, 'web/README.md').click()]];
for (const [how, close] of CLOSINGS) {
  editorTest(`a rename box closed by ${how} leaves no selection or caret in the page`, { doc: WEB }, async ({ page }) => {
    await rowById(page, 'web/src/main.ts').click();
    await page.keyboard.press('F2');
    await close(page);
    assert.equal(await page.locator('.row-rename').count(), 0);
    const selection = await page.evaluate(() => {
      const s = getSelection();
      return { ranges: s.rangeCount, inStats: s.rangeCount > 0 && document.getElementById('stats').contains(s.anchorNode) };
    });
    assert.deepEqual(selection, { ranges: 0, inStats: false });
  });
}

// ---------- the tab order, F6 and Escape ----------

editorTest('Tab from the filter and the add buttons reaches the selected row and moves nothing', { doc: WEB }, async ({ page }) => {
  await rowById(page, 'web/docs').click();
  await page.click('#search');
  const stops = [];
  for (let i = 0; i < 3; i += 1) {
    await page.keyboard.press('Tab');
    stops.push(await focused(page));
  }
  assert.deepEqual(stops, ['#btn-add-folder', '#btn-add-file', 'row web/docs']);
  assert.deepEqual(await flushedDoc(page), WEB);
  assert.deepEqual(await history(page), { undo: false, redo: false });
  // Tab and Shift+Tab in the tree still indent and outdent.
  await page.keyboard.press('Tab');
  assert.equal((await readRows(page)).find((r) => r.id === 'web/docs').level, 3);
  await page.keyboard.press('Shift+Tab');
  assert.equal((await readRows(page)).find((r) => r.id === 'web/docs').level, 2);
  assert.equal(await focused(page), 'row web/docs');
});

editorTest('the tree is one tab stop: rows and twisties are out of the tab order', { doc: WEB }, async ({ page }) => {
  const stops = await page.$eval('#tree', (tree) => [tree, ...tree.querySelectorAll('*')]
    .filter((el) => el.tabIndex >= 0).map((el) => el.id || el.className));
  assert.deepEqual(stops, ['tree']);
  assert.ok(await page.$$eval('#tree .twisty', (t) => t.length > 0 && t.every((b) => b.tabIndex === -1)));
  // Shift+Tab back from the inspector lands on the selected row too.
  await page.focus('#inspector textarea');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focused(page), 'row web');
});

const files = (n) => Array.from({ length: n }, (_, i) => `  file-${String(i).padStart(3, '0')}.ts`);
editorTest('Tab into the tree brings the selected row back into view when it was scrolled away', { doc: planDoc(['big/', ...files(300)].join('\n')) }, async ({ page }) => {
  await rowById(page, 'big/file-003.ts').click();
  await page.$eval('#tree', (tree) => new Promise((resolve) => { tree.scrollTop = 6000; requestAnimationFrame(resolve); }));
  await page.focus('#btn-add-file');
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'row big/file-003.ts');
  assert.ok(await page.$eval('#tree', (tree) => tree.scrollTop) < 200);
});

editorTest('F6 and Shift+F6 cycle the filter, the tree and the inspector; Escape in the tree goes to the filter', { doc: WEB }, async ({ page }) => {
  await rowById(page, 'web/src').click();
  await page.click('#btn-templates');
  await page.keyboard.press('Escape');
  const order = [];
  for (let i = 0; i < 4; i += 1) {
    await page.keyboard.press('F6');
    order.push(await focused(page));
  }
  assert.deepEqual(order, ['#search', 'row web/src', 'textarea in #inspector', '#search']);
  const back = [];
  for (let i = 0; i < 3; i += 1) {
    await page.keyboard.press('Shift+F6');
    back.push(await focused(page));
  }
  assert.deepEqual(back, ['textarea in #inspector', 'row web/src', '#search']);
  await page.keyboard.press('F6');
  await page.keyboard.press('Escape');
  assert.equal(await focused(page), '#search');
  assert.equal(await selectedId(page), 'web/src');
});

// ---------- shortcuts ----------

// Each case: the node to select, the keys, the plan after, and whether it is one history step.
const MOVED_DOWN = `
web/
  docs/
    guide.md
    api/
      ref.md
  src/ # the code
    main.ts
    util/
      fmt.ts
  README.md`;
const MOVED_UP = `
web/
  src/ # the code
    main.ts
    util/
      fmt.ts
  README.md
  docs/
    guide.md
    api/
      ref.md`;
const SHORTCUT_CASES = [
  { keys: ['Alt+ArrowDown'], on: 'web/src', expected: MOVED_DOWN, steps: 1 },
  { keys: ['Alt+ArrowUp'], on: 'web/README.md', expected: MOVED_UP, steps: 1 },
  { keys: ['Alt+ArrowUp'], on: 'web/src', expected: WEB_OUTLINE, steps: 0 },
  { keys: ['Alt+Shift+C'], on: 'web/README.md', expected: WEB_OUTLINE.replace('  README.md', '  README.md/'), steps: 1 },
  { keys: ['Alt+Shift+C', 'Alt+Shift+C'], on: 'web/docs/guide.md', expected: WEB_OUTLINE, steps: 2 },
  { keys: ['Alt+Shift+C'], on: 'web/docs', expected: WEB_OUTLINE, steps: 0, toast: 'Move or delete nested items first' },
];
for (const c of SHORTCUT_CASES) {
  editorTest(`${c.keys.join(', ')} on ${c.on}`, { doc: WEB }, async ({ page }) => {
    await rowById(page, c.on).click();
    for (const key of c.keys) await page.keyboard.press(key);
    assert.equal(shapeOf((await flushedDoc(page)).root, { notes: true }), o(c.expected));
    if (c.toast) assert.equal(await lastToast(page), c.toast);
    assert.equal(await selectedId(page), c.on);
    assert.equal(await focused(page), `row ${c.on}`);
    assert.equal(await undoAll(page), c.steps);
  });
}

editorTest('Ctrl+D duplicates the selected node with everything inside it, as "name copy", then "name copy 2"', { doc: WEB }, async ({ page }) => {
  await rowById(page, 'web/src').click();
  await page.keyboard.press('Control+d');
  assert.equal(await selectedName(page), 'src copy/');
  await rowById(page, 'web/src').click();
  await page.keyboard.press('Control+d');
  assert.equal(await selectedName(page), 'src copy 2/');
  const doc = await flushedDoc(page);
  const copy = '  src copy 2/ # the code\n    main.ts\n    util/\n      fmt.ts\n  src copy/ # the code\n    main.ts\n    util/\n      fmt.ts\n';
  assert.equal(shapeOf(doc.root, { notes: true }), o(WEB_OUTLINE.replace('  docs/', `${copy}  docs/`)));
  const ids = idsOf(doc.root);
  assert.equal(new Set(ids).size, ids.length, 'fresh ids');
  assert.equal(await focused(page), `row ${doc.root.children[1].id}`);
  // The root has no place for a copy beside it.
  await rowById(page, 'web').click();
  await page.keyboard.press('Control+d');
  assert.equal(await undoAll(page), 2, 'one history step per copy');
  assert.deepEqual(await flushedDoc(page), WEB);
});

editorTest('"*" opens the folder and every folder inside it; Ctrl+Shift+ArrowLeft closes every folder inside it', {
  doc: WEB, collapsed: ['web/src', 'web/src/util', 'web/docs/api'],
}, async ({ page }) => {
  const closed = async () => (await readRows(page)).filter((r) => r.expanded === 'false').map((r) => r.id);
  await rowById(page, 'web').click();
  await page.keyboard.press('*');
  assert.deepEqual(await closed(), []);
  assert.equal((await readRows(page)).length, idsOf(WEB.root).length);
  await page.keyboard.press('Control+Shift+ArrowLeft');
  assert.deepEqual((await readRows(page)).map((r) => r.id), ['web', 'web/src', 'web/docs', 'web/README.md']);
  assert.deepEqual(await closed(), ['web/src', 'web/docs']);
  assert.equal(await focused(page), 'row web');
  await rowById(page, 'web/docs').click();
  await page.keyboard.press('*');
  assert.deepEqual(await closed(), ['web/src']);
  assert.deepEqual(await history(page), { undo: false, redo: false });
});

editorTest('the new shortcuts are named in the tooltips', { doc: WEB }, async ({ page }) => {
  await rowById(page, 'web/docs/guide.md').click();
  const titles = await page.$$eval('#inspector [data-act]', (buttons) => Object.fromEntries(buttons
    .filter((b) => b.title).map((b) => [b.dataset.act, b.title])));
  assert.deepEqual(titles, {
    up: 'Move up (Alt+↑)', down: 'Move down (Alt+↓)', sort: 'Sort folders, then files, by name (Alt+Shift+S)',
    'toggle-type': 'Convert between folder and file (Alt+Shift+C)',
  });
});

editorTest('a row with the keyboard focus shows the blue focus ring', { doc: WEB }, async ({ page }) => {
  await rowById(page, 'web').click();
  await page.keyboard.press('ArrowDown');
  const ring = await page.$eval('#tree > .row[data-id="web/src"]', (row) => {
    const s = getComputedStyle(row);
    return [row.matches(':focus-visible'), s.outlineStyle, s.outlineWidth, s.outlineColor];
  });
  assert.deepEqual(ring, [true, 'solid', '2px', 'rgb(92, 157, 255)']);
});

// ---------- the focus after commands ----------

const COMMANDS = [
  { name: 'undo by its button', on: 'web/docs/guide.md', act: async (page) => { await page.keyboard.press('Delete'); await page.click('#btn-undo'); }, at: 'web/docs/guide.md' },
  { name: 'redo by Ctrl+Shift+Z', on: 'web/docs/guide.md', act: async (page) => { await page.keyboard.press('Delete'); await page.keyboard.press('Control+z'); await page.keyboard.press('Control+Shift+z'); }, at: 'web/docs/api' },
  { name: 'undo by Ctrl+Z', on: 'web/README.md', act: async (page) => { await page.keyboard.press('Alt+ArrowUp'); await page.keyboard.press('Control+z'); }, at: 'web/README.md' },
  { name: 'convert by its button', on: 'web/README.md', act: (page) => action(page, 'toggle-type').click(), at: 'web/README.md' },
  { name: 'delete by its button', on: 'web/docs/guide.md', act: (page) => action(page, 'delete').click(), at: 'web/docs/api' },
  { name: 'delete by Backspace', on: 'web/README.md', act: (page) => page.keyboard.press('Backspace'), at: 'web/docs' },
];
for (const c of COMMANDS) {
  editorTest(`after ${c.name} the focus is on the selected row`, { doc: WEB }, async ({ page }) => {
    await rowById(page, c.on).click();
    await c.act(page);
    assert.equal(await selectedId(page), c.at);
    assert.equal(await focused(page), `row ${c.at}`);
  });
}

editorTest('removing a saved template puts the focus on the entry that takes its place', {
  templates: ['first', 'second'].map((name, i) => ({
    id: `tpl-${i}`, name, savedAt: '2024-05-01T10:00:00.000Z', doc: planDoc(`${name}/`),
  })),
}, async (s) => {
  const { page } = s;
  await page.click('#btn-templates');
  const focusedOption = () => page.evaluate(() => document.activeElement.closest('.template-option')?.querySelector('strong').textContent || null);
  await s.answer(true);
  await page.click('#template-list button[aria-label="Remove template first"]');
  assert.equal(await focusedOption(), 'second');
  await s.answer(true);
  await page.click('#template-list button[aria-label="Remove template second"]');
  assert.equal(await focusedOption(), 'Next.js app');
  assert.deepEqual(await storedValue(page, TEMPLATES_KEY), []);
});

// The outline helper reads the drawn rows; a duplicated folder shows as its own rows too.
editorTest('a duplicated folder is drawn with its rows', { doc: WEB }, async ({ page }) => {
  await rowById(page, 'web/docs/api').click();
  await page.keyboard.press('Control+d');
  assert.equal(await outline(page), o(WEB_OUTLINE.replace(' # the code', '').replace('      ref.md', '      ref.md\n    api copy/\n      ref.md')));
});

// A press elsewhere ends a rename and keeps the focus where it was pressed: the redraw that the rename
// makes leaves that element in place.
const PRESSES = [
  { on: 'the notes field', press: (page) => page.click('#inspector textarea'), focus: 'textarea in #inspector', type: 'typed note' },
  { on: 'the filter', press: (page) => page.click('#search'), focus: '#search', type: 'x' },
  { on: 'another row', press: (page) => rowById(page, 'web/README.md').click(), focus: 'row web/README.md' },
];
for (const c of PRESSES) {
  editorTest(`a press on ${c.on} commits the rename and keeps the focus there`, { doc: WEB }, async ({ page }) => {
    await rowById(page, 'web/src/main.ts').click();
    await page.keyboard.press('F2');
    await page.keyboard.type('index.ts');
    await c.press(page);
    assert.equal(await focused(page), c.focus);
    if (c.type) await page.keyboard.type(c.type);
    const doc = await flushedDoc(page);
    assert.equal(doc.root.children[0].children[0].name, 'index.ts');
    if (c.on === 'the notes field') assert.equal(doc.root.children[0].children[0].note, 'typed note');
    if (c.on === 'the filter') assert.equal(await page.inputValue('#search'), 'x');
  });
}

// ---------- several rows ----------

editorTest('Shift with the arrows, Home and End selects from where it started; a plain arrow selects one again', { doc: WEB }, async ({ page }) => {
  await rowById(page, 'web/docs').click();
  await page.keyboard.press('Shift+ArrowDown');
  await page.keyboard.press('Shift+ArrowDown');
  assert.deepEqual(await markedIds(page), ['web/docs', 'web/docs/guide.md', 'web/docs/api']);
  assert.equal(await focused(page), 'row web/docs/api');
  // Back past the start: the range turns over it.
  for (let i = 0; i < 3; i += 1) await page.keyboard.press('Shift+ArrowUp');
  assert.deepEqual(await markedIds(page), ['web/src/util/fmt.ts', 'web/docs']);
  await page.keyboard.press('Shift+End');
  assert.deepEqual(await markedIds(page), ['web/docs', 'web/docs/guide.md', 'web/docs/api', 'web/docs/api/ref.md', 'web/README.md']);
  assert.equal(await page.getAttribute('#tree', 'aria-multiselectable'), 'true');
  assert.equal(await page.textContent('#inspector .inspector-name'), '5 entries selected');
  await page.keyboard.press('ArrowUp');
  assert.deepEqual(await markedIds(page), ['web/docs/api/ref.md']);
  assert.deepEqual(await history(page), { undo: false, redo: false });
});

editorTest('Ctrl+A selects the drawn rows; Escape goes back to the focused one, a second Escape to the filter', {
  doc: WEB, collapsed: ['web/docs'],
}, async ({ page }) => {
  await rowById(page, 'web/src/main.ts').click();
  await page.keyboard.press('Control+a');
  assert.deepEqual(await markedIds(page), ['web', 'web/src', 'web/src/main.ts', 'web/src/util', 'web/src/util/fmt.ts', 'web/docs', 'web/README.md']);
  assert.equal(await focused(page), 'row web/src/main.ts');
  await page.keyboard.press('Escape');
  assert.deepEqual(await markedIds(page), ['web/src/main.ts']);
  await page.keyboard.press('Escape');
  assert.equal(await focused(page), '#search');
});

// Each way to open the rows' menu, on the row with the focus or the one pressed.
const OPENINGS = [
  ['Shift+F10', (page) => page.keyboard.press('Shift+F10')],
  ['the Menu key', (page) => page.keyboard.press('ContextMenu')],
  ['a right click', (page) => rowById(page, 'web/docs/guide.md').click({ button: 'right' })],
];
for (const [how, open] of OPENINGS) {
  editorTest(`${how} opens the menu of the row's commands with their keys; Escape closes it and gives the focus back`, { doc: WEB }, async ({ page }) => {
    await rowById(page, 'web/docs/guide.md').click();
    await open(page);
    const items = await page.$$eval('#row-menu > *', (els) => els.map((e) => (e.getAttribute('role') === 'separator' ? '—'
      : [e.querySelector('.menu-label').textContent, e.getAttribute('aria-keyshortcuts'), e.getAttribute('aria-disabled') === 'true'])));
    assert.deepEqual(items, [
      ['Cut', 'Control+X', false], ['Copy', 'Control+C', false], ['Paste', 'Control+V', false], '—',
      ['New folder beside', 'Control+Shift+N', false], ['New file beside', 'Control+N', false], ['Rename', 'F2', false],
      ['Duplicate', 'Control+D', false], ['Copy path', null, false], '—',
      ['Move up', 'Alt+ArrowUp', true], ['Move down', 'Alt+ArrowDown', false], ['Indent', 'Tab', true], ['Outdent', 'Shift+Tab', false],
      ['Convert to folder', 'Alt+Shift+C', false], '—', ['Delete', 'Delete', false],
    ]);
    assert.equal(await page.$eval('#row-menu [data-act="cut"] .menu-keys', (k) => k.textContent), 'Ctrl+X');
    assert.equal(await focused(page), 'button in #row-menu');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.act), 'cut');
    await page.keyboard.press('Escape');
    assert.equal(await page.isHidden('#row-menu'), true);
    assert.equal(await focused(page), 'row web/docs/guide.md');
    assert.deepEqual(await history(page), { undo: false, redo: false });
  });
}

editorTest('the menu is worked by keys: arrows around, Home and End, a letter, Enter; a disabled entry does nothing', { doc: WEB }, async ({ page }) => {
  await selectSeveral(page, ['src', 'docs']);
  await page.keyboard.press('Shift+F10');
  const at = () => page.evaluate(() => document.activeElement.dataset.act);
  await page.keyboard.press('ArrowUp');
  assert.equal(await at(), 'delete', 'up from the first wraps to the last');
  await page.keyboard.press('ArrowDown');
  assert.equal(await at(), 'cut');
  await page.keyboard.press('End');
  await page.keyboard.press('Home');
  assert.equal(await at(), 'cut');
  await page.keyboard.press('m');
  assert.equal(await at(), 'up');
  // "Move up" is disabled for a block at the top.
  await page.keyboard.press('Enter');
  assert.equal(await page.isHidden('#row-menu'), false);
  await page.keyboard.press('m');
  assert.equal(await at(), 'down');
  await page.keyboard.press('Enter');
  assert.equal(await page.isHidden('#row-menu'), true);
  assert.deepEqual((await flushedDoc(page)).root.children.map((n) => n.name), ['README.md', 'src', 'docs']);
  assert.deepEqual((await markedIds(page)).sort(), ['web/docs', 'web/src']);
  assert.equal(await focused(page), 'row web/docs');
  // Tab closes it too, and a press outside.
  await page.keyboard.press('Shift+F10');
  await page.keyboard.press('Tab');
  assert.equal(await page.isHidden('#row-menu'), true);
  await page.keyboard.press('Shift+F10');
  await page.click('#stats');
  assert.equal(await page.isHidden('#row-menu'), true);
});

editorTest('a right click on a row outside the selection selects it alone; inside, the selection stays', { doc: WEB }, async ({ page }) => {
  await selectSeveral(page, ['main.ts', 'README.md']);
  await rowById(page, 'web/README.md').click({ button: 'right' });
  assert.deepEqual(await markedIds(page), ['web/src/main.ts', 'web/README.md']);
  assert.equal(await page.$eval('#row-menu [data-act="toggle-type"] .menu-label', (l) => l.textContent), 'Convert to folders');
  await page.keyboard.press('Escape');
  await rowById(page, 'web/docs').click({ button: 'right' });
  assert.deepEqual(await markedIds(page), ['web/docs']);
  await page.click('#row-menu [data-act="rename"]');
  assert.equal(await page.locator('.row-rename').count(), 1);
});
