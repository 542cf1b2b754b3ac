'use strict';
// The page's graph of parts: declared by the scripts, checked by tools/parts-graph.js, shown in the
// README, and enforced by the registry at every start.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { readParts, checkParts, formatGraph, readmeGraph } = require('../../tools/parts-graph.js');
const { APP_DIR, loadScripts } = require('../../cli/load-model.js');
const { PAGE_SCRIPTS } = require('../lib/page-files.js');
const { openPlanner } = require('../lib/browser.js');
const { sharedBrowser } = require('./lib/editor-session.js');

const browser = sharedBrowser();

test('every page script declares one part; each need loads before it; the model needs nothing of the page', () => {
  const { parts, problems } = readParts();
  assert.deepEqual(problems, []);
  assert.deepEqual(checkParts(parts), []);
  assert.deepEqual(parts.map((p) => p.file), PAGE_SCRIPTS.filter((f) => f !== 'model/parts.js'));
  const model = new Set(parts.filter((p) => p.layer === 'model').map((p) => p.name));
  for (const part of parts.filter((p) => p.layer === 'model')) {
    for (const need of part.needs) assert.ok(model.has(need), `${part.name} needs ${need}`);
  }
});

test('the README shows the graph as the tool prints it', () => {
  assert.equal(readmeGraph(), formatGraph(readParts().parts));
});

test('the check names a need that loads later, one nobody registers, a model part needing the page, a name used twice', () => {
  const part = (file, name, ...needs) => ({ file, layer: file.split('/')[0], name, needs });
  const cases = [
    [[part('model/a.js', 'a', 'b'), part('model/b.js', 'b')], ['model/a.js: a needs b, which loads later (model/b.js)']],
    [[part('page/a.js', 'a', 'nothing')], ['page/a.js: a needs nothing, which no script registers']],
    [[part('page/p.js', 'p'), part('model/m.js', 'm', 'p')], ['model/m.js: the model part m needs the page part p']],
    [[part('page/a.js', 'a'), part('page/b.js', 'a')], ['page/b.js: part a is registered twice']],
    // A cycle needs a part before it is registered, whichever comes first.
    [[part('page/a.js', 'a', 'b'), part('page/b.js', 'b', 'a')], ['page/a.js: a needs b, which loads later (page/b.js)']],
    [[part('model/m.js', 'm'), part('page/p.js', 'p', 'm')], []],
  ];
  for (const [parts, problems] of cases) assert.deepEqual(checkParts(parts), problems, JSON.stringify(parts));
});

test('the registry throws for a need that is not registered yet and for a name registered twice', () => {
  const { Planner } = loadScripts(['model/parts.js']);
  const made = Planner.part('a', [], () => ({ one: 1 }));
  assert.equal(Planner.part('b', ['a'], (a) => ({ two: a.one + 1 })).two, 2);
  assert.equal(Planner.need('a'), made);
  assert.throws(() => Planner.part('c', ['later'], () => ({})), /part “later” is needed before it is registered/);
  assert.throws(() => Planner.part('a', [], () => ({})), /part “a” is registered twice/);
  assert.deepEqual(Planner.listParts().map((p) => p.name), ['a', 'b']);
});

test('a page whose scripts load out of order stops at start-up and says which part came too early', async (t) => {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'nestwork-order-'));
  t.after(() => fs.rmSync(copy, { recursive: true, force: true }));
  fs.cpSync(APP_DIR, copy, { recursive: true });
  const index = path.join(copy, 'index.html');
  // The commands before the view they need.
  const html = fs.readFileSync(index, 'utf8');
  const view = '  <script src="page/view.js"></script>\n';
  fs.writeFileSync(index, html.replace(view, '').replace('  <script src="page/commands.js"></script>\n', (m) => m + view));
  const { context, page, errors } = await openPlanner(browser(), { url: pathToFileURL(index).href });
  try {
    await page.waitForFunction(() => document.readyState === 'complete');
    assert.ok(errors.some((e) => /part “view” is needed before it is registered/.test(String(e))), errors.join('\n'));
    assert.equal(await page.locator('#tree .row').count(), 0, 'no editor starts on a broken graph');
  } finally {
    await context.close();
  }
});
