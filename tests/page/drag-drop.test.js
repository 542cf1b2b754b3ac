'use strict';
// Dragging rows with the mouse: before, after or into another row, the mark of where it lands, a
// collapsed folder opening under a held drag, the tree scrolling at its edges, the refused drops, and
// the drag of several selected rows.
const assert = require('node:assert/strict');
const {
  planDoc, chainDoc, outline, normalizeOutline: o, flushedDoc, history, undoAll, lastToast, selectedId, focusedId,
  rowById, showRow, defineEditorTests, selectSeveral, markedIds,
} = require('./lib/editor-session.js');

const editorTest = defineEditorTests();

const WEB_OUTLINE = `
web/
  src/
    main.ts
    util/
  docs/
    guide.md
    api/
      ref.md
  README.md`;
const WEB = planDoc(WEB_OUTLINE);

// The point of a row where a drop lands before it, after it or into it.
async function pointOf(page, id, where) {
  const box = await rowById(page, id).boundingBox();
  const y = { before: box.y + 3, into: box.y + box.height / 2, after: box.y + box.height - 3 }[where];
  return { x: box.x + 120, y };
}

// Presses on a row and moves the pointer far enough to start a drag.
async function pickUp(page, id) {
  const box = await rowById(page, id).boundingBox();
  const x = box.x + 120;
  const y = box.y + box.height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x, y + 8, { steps: 2 });
}

// The drop marks drawn now, by row id.
function dropMarks(page) {
  return page.$$eval('#tree > .row', (rows) => rows.flatMap((row) => [...row.classList]
    .filter((c) => c.startsWith('is-drop-')).map((c) => `${row.dataset.id} ${c.slice(8)}`)));
}

async function drag(page, from, to, where) {
  await pickUp(page, from);
  const point = await pointOf(page, to, where);
  await page.mouse.move(point.x, point.y, { steps: 4 });
  const marks = await dropMarks(page);
  await page.mouse.up();
  return marks;
}

// Each drop position: the mark shown while dragging, the plan after the drop, and one history step.
const DROPS = [
  { from: 'web/README.md', to: 'web/src', where: 'before', expected: WEB_OUTLINE.replace('  README.md', '').replace('web/\n', 'web/\n  README.md\n') },
  { from: 'web/src/main.ts', to: 'web/README.md', where: 'after', expected: WEB_OUTLINE.replace('    main.ts\n', '') + '\n  main.ts' },
  { from: 'web/README.md', to: 'web/src/util', where: 'into', expected: WEB_OUTLINE.replace('    util/', '    util/\n      README.md').replace(/\n {2}README\.md$/, '') },
  // Within one folder: down past a sibling, and up before the first.
  { from: 'web/src', to: 'web/README.md', where: 'before', expected: 'web/\n  docs/\n    guide.md\n    api/\n      ref.md\n  src/\n    main.ts\n    util/\n  README.md' },
  { from: 'web/docs/api', to: 'web/docs/guide.md', where: 'before', expected: WEB_OUTLINE.replace('    guide.md\n    api/\n      ref.md', '    api/\n      ref.md\n    guide.md') },
  // Into a folder with children: at its end.
  { from: 'web/README.md', to: 'web/docs', where: 'into', expected: WEB_OUTLINE.replace('      ref.md', '      ref.md\n    README.md').replace(/\n {2}README\.md$/, '') },
];
for (const d of DROPS) {
  const [fromName, toName] = [d.from, d.to].map((id) => id.split('/').pop());
  editorTest(`dropping ${fromName} ${d.where} ${toName}`, { doc: WEB }, async ({ page }) => {
    const marks = await drag(page, d.from, d.to, d.where);
    assert.deepEqual(marks, [`${d.to} ${d.where}`], 'the mark of where it lands');
    assert.equal(await outline(page), o(d.expected));
    assert.deepEqual(await dropMarks(page), [], 'no mark after the drop');
    assert.equal(await selectedId(page), d.from, 'the moved node stays selected');
    assert.equal(await focusedId(page), d.from);
    assert.equal(await undoAll(page), 1, 'one history step');
    assert.deepEqual(await flushedDoc(page), WEB);
  });
}

editorTest('a drop on the row itself, a click and a short press move nothing', { doc: WEB }, async ({ page }) => {
  await drag(page, 'web/src/main.ts', 'web/src/main.ts', 'after');
  await rowById(page, 'web/docs').click();
  assert.equal(await selectedId(page), 'web/docs');
  assert.deepEqual(await history(page), { undo: false, redo: false });
  assert.equal(await outline(page), o(WEB_OUTLINE));
});

editorTest('the root row does not start a drag; over a file only before or after are marked', { doc: WEB }, async ({ page }) => {
  assert.deepEqual(await drag(page, 'web', 'web/docs', 'into'), []);
  assert.equal(await outline(page), o(WEB_OUTLINE));
  assert.deepEqual(await history(page), { undo: false, redo: false });
  await pickUp(page, 'web/src/main.ts');
  const box = await rowById(page, 'web/README.md').boundingBox();
  await page.mouse.move(box.x + 120, box.y + box.height * 0.4, { steps: 3 });
  assert.deepEqual(await dropMarks(page), ['web/README.md before']);
  await page.mouse.move(box.x + 120, box.y + box.height * 0.6, { steps: 2 });
  assert.deepEqual(await dropMarks(page), ['web/README.md after']);
  await page.keyboard.press('Escape');
  await page.mouse.up();
});

editorTest('Escape during a drag cancels it', { doc: WEB }, async ({ page }) => {
  await pickUp(page, 'web/README.md');
  const point = await pointOf(page, 'web/src', 'into');
  await page.mouse.move(point.x, point.y, { steps: 3 });
  await page.keyboard.press('Escape');
  assert.deepEqual(await dropMarks(page), []);
  await page.mouse.up();
  assert.equal(await outline(page), o(WEB_OUTLINE));
  assert.deepEqual(await history(page), { undo: false, redo: false });
});

editorTest('a collapsed folder held under a drag opens, and the drop can go inside it', { doc: WEB, collapsed: ['web/docs'] }, async ({ page }) => {
  await pickUp(page, 'web/README.md');
  const point = await pointOf(page, 'web/docs', 'into');
  await page.mouse.move(point.x, point.y, { steps: 3 });
  await page.waitForFunction(() => document.querySelector('#tree > .row[data-id="web/docs"]').getAttribute('aria-expanded') === 'true');
  const target = await pointOf(page, 'web/docs/guide.md', 'after');
  await page.mouse.move(target.x, target.y, { steps: 3 });
  await page.mouse.up();
  assert.equal(await outline(page), o(WEB_OUTLINE.replace('    guide.md', '    guide.md\n    README.md').replace(/\n {2}README\.md$/, '')));
  assert.equal(await undoAll(page), 1);
});

const files = (from, to) => Array.from({ length: to - from }, (_, i) => `  file-${String(from + i).padStart(3, '0')}.ts`);
const MANY = planDoc(['big/', ...files(0, 300)].join('\n'));
editorTest('dragging near the bottom edge scrolls the tree, and near the top edge back', { doc: MANY }, async ({ page }) => {
  await pickUp(page, 'big/file-002.ts');
  const tree = await page.locator('#tree').boundingBox();
  const scrollTop = () => page.$eval('#tree', (t) => t.scrollTop);
  await page.mouse.move(tree.x + 200, tree.y + tree.height - 4, { steps: 3 });
  await page.waitForFunction(() => document.getElementById('tree').scrollTop > 1500);
  await page.mouse.move(tree.x + 200, tree.y + tree.height / 2, { steps: 2 });
  const stopped = await scrollTop();
  // Away from the edges the tree stays where it is; the drop goes where the pointer is.
  const id = await page.$eval('#tree', (t) => {
    const box = t.getBoundingClientRect();
    return document.elementFromPoint(box.left + 200, box.top + box.height / 2).closest('.row').dataset.id;
  });
  const point = await pointOf(page, id, 'after');
  await page.mouse.move(point.x, point.y, { steps: 2 });
  assert.equal(await scrollTop(), stopped);
  await page.mouse.up();
  const names = (await flushedDoc(page)).root.children.map((n) => n.name);
  const target = id.split('/').pop();
  assert.equal(names.indexOf('file-002.ts'), names.indexOf(target) + 1, `dropped after ${target}`);
  assert.ok(names.indexOf(target) > 45, 'the drop went where the scrolled tree showed');

  await pickUp(page, 'big/file-002.ts');
  await page.mouse.move(tree.x + 200, tree.y + 3, { steps: 3 });
  await page.waitForFunction(() => document.getElementById('tree').scrollTop === 0);
  await page.mouse.up();
});

// Refused drops: the toast, and plan and history as they were.
const deepFolder = { id: 'x', name: 'x', type: 'folder', note: '', children: [{ id: 'x/y', name: 'y', type: 'file', note: '', children: [] }] };
const REFUSALS = [
  { title: 'a folder into a folder inside it', doc: WEB, from: 'web/docs', to: 'web/docs/api', where: 'into', toast: 'A folder cannot go inside itself' },
  { title: 'a folder before an entry inside it', doc: WEB, from: 'web/docs', to: 'web/docs/api/ref.md', where: 'before', toast: 'A folder cannot go inside itself' },
  { title: 'an entry before the root', doc: WEB, from: 'web/README.md', to: 'web', where: 'before', toast: 'Only one root — drop inside it' },
  { title: 'a folder past the nesting limit', doc: chainDoc(79, [deepFolder]), from: 'x', to: 'd79', where: 'into', toast: 'Nesting is limited to 81 levels', show: 'y' },
];
for (const r of REFUSALS) {
  editorTest(`a refused drop of ${r.title} shows its toast and changes nothing`, { doc: r.doc }, async ({ page }) => {
    if (r.show) await showRow(page, r.show);
    await drag(page, r.from, r.to, r.where);
    assert.equal(await lastToast(page), r.toast);
    assert.deepEqual(await flushedDoc(page), r.doc);
    assert.deepEqual(await history(page), { undo: false, redo: false });
  });
}

// What a drag shows on the way: the rows it moves faded, the line at the depth where the entry would
// land, and no line but the no-drop cursor where it cannot go.
function dragView(page) {
  return page.evaluate(() => {
    const tree = document.getElementById('tree');
    const rows = [...tree.querySelectorAll(':scope > .row')];
    const marked = rows.find((row) => /is-drop-(before|after)/.test(row.className));
    return {
      dragged: rows.filter((row) => row.classList.contains('is-dragged')).map((row) => row.dataset.id),
      lineLeft: marked ? getComputedStyle(marked, '::before').left : null,
      refused: tree.classList.contains('is-drop-refused'),
      cursor: getComputedStyle(tree).cursor,
    };
  });
}

editorTest('a drag fades the rows it moves and starts its line at the depth where the entry lands', { doc: WEB }, async ({ page }) => {
  await pickUp(page, 'web/docs');
  const steps = [
    // [row, where, the mark, the line's start: 6px and 14px a level]
    ['web/src/main.ts', 'before', 'web/src/main.ts before', '34px'],
    ['web/README.md', 'after', 'web/README.md after', '20px'],
  ];
  for (const [id, where, mark, left] of steps) {
    const point = await pointOf(page, id, where);
    await page.mouse.move(point.x, point.y, { steps: 2 });
    assert.deepEqual(await dropMarks(page), [mark]);
    const view = await dragView(page);
    assert.deepEqual(view.dragged, ['web/docs', 'web/docs/guide.md', 'web/docs/api', 'web/docs/api/ref.md']);
    assert.deepEqual([view.lineLeft, view.refused, view.cursor], [left, false, 'grabbing']);
  }
  await page.mouse.up();
  assert.deepEqual((await dragView(page)).dragged, [], 'nothing stays faded');
});

editorTest('a refused place shows no line and the no-drop cursor', { doc: WEB }, async ({ page }) => {
  await pickUp(page, 'web/docs');
  const point = await pointOf(page, 'web/docs/api', 'into');
  await page.mouse.move(point.x, point.y, { steps: 2 });
  assert.deepEqual(await dropMarks(page), []);
  const view = await dragView(page);
  assert.deepEqual([view.refused, view.cursor], [true, 'no-drop']);
  const fine = await pointOf(page, 'web/README.md', 'before');
  await page.mouse.move(fine.x, fine.y, { steps: 2 });
  assert.deepEqual([(await dragView(page)).refused, await dropMarks(page)], [false, ['web/README.md before']]);
  await page.keyboard.press('Escape');
  await page.mouse.up();
  assert.equal(await outline(page), o(WEB_OUTLINE));
});

// [what, dragged, where the pointer goes, the mark, the line's start, the plan after]
const LANDINGS = [
  ['below an open folder\'s row is the top of its contents', 'web/README.md', async (page) => pointOf(page, 'web/src', 'after'),
    'web/src/main.ts before', '34px', WEB_OUTLINE.replace(/\n {2}README\.md$/, '').replace('  src/\n', '  src/\n    README.md\n')],
  ['below the last row is the end of the root', 'web/src/main.ts', async (page) => {
    const box = await rowById(page, 'web/README.md').boundingBox();
    return { x: box.x + 120, y: box.y + box.height + 15 };
  }, 'web/README.md after', '20px', `${WEB_OUTLINE.replace('    main.ts\n', '')}\n  main.ts`],
];
for (const [what, from, aim, mark, left, expected] of LANDINGS) {
  editorTest(`a drop ${what}`, { doc: WEB }, async ({ page }) => {
    await pickUp(page, from);
    const point = await aim(page);
    await page.mouse.move(point.x, point.y, { steps: 3 });
    assert.deepEqual(await dropMarks(page), [mark]);
    assert.equal((await dragView(page)).lineLeft, left);
    await page.mouse.up();
    assert.equal(await outline(page), o(expected));
    assert.equal(await undoAll(page), 1);
  });
}

// ---------- several rows ----------

editorTest('a row of a selection of several drags them all, in the plan\'s order, as one step; they stay selected', { doc: WEB }, async ({ page }) => {
  await selectSeveral(page, ['README.md', 'main.ts', 'api']);
  const marks = await drag(page, 'web/README.md', 'web/src/util', 'into');
  assert.deepEqual(marks, ['web/src/util into']);
  assert.equal(await outline(page), o(`web/\n  src/\n    util/\n      main.ts\n      api/\n        ref.md\n      README.md\n  docs/\n    guide.md`));
  assert.deepEqual((await markedIds(page)).sort(), ['web/README.md', 'web/docs/api', 'web/src/main.ts']);
  assert.equal(await focusedId(page), 'web/README.md', 'the dragged row leads');
  assert.equal(await undoAll(page), 1);
  assert.deepEqual(await flushedDoc(page), WEB);
});

editorTest('a drag of several over one of them marks no drop; into what one holds it is refused whole', { doc: WEB }, async ({ page }) => {
  await selectSeveral(page, ['docs', 'README.md']);
  assert.deepEqual(await drag(page, 'web/README.md', 'web/docs', 'into'), []);
  await drag(page, 'web/README.md', 'web/docs/api', 'into');
  assert.equal(await lastToast(page), 'A folder cannot go inside itself');
  assert.deepEqual(await flushedDoc(page), WEB);
  // A row outside the selection drags alone, and is then selected alone.
  await drag(page, 'web/src/main.ts', 'web/docs/guide.md', 'after');
  assert.deepEqual(await markedIds(page), ['web/src/main.ts']);
  assert.equal(await outline(page), o(WEB_OUTLINE.replace('    main.ts\n', '').replace('    guide.md', '    guide.md\n    main.ts')));
});
