'use strict';
// Names, notes and template names come from storage, pasted text and typing: they must show as text and
// never become markup. Every payload records itself in window.__ran if it ever runs.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { openPlanner } = require('../lib/browser.js');
const { sharedBrowser } = require('./lib/editor-session.js');
const { PAGE_FILES } = require('../lib/page-files.js');

const PAYLOAD_DOC = JSON.parse(fs.readFileSync(path.join(__dirname, 'fixtures/html-payloads.json'), 'utf8'));
const TEMPLATE_NAME = `<img src="x" onerror="window.__ran.push('template-name')">`;
const SAVED_TEMPLATES = [{
  id: 'tpl-lxyz0001', name: TEMPLATE_NAME, savedAt: '2024-05-01T10:00:00.000Z',
  doc: { version: 1, root: { id: 't', name: '<u>template-root</u>', type: 'folder', note: '<i>n</i>', children: [] } },
}];

function flatten(node, out = []) {
  out.push(node);
  for (const child of node.children) flatten(child, out);
  return out;
}
const NODES = flatten(PAYLOAD_DOC.root);

const browser = sharedBrowser();

async function openWithPayloads() {
  const seed = `window.__ran = [];
    localStorage.setItem('nestwork.planner.doc.v1', ${JSON.stringify(JSON.stringify(PAYLOAD_DOC))});
    localStorage.setItem('nestwork.planner.templates.v1', ${JSON.stringify(JSON.stringify(SAVED_TEMPLATES))});`;
  const opened = await openPlanner(browser(), { init: [seed] });
  opened.requests = [];
  opened.page.on('request', (request) => opened.requests.push(request.url()));
  return opened;
}

// Elements the page draws itself; anything else inside the drawn regions came from data.
function injectedElements() {
  const bad = [];
  for (const scope of ['#tree', '#tree-empty', '#stats', '#inspector', '#template-list', '#toast', '#ask-dialog']) {
    for (const el of document.querySelectorAll(`${scope} *`)) {
      const tag = el.localName;
      if (['img', 'script', 'iframe', 'b', 'i', 'u'].includes(tag)) bad.push(`${scope} ${tag}`);
      if ((tag === 'svg' || tag === 'path') && !el.closest('.row-icon')) bad.push(`${scope} ${tag}`);
      for (const attr of el.attributes) if (attr.name.startsWith('on')) bad.push(`${scope} ${tag}[${attr.name}]`);
    }
  }
  if (document.getElementById('injected')) bad.push('#injected');
  return bad;
}

async function assertNothingRan({ page, errors, requests }) {
  assert.deepEqual(await page.evaluate(injectedElements), [], 'no element was made from data');
  assert.deepEqual(await page.evaluate(() => window.__ran), [], 'no payload ran');
  assert.deepEqual(errors.map(String), []);
  const others = requests.filter((url) => !PAGE_FILES.some((file) => url.endsWith(`/app/${file}`)));
  assert.deepEqual(others, [], 'nothing was fetched (an <img src="x"> would be)');
}

test('names and notes made of HTML show as text in the rows, the inspector, the filter and the export', async () => {
  const opened = await openWithPayloads();
  const { page, context } = opened;
  try {
    const rowNames = await page.$$eval('#tree .row-name', (spans) => spans.map((s) => s.textContent));
    assert.deepEqual(rowNames, NODES.map((n) => n.name));

    for (const node of NODES) {
      await page.click(`.row[data-id="${node.id}"]`);
      const shown = await page.evaluate(() => ({
        name: document.querySelector('#inspector .inspector-name').textContent,
        path: document.querySelector('#inspector .path-line').textContent,
        note: document.querySelector('#inspector textarea').value,
      }));
      const display = node.type === 'folder' ? `${node.name}/` : node.name;
      assert.equal(shown.name, display);
      assert.ok(shown.path.endsWith(display), `the path line ends with ${display}`);
      assert.equal(shown.note, node.note);
    }

    await page.fill('#search', 'img');
    const filtered = await page.$$eval('#tree .row-name', (spans) => spans.map((s) => [s.textContent, s.querySelector('mark')?.textContent ?? null]));
    assert.deepEqual(filtered, [[NODES[0].name, null], [NODES[1].name, 'img']], 'the match is marked inside the text');
    await page.fill('#search', NODES[2].name);
    assert.equal(await page.textContent(`.row[data-id="${NODES[2].id}"] mark`), NODES[2].name, 'a whole payload can be the match');
    await assertNothingRan(opened);
    await page.fill('#search', 'no such <b>name</b>');
    assert.equal(await page.textContent('#tree-empty'), 'No matches for “no such <b>name</b>”.');
    await assertNothingRan(opened);
    await page.fill('#search', '');

    await page.click('#btn-export');
    const exported = await page.inputValue('#export-output');
    for (const node of NODES) assert.ok(exported.includes(node.name), `the export holds ${node.name} as typed`);
    await page.selectOption('#export-format', 'json');
    const json = JSON.parse(await page.inputValue('#export-output'));
    assert.equal(json.root.children[0].note, NODES[1].note);
    await assertNothingRan(opened);
  } finally {
    await context.close();
  }
});

test('template names made of HTML show as text in the picker, its question and its toast', async () => {
  const opened = await openWithPayloads();
  const { page, context } = opened;
  try {
    await page.click('#btn-templates');
    const listed = await page.evaluate(() => {
      const row = document.querySelector('#template-list .template-row');
      return { title: row.querySelector('strong').textContent, remove: row.querySelector('.template-remove').getAttribute('aria-label') };
    });
    assert.deepEqual(listed, { title: TEMPLATE_NAME, remove: `Remove template ${TEMPLATE_NAME}` });
    await assertNothingRan(opened);

    await page.click('#template-list .template-row .template-option');
    assert.equal(await page.textContent('#ask-message'), `Start from “${TEMPLATE_NAME}”? This replaces the current nestwork.`);
    await assertNothingRan(opened);
    await page.click('#btn-ask-ok');
    assert.equal(await page.textContent('#toast'), `Started from ${TEMPLATE_NAME}`);
    assert.equal(await page.textContent('#tree .row-name'), '<u>template-root</u>');
    assert.equal(await page.inputValue('#inspector textarea'), '<i>n</i>');
    await assertNothingRan(opened);
  } finally {
    await context.close();
  }
});

test('HTML typed into a rename or pasted into the import shows as text', async () => {
  const opened = await openWithPayloads();
  const { page, context } = opened;
  try {
    const typed = `<img src=y onerror="window.__ran.push('rename')">`;
    await page.click('.row[data-id="entity"]');
    await page.keyboard.press('F2');
    await page.keyboard.press('Control+A');
    await page.keyboard.type(typed);
    await page.keyboard.press('Enter');
    assert.equal(await page.textContent('.row[data-id="entity"] .row-name'), typed);
    await assertNothingRan(opened);

    // As JSON: a pasted text tree leaves lines of markup out (they are no entries) and splits names at "/".
    const pasted = JSON.stringify({ name: '<b>top</b>', children: [
      { name: "<script>window.__ran.push('import')</script>", type: 'file' }, { name: '<img src=z onerror=window.__ran.push(2)>' }] });
    await page.click('#btn-import');
    await page.fill('#import-input', pasted);
    await page.click('#btn-apply-import');
    const names = await page.$$eval('#tree .row-name', (spans) => spans.map((s) => s.textContent));
    assert.deepEqual(names, ['<b>top</b>', "<script>window.__ran.push('import')</script>", '<img src=z onerror=window.__ran.push(2)>']);
    await assertNothingRan(opened);
  } finally {
    await context.close();
  }
});
