'use strict';
// Two windows on one browser profile, as the launcher opens a new one at every start: each takes what
// the other saved with its own changes on top, names those that no longer apply, and neither writes over
// a plan the other saved; the saved-template list keeps the templates of both; entries copied in one
// paste into the other. A long run of random edits in both windows at random intervals loses no edit
// that was not named.
const assert = require('node:assert/strict');
const { describe } = require('node:test');
const {
  STORAGE_KEY, TEMPLATES_KEY, DOC_STAMP_KEY, TEMPLATES_STAMP_KEY, planDoc, readNames, storedValue, outlineOf, waitForToast, toasts,
  importPlan, waitForSaveState: saved, pageHide, notice, idsOf, storedPlanText,
} = require('./lib/editor-session.js');
const { profileTest } = require('./lib/profile.js');
const { makePlan } = require('../../bench/lib/plan.js');

const PLAN = planDoc('web/\n  src/\n    main.ts\n  README.md');
const UPDATED = 'Updated from another window';
// A window that hears nothing from the others while window.__deaf is set (from the start with DEAF):
// storage events stop before the page's own listener.
const DEAF_SWITCH = `window.addEventListener('storage', (event) => { if (window.__deaf) event.stopImmediatePropagation(); }, true);`;
const DEAF = [DEAF_SWITCH, 'window.__deaf = true;'];

// Adds a file beside the selected row (or into the selected folder) and names it.
async function addFile(page, name) {
  await page.keyboard.press('Control+n');
  await page.keyboard.type(name);
  await page.keyboard.press('Enter');
}

// Both windows open on the stored plan, with the root row focused; with `clock`, time stands still in
// both until the test moves it.
async function openTwo(profile, { clock = false, doc = PLAN, a = {}, b = {} } = {}) {
  const windows = await profile.start({ ...a, doc, clock }, { ...b, clock });
  for (const { page } of windows) await page.click('#tree .row[aria-level="1"]');
  return windows;
}

// Waits until `to` can read the stamp `from` wrote last: local storage reaches another window's process
// a moment later, and a window that hears no events acts on what it can read.
async function reached(from, to, key) {
  const stamp = await from.page.evaluate((k) => localStorage.getItem(k), key);
  await to.page.waitForFunction(([k, v]) => localStorage.getItem(k) === v, [key, stamp]);
}

const planIn = (page) => page.evaluate(() => JSON.stringify(window.Planner.need('state').doc));

describe('two windows on one profile', () => {
  profileTest('editing in turn: each window takes the other\'s save, and both additions outlive the browser', async (profile) => {
    const [a, b] = await openTwo(profile);
    await addFile(a.page, 'from-A');
    await saved(a.page);
    await waitForToast(b.page, UPDATED);
    assert.deepEqual(await readNames(b.page), ['web', 'src', 'main.ts', 'README.md', 'from-A']);
    // The root stays selected, since it is still in the plan.
    assert.equal(await b.page.getAttribute('#tree .row[aria-level="1"]', 'aria-selected'), 'true');

    await addFile(b.page, 'from-B.md');
    await saved(b.page);
    await waitForToast(a.page, UPDATED);
    assert.deepEqual(await readNames(a.page), ['web', 'src', 'main.ts', 'README.md', 'from-A', 'from-B.md']);

    await profile.stop();
    const [again] = await profile.start({});
    assert.deepEqual(await readNames(again.page), ['web', 'src', 'main.ts', 'README.md', 'from-A', 'from-B.md']);
  });

  profileTest('editing at the same moment: a change not yet written goes on top of the other window\'s save', async (profile) => {
    // A plan of more than a thousand entries waits 300 ms before it is written.
    const doc = planDoc('web/\n  src/\n    main.ts\n  README.md\n  bulk/\n' + Array.from({ length: 1100 }, (_, i) => `    f${i}`).join('\n'));
    const [a, b] = await profile.start({ doc, clock: true, init: `localStorage.setItem('nestwork.planner.collapsed.v1', '{"web/bulk":true}')` }, { clock: true });
    for (const { page } of [a, b]) await page.click('#tree .row[aria-level="1"]');
    await addFile(a.page, 'from-A');
    await addFile(b.page, 'from-B.md');
    assert.equal(await b.page.textContent('#save-state'), 'Saving…');

    // A is hidden first: its write reaches B, whose own change, not yet written, goes on top of it.
    await pageHide(a.page);
    await waitForToast(b.page, UPDATED);
    const both = ['web', 'src', 'main.ts', 'README.md', 'bulk', 'from-A', 'from-B.md'];
    assert.deepEqual(await readNames(b.page), both);
    await profile.context.clock.runFor(300);
    await waitForToast(a.page, UPDATED);
    assert.deepEqual(await readNames(a.page), both);
    assert.deepEqual(outlineOf((await storedValue(b.page, STORAGE_KEY)).root).filter((l) => l.startsWith('  from')), ['  from-A', '  from-B.md']);

    // Each window's undo takes back its own changes only: the name, then the entry.
    await b.page.click('#btn-undo');
    await b.page.click('#btn-undo');
    assert.deepEqual(await readNames(b.page), ['web', 'src', 'main.ts', 'README.md', 'bulk', 'from-A']);
    await profile.context.clock.runFor(300);
    await waitForToast(a.page, UPDATED);
    assert.deepEqual(await readNames(a.page), ['web', 'src', 'main.ts', 'README.md', 'bulk', 'from-A']);
  });

  profileTest('a window that missed the other\'s save finds it when it is about to write, and puts its change on top', async (profile) => {
    const [a, b] = await openTwo(profile, { clock: true, b: { init: DEAF } });
    await addFile(a.page, 'from-A');
    await reached(a, b, DOC_STAMP_KEY);
    await addFile(b.page, 'from-B.md');
    assert.equal(await b.page.textContent('#save-state'), 'Saved');
    assert.deepEqual(await toasts(b.page), [UPDATED]);
    assert.deepEqual(await readNames(b.page), ['web', 'src', 'main.ts', 'README.md', 'from-A', 'from-B.md']);
    assert.deepEqual(outlineOf((await storedValue(a.page, STORAGE_KEY)).root).slice(-2), ['  from-A', '  from-B.md']);
    await b.page.click('#btn-undo');
    await b.page.click('#btn-undo');
    assert.deepEqual(await readNames(b.page), ['web', 'src', 'main.ts', 'README.md', 'from-A']);
  });

  profileTest('a change that no longer applies, its entry deleted in the other window, is named and nothing else is lost', async (profile) => {
    const [a, b] = await openTwo(profile, { clock: true, b: { init: DEAF } });
    await a.page.click('#tree .row[data-id="web/src"]');
    await a.answer(true);
    await a.page.keyboard.press('Delete');
    await reached(a, b, DOC_STAMP_KEY);
    // B still shows src/main.ts and notes it; its save finds A's plan without it.
    await b.page.click('#tree .row[data-id="web/src/main.ts"]');
    await b.page.fill('#inspector textarea', 'entry point');
    assert.equal(await notice(b.page), `${UPDATED} — not applied here: “main.ts”`);
    assert.deepEqual(await readNames(b.page), ['web', 'README.md']);
    await b.page.click('#tree .row[data-id="web/README.md"]');
    await b.page.keyboard.press('F2');
    await b.page.keyboard.type('README.txt');
    await b.page.keyboard.press('Enter');
    assert.deepEqual(await readNames(b.page), ['web', 'README.txt']);
    await waitForToast(a.page, UPDATED);
    assert.deepEqual(await readNames(a.page), ['web', 'README.txt']);
    // The notice stays until dismissed.
    await b.page.click('#notice [data-act="dismiss"]');
    assert.equal(await notice(b.page), null);
  });

  profileTest('a rename box open when the other window saves stays open; the other plan comes with the new name on top', async (profile) => {
    const [a, b] = await openTwo(profile, { clock: true });
    await b.page.keyboard.press('F2');
    await b.page.keyboard.type('renamed');
    await addFile(a.page, 'from-A');
    await reached(a, b, DOC_STAMP_KEY);
    await profile.context.clock.runFor(1000);
    await b.page.keyboard.type('-in-B');
    assert.equal(await b.page.inputValue('#tree .row-rename'), 'renamed-in-B');
    await b.page.keyboard.press('Enter');
    assert.deepEqual(await readNames(b.page), ['renamed-in-B', 'src', 'main.ts', 'README.md', 'from-A']);
    await waitForToast(a.page, UPDATED);
    assert.deepEqual(await readNames(a.page), ['renamed-in-B', 'src', 'main.ts', 'README.md', 'from-A']);
    // Undo in B takes back its own rename only.
    await b.page.click('#btn-undo');
    assert.deepEqual(await readNames(b.page), ['web', 'src', 'main.ts', 'README.md', 'from-A']);
  });

  profileTest('a plan refused after its stamp leaves both as they were: the other window is told nothing until it is written', async (profile) => {
    const [a, b] = await openTwo(profile, { clock: true });
    await addFile(a.page, 'first');
    await waitForToast(b.page, UPDATED);
    const stamp = await a.page.evaluate((key) => localStorage.getItem(key), DOC_STAMP_KEY);
    await a.page.evaluate((key) => { window.__storageFault = { write: true, keys: [key] }; }, STORAGE_KEY);
    await addFile(a.page, 'second');
    assert.equal(await a.page.textContent('#save-state'), 'Not saved — storage blocked');
    assert.equal(await a.page.evaluate((key) => localStorage.getItem(key), DOC_STAMP_KEY), stamp);
    await b.page.waitForTimeout(300);
    assert.deepEqual(await readNames(b.page), ['web', 'src', 'main.ts', 'README.md', 'first']);
    assert.deepEqual(await toasts(b.page), [UPDATED]);
    await a.page.evaluate(() => { window.__storageFault = {}; });
    await addFile(a.page, 'third');
    assert.equal(await a.page.textContent('#save-state'), 'Saved');
    await b.page.waitForFunction(() => document.querySelectorAll('#tree .row').length === 7);
    assert.deepEqual(await readNames(b.page), ['web', 'src', 'main.ts', 'README.md', 'first', 'second', 'third']);
  });

  profileTest('a plan too big for local storage reaches the other window too', async (profile) => {
    const [a, b] = await openTwo(profile);
    const big = makePlan(30000, 5);
    await importPlan(a.page, big);
    await saved(a.page);
    assert.equal(JSON.parse(await a.page.evaluate((k) => localStorage.getItem(k), DOC_STAMP_KEY)).store, 'indexeddb');
    await waitForToast(b.page, UPDATED);
    assert.equal(await b.page.textContent('#tree .row .row-name'), 'project');
    assert.equal(await b.page.textContent('#stats'), await a.page.textContent('#stats'));
    // Nothing of B's own was carried over: no step of its history to undo.
    assert.equal(await b.page.isDisabled('#btn-undo'), true);
  });

  profileTest('saved templates: neither window drops a template the other saved or keeps one it removed', async (profile) => {
    const [a, b] = await openTwo(profile, { clock: true, b: { init: DEAF } });
    const listed = (page) => page.$$eval('#template-list .template-row strong', (nodes) => nodes.map((n) => n.textContent));
    const stored = async (page) => (await storedValue(page, TEMPLATES_KEY)).map((t) => t.name);
    await a.page.click('#btn-templates');
    await a.answer('from A');
    await a.page.click('#btn-save-template');
    assert.equal(await a.page.textContent('#toast'), 'Template saved');

    // B heard nothing of it, yet its save keeps it, and so does the list it shows.
    await reached(a, b, TEMPLATES_STAMP_KEY);
    await b.page.click('#btn-templates');
    await b.answer('from B');
    await b.page.click('#btn-save-template');
    assert.deepEqual(await stored(b.page), ['from B', 'from A']);
    assert.deepEqual(await listed(b.page), ['from B', 'from A']);

    // A, opened again, lists both.
    await reached(b, a, TEMPLATES_STAMP_KEY);
    await a.page.keyboard.press('Escape');
    await a.page.click('#btn-templates');
    assert.deepEqual(await listed(a.page), ['from B', 'from A']);

    // B removes its own; A's next save does not bring it back.
    await b.answer(true);
    await b.page.click('#template-list button[aria-label="Remove template from B"]');
    assert.deepEqual(await stored(b.page), ['from A']);
    await reached(b, a, TEMPLATES_STAMP_KEY);
    await a.answer('later');
    await a.page.click('#btn-save-template');
    assert.deepEqual(await stored(a.page), ['later', 'from A']);
    assert.deepEqual(await listed(a.page), ['later', 'from A']);
  });

  profileTest('entries copied in one window paste into the other with their notes, under fresh ids', async (profile) => {
    const noted = planDoc('web/\n  src/ # the code\n    main.ts\n  README.md # start here');
    const [a, b] = await profile.start({ doc: noted }, { doc: PLAN });
    await a.page.click('#tree .row[data-id="web/src"]');
    await a.page.click('#tree .row[data-id="web/README.md"]', { modifiers: ['Control'] });
    await a.page.keyboard.press('Control+c');
    await b.page.click('#tree .row[data-id="web/src"]');
    await b.page.keyboard.press('Control+v');
    await waitForToast(b.page, 'Pasted 2 entries');
    await saved(b.page);
    const doc = await storedValue(b.page, STORAGE_KEY);
    const src = doc.root.children[0];
    assert.deepEqual(src.children.map((n) => [n.name, n.note]), [['main.ts', ''], ['src', 'the code'], ['README.md', 'start here']]);
    assert.deepEqual(src.children[1].children.map((n) => n.name), ['main.ts']);
    assert.ok(![src.children[1].id, src.children[2].id].includes('web/src'), 'fresh ids');
  });

  profileTest('random edits in both windows at random intervals: every edit is in the final plan unless it was named, and the plan outlives the browser', async (profile) => {
    const STEPS = 520;
    const random = seeded(Number(process.env.NESTWORK_SEED) || 20261);
    // More than a thousand entries in "bulk/", collapsed: writes wait 300 ms, so edits meet unwritten ones.
    const doc = planDoc('web/\n  src/\n    lib/\n  docs/\n    guide.md\n  README.md\n  bulk/\n' +
      Array.from({ length: 1100 }, (_, i) => `    f${i}`).join('\n'));
    const collapsed = `localStorage.setItem('nestwork.planner.collapsed.v1', '{"web/bulk":true}')`;
    const windows = await profile.start({ doc, clock: true, init: [DEAF_SWITCH, collapsed] }, { clock: true, init: DEAF_SWITCH });
    const log = [];
    for (let i = 0; i < STEPS; i++) {
      const w = random() < 0.5 ? 0 : 1;
      const { page } = windows[w];
      // Now and then a window stops hearing the other for a while: it meets the other's saves only
      // when it is about to write.
      if (random() < 0.03) await page.evaluate((deaf) => { window.__deaf = deaf; }, random() < 0.5);
      const done = await page.evaluate(randomEdit, { w: 'ab'[w], i, pick: random(), what: random(), other: random() });
      if (done) log.push({ ...done, w, i });
      await profile.context.clock.runFor(Math.floor(random() * 1001));
    }
    for (const { page } of windows) await page.evaluate(() => { window.__deaf = false; });
    const final = await settle(profile, windows);
    const reports = await Promise.all(windows.map(({ page }) => page.evaluate(() => window.__notices.slice())));
    const named = reports.map((texts) => new Set(texts.flatMap((t) => [...t.matchAll(/“([^”]*)”/g)].map((m) => m[1]))));
    checkEdits(JSON.parse(final), doc, log, named);
    assert.ok(log.filter((e) => e.kind === 'add').length > 100, 'the run made enough entries to mean something');

    // The last save's stamp in the profile folder's files, then a restart.
    const stamp = JSON.parse(await storedPlanText(windows[0].page, STORAGE_KEY)).saved.stamp;
    await profile.onDisk(stamp);
    await profile.stop();
    const [again] = await profile.start({});
    assert.equal(await planIn(again.page), final);
  });
});

// A small deterministic random source (mulberry32).
function seeded(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// In the page: one edit through the page's own controls, on what this window shows. Entries a window
// adds carry its letter ("a-12"); only it renames, moves or deletes them; notes go on any entry.
// Gives what it did, or null when nothing fitted.
function randomEdit({ w, i, pick, what, other }) {
  const S = window.Planner.need('state');
  const V = window.Planner.need('view');
  const tree = document.getElementById('tree');
  const key = (target, name) => target.dispatchEvent(new KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true }));
  const nodes = [];
  window.TreeModel.walk(S.doc.root, (n) => { nodes.push(n); });
  const live = nodes.filter((n) => n.id !== 'web/bulk' && !n.id.startsWith('web/bulk/'));
  const own = live.filter((n) => n.name.startsWith(w + '-'));
  const choose = (list) => list[Math.floor(pick * list.length)];
  const selectRow = (id) => V.select(id, true);
  const act = (name) => document.querySelector(`#inspector [data-act="${name}"]`);
  let kind = what < 0.3 ? 'add' : what < 0.4 ? 'folder' : what < 0.55 ? 'rename' : what < 0.75 ? 'note' : what < 0.9 ? 'delete' : 'move';
  if (own.length === 0 && kind !== 'note') kind = 'add';
  if (kind === 'add' || kind === 'folder') {
    const parent = choose(live.filter((n) => n.type === 'folder'));
    selectRow(parent.id);
    act(kind === 'add' ? 'add-file' : 'add-folder').click();
    const box = tree.querySelector('.row-rename');
    const name = `${w}-${i}`;
    box.value = name;
    key(box, 'Enter');
    return { kind: 'add', id: S.selectedId, name, parent: parent.id };
  }
  if (kind === 'note') {
    const node = choose(live);
    selectRow(node.id);
    const notes = document.querySelector('#inspector textarea');
    const text = `note-${w}-${i}`;
    notes.focus();
    notes.value = text;
    notes.dispatchEvent(new Event('input', { bubbles: true }));
    notes.blur();
    return { kind, id: node.id, name: node.name, text };
  }
  const node = choose(own);
  selectRow(node.id);
  if (kind === 'rename') {
    key(tree.querySelector(`.row[data-id="${node.id}"]`), 'F2');
    const box = tree.querySelector('.row-rename');
    const name = `${node.name}-r${i}`;
    box.value = name;
    key(box, 'Enter');
    return { kind, id: node.id, name };
  }
  if (kind === 'delete') {
    // Only what holds nothing: a folder goes only when this window sees it empty.
    if (node.children.length) return null;
    key(tree.querySelector(`.row[data-id="${node.id}"]`), 'Delete');
    return { kind, id: node.id, name: node.name };
  }
  const button = act(other < 0.5 ? 'up' : 'down');
  if (button.disabled) return null;
  button.click();
  return { kind: 'move', id: node.id, name: node.name };
}

// Lets both windows write and hear each other until they hold the same plan, the one stored; gives it.
// A window that was not hearing the other finds its last save when it is hidden, as at any write.
async function settle(profile, windows) {
  for (let round = 0; round < 60; round++) {
    await profile.context.clock.runFor(400);
    for (const { page } of windows) await pageHide(page);
    await windows[0].page.waitForTimeout(50);
    const plans = await Promise.all(windows.map(({ page }) => planIn(page)));
    const states = await Promise.all(windows.map(({ page }) => page.textContent('#save-state')));
    const stored = await storedValue(windows[0].page, STORAGE_KEY);
    const storedPlan = JSON.stringify(stored);
    if (plans[0] === plans[1] && plans[0] === storedPlan && states.every((s) => s === 'Saved')) return plans[0];
  }
  assert.fail('the two windows never came to hold the same plan');
  return null;
}

// Every edit of the log is in `final` unless its window named it. Names tell an edit only by its entry's
// name (the one it had then or later), so an edit of a named entry may or may not have applied: for those, any of the outcomes they
// allow. Entries are present unless deleted (or their addition named), in the folder they were added
// to, under their last name not named (or a named one after it); each note is likewise the latest
// not named, or a named one after it; nothing else is in the plan but the plan at the start and the
// entries added.
function checkEdits(final, start, log, named) {
  const nodes = new Map();
  const parentOf = new Map();
  (function visit(n, parent) {
    assert.ok(!nodes.has(n.id), `id ${n.id} is unique`);
    nodes.set(n.id, n);
    parentOf.set(n.id, parent);
    for (const child of n.children) visit(child, n.id);
  })(final.root, null);
  const startIds = new Set(idsOf(start.root));
  const byId = new Map();
  const namesOf = new Map();
  for (const entry of log) {
    if (!byId.has(entry.id)) byId.set(entry.id, []);
    byId.get(entry.id).push(entry);
    if (!namesOf.has(entry.id)) namesOf.set(entry.id, new Set());
    namesOf.get(entry.id).add(entry.name);
  }
  // Named by any name its entry had.
  const wasNamed = (entry) => [...namesOf.get(entry.id)].some((name) => named[entry.w].has(name));
  // The value the last edit not named left, or any named one after it.
  const allowed = (edits, initial, value) => {
    let last = -1;
    edits.forEach((e, k) => { if (!wasNamed(e)) last = k; });
    const options = new Set([last < 0 ? initial : value(edits[last])]);
    edits.slice(last + 1).forEach((e) => options.add(value(e)));
    return options;
  };
  for (const [id, edits] of byId) {
    const add = edits.find((e) => e.kind === 'add');
    const deletes = edits.filter((e) => e.kind === 'delete');
    const node = nodes.get(id);
    const label = `${add ? add.name : id} (${id})`;
    if (add) {
      const unsure = wasNamed(add) || deletes.some(wasNamed);
      if (deletes.some((e) => !wasNamed(e))) assert.ok(!node, `${label} was deleted and is not in the plan`);
      else if (!unsure) assert.ok(node, `${label} is in the plan`);
      if (!node) continue;
      assert.equal(parentOf.get(id), add.parent, `${label} is in the folder it was added to`);
      const names = allowed(edits.filter((e) => e.kind === 'rename'), add.name, (e) => e.name);
      assert.ok(names.has(node.name), `${label} is called ${[...names].join(' or ')}, not ${node.name}`);
    }
    if (!node) continue;
    const notes = allowed(edits.filter((e) => e.kind === 'note'), '', (e) => e.text);
    if (edits.some((e) => e.kind === 'note')) assert.ok(notes.has(node.note), `the note of ${label} is ${[...notes].join(' or ')}, not ${node.note}`);
  }
  for (const id of nodes.keys()) assert.ok(startIds.has(id) || byId.has(id), `${id} comes from the start or an addition`);
}
