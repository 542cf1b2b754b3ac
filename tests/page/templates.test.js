'use strict';
// The template picker: the built-in starting points, saving the plan as a template of one's own,
// replacing and removing saved templates, and what happens when storage refuses the write.
const { describe } = require('node:test');
const assert = require('node:assert/strict');
const {
  planDoc, outline, shapeOf, flushedDoc, storedValue, select, action, history, undoAll, toasts, lastToast, isOpen,
  STARTER_OUTLINE, TEMPLATES_KEY, defineEditorTests,
} = require('./lib/editor-session.js');

const editorTest = defineEditorTests();

const BUILT_IN = [
  { id: 'next-app', name: 'Next.js app', description: 'App Router with TypeScript, route groups, API route, components, lib and tests' },
  { id: 'android-app', name: 'Android app', description: 'Kotlin with Jetpack Compose, Gradle Kotlin DSL and a version catalog' },
  { id: 'monorepo', name: 'pnpm monorepo', description: 'apps and packages with Turborepo, shared config, Prisma and GitHub Actions' },
  { id: 'sample', name: 'Sample project', description: 'The small demo tree the planner opens with' },
];
const STARTING_POINTS = [{ caption: 'Starting points' }, { items: BUILT_IN }];

const NEXT_APP_OUTLINE = `next-app/
  app/
    (marketing)/
      layout.tsx
      page.tsx
    api/
      health/
        route.ts
    globals.css
    layout.tsx
    page.tsx
  components/
    site-header.tsx
    ui/
      button.tsx
  lib/
    db.ts
    utils.ts
  public/
    favicon.ico
  tests/
    app.test.tsx
  next.config.ts
  package.json
  tsconfig.json
  README.md`;

const SMALL = planDoc('small/\n  notes.md', { 'notes.md': 'keep me' });

function entry(id, name, doc, savedAt = '2024-03-05T10:00:00.000Z') {
  return { id, name, savedAt, doc };
}

// The template list as the user sees it: captions, and per grid its options with their parts.
function readList(page) {
  return page.evaluate(() => [...document.getElementById('template-list').children].map((el) => {
    if (el.classList.contains('section-label')) return { caption: el.textContent };
    if (el.classList.contains('template-grid')) {
      return {
        items: [...el.children].map((item) => {
          const option = item.classList.contains('template-option') ? item : item.querySelector('.template-option');
          const read = {
            name: option.querySelector('strong').textContent,
            description: option.querySelector('span').textContent,
          };
          if (option.hasAttribute('data-id')) read.id = option.dataset.id;
          if (item.classList.contains('template-row')) {
            const remove = item.querySelector('button.template-remove');
            read.remove = [remove.textContent, remove.getAttribute('aria-label'), remove.type, [...remove.classList].sort().join(' ')];
          }
          if (option.type !== 'button') read.optionType = option.type;
          return read;
        }),
      };
    }
    return { other: `${el.tagName} ${el.className} ${el.textContent}` };
  }));
}

function localDate(page, iso) {
  return page.evaluate((t) => new Date(t).toLocaleDateString(undefined, { day: 'numeric', month: 'short' }), iso);
}

function savedOption(page, index) {
  return page.locator('#template-list .template-row').nth(index).locator('.template-option');
}

describe('starting points', () => {
  editorTest('with no saved templates only the starting points are listed, in catalogue order', async ({ page }) => {
    await page.click('#btn-templates');
    assert.equal(await isOpen(page, 'template-dialog'), true);
    assert.deepEqual(await readList(page), STARTING_POINTS);
  });

  const picks = [
    { id: 'next-app', name: 'Next.js app', stats: '10 folders · 16 files · depth 5', root: 'next-app/', outline: NEXT_APP_OUTLINE },
    { id: 'android-app', name: 'Android app', stats: '20 folders · 18 files · depth 11', root: 'android-app/' },
    { id: 'monorepo', name: 'pnpm monorepo', stats: '16 folders · 24 files · depth 6', root: 'monorepo/' },
    { id: 'sample', name: 'Sample project', stats: '6 folders · 8 files · depth 4', root: 'my-project/', outline: STARTER_OUTLINE },
  ];
  for (const p of picks) {
    editorTest(`picking "${p.name}" asks, then replaces the plan; undo brings the old one back`, { doc: SMALL }, async (s) => {
      const { page } = s;
      await page.click('#btn-templates');
      await s.answer(true);
      await page.click(`#template-list .template-option[data-id="${p.id}"]`);
      assert.deepEqual(await s.asked(), [{ type: 'confirm', message: `Start from “${p.name}”? This replaces the current nestwork.`, defaultValue: '', action: 'Start' }]);
      assert.equal(await isOpen(page, 'template-dialog'), false);
      assert.equal(await lastToast(page), `Started from ${p.name}`);
      assert.equal(await page.locator('#stats').textContent(), p.stats);
      assert.equal(await page.locator('#inspector .inspector-name').textContent(), p.root);
      if (p.outline) assert.equal(await outline(page), p.outline);
      assert.equal(await undoAll(page), 1);
      assert.deepEqual(await flushedDoc(page), SMALL);
    });
  }

  editorTest('declining the question leaves the plan and the open dialog as they were', { doc: SMALL }, async (s) => {
    const { page } = s;
    await page.click('#btn-templates');
    await s.answer(false);
    await page.click('#template-list .template-option[data-id="sample"]');
    assert.equal((await s.asked()).length, 1, 'the sample template asks too');
    assert.equal(await isOpen(page, 'template-dialog'), true);
    assert.deepEqual(await history(page), { undo: false, redo: false });
    assert.deepEqual(await flushedDoc(page), SMALL);
  });

  editorTest('picking the same template twice gives equal trees with new ids', async (s) => {
    const { page } = s;
    const ids = [];
    for (let i = 0; i < 2; i += 1) {
      await page.click('#btn-templates');
      await s.answer(true);
      await page.click('#template-list .template-option[data-id="monorepo"]');
      ids.push((await flushedDoc(page)).root);
    }
    assert.equal(shapeOf(ids[0]), shapeOf(ids[1]));
    assert.notEqual(ids[0].id, ids[1].id);
    assert.notEqual(ids[0].children[0].id, ids[1].children[0].id);
  });
});

describe('saving the plan as a template', () => {
  editorTest('the first save of the starter plan under the default name', async (s) => {
    const { page } = s;
    const startedAt = Date.now();
    await page.click('#btn-templates');
    await s.answer(true);
    await page.click('#btn-save-template');
    const finishedAt = Date.now();
    assert.deepEqual(await s.asked(), [{ type: 'prompt', message: 'Name this template', defaultValue: 'my-project plan', action: 'Save' }]);
    assert.equal(await lastToast(page), 'Template saved');
    assert.equal(await isOpen(page, 'template-dialog'), true);
    const stored = await storedValue(page, TEMPLATES_KEY);
    assert.equal(stored.length, 1);
    const [saved] = stored;
    assert.deepEqual(Object.keys(saved), ['id', 'name', 'savedAt', 'doc']);
    assert.match(saved.id, /^tpl-[0-9a-z]+$/);
    const madeAt = parseInt(saved.id.slice(4), 36);
    assert.ok(madeAt >= startedAt - 1000 && madeAt <= finishedAt + 1000, 'the id holds the time of the save');
    assert.equal(saved.name, 'my-project plan');
    assert.match(saved.savedAt, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    assert.deepEqual(saved.doc, await flushedDoc(page), 'a copy of the plan, ids included');
    assert.deepEqual(await readList(page), [
      { caption: 'Your templates' },
      {
        items: [{
          name: 'my-project plan',
          description: `6 folders · 8 files · saved ${await localDate(page, saved.savedAt)}`,
          remove: ['Remove', 'Remove template my-project plan', 'button', 'btn btn-danger btn-small template-remove'],
        }],
      },
      ...STARTING_POINTS,
    ]);
    assert.deepEqual(await history(page), { undo: false, redo: false }, 'saving leaves the history alone');
  });

  editorTest('the saved copy does not follow later edits of the plan', { doc: SMALL }, async (s) => {
    const { page } = s;
    await page.click('#btn-templates');
    await s.answer('mine');
    await page.click('#btn-save-template');
    await page.keyboard.press('Escape');
    await select(page, 'notes.md');
    await page.locator('#inspector textarea').fill('changed');
    await action(page, 'rename').click();
    await page.keyboard.type('renamed.md');
    await page.keyboard.press('Enter');
    assert.deepEqual((await storedValue(page, TEMPLATES_KEY))[0].doc, SMALL);
  });

  // A name cut at its limit says so.
  const names = [
    ['a name of 70 characters keeps its first 60', 'n'.repeat(70), 'n'.repeat(60), 'Template saved — name cut to 60 characters'],
    ['a name of 60 characters is kept whole', 'n'.repeat(60), 'n'.repeat(60), 'Template saved'],
    ['a name of 90 characters keeps its first 60', `${'m'.repeat(85)} tail`, 'm'.repeat(60), 'Template saved — name cut to 60 characters'],
    ['slashes become hyphens', 'web/app\\plan', 'web-app-plan', 'Template saved'],
    ['white space is cleaned', '  my \t  plan  ', 'my plan', 'Template saved'],
  ];
  for (const [label, typed, name, said] of names) {
    editorTest(`saving: ${label}`, { doc: SMALL }, async (s) => {
      await s.page.click('#btn-templates');
      await s.answer(typed);
      await s.page.click('#btn-save-template');
      assert.deepEqual((await storedValue(s.page, TEMPLATES_KEY)).map((t) => t.name), [name]);
      assert.equal(await lastToast(s.page), said);
    });
  }

  const defaults = [
    ['Big   Plan', 'Big Plan plan'],
    ['web/app', 'web-app plan'],
  ];
  for (const [rootName, offered] of defaults) {
    editorTest(`a root named ${JSON.stringify(rootName)} is offered the name ${JSON.stringify(offered)}`,
      { doc: { version: 1, root: { id: 'r', name: rootName, type: 'folder', note: '', children: [] } } }, async (s) => {
        await s.page.click('#btn-templates');
        await s.answer(true);
        await s.page.click('#btn-save-template');
        assert.equal((await s.asked())[0].defaultValue, offered);
        assert.deepEqual((await storedValue(s.page, TEMPLATES_KEY)).map((t) => t.name), [offered]);
      });
  }

  editorTest('a name of spaces only is refused, and a cancelled prompt does nothing', { doc: SMALL }, async (s) => {
    const { page } = s;
    await page.click('#btn-templates');
    await s.answer('    ');
    await page.click('#btn-save-template');
    assert.deepEqual(await toasts(page), ['A template needs a name']);
    await s.answer(false);
    await page.click('#btn-save-template');
    assert.equal((await s.asked()).length, 2);
    assert.deepEqual(await toasts(page), ['A template needs a name']);
    assert.equal(await storedValue(page, TEMPLATES_KEY), null);
    assert.deepEqual(await readList(page), STARTING_POINTS);
  });

  const OLDER = entry('tpl-old', 'Alpha plan', planDoc('alpha/'), '2024-01-02T03:04:05.000Z');
  const SAME = entry('tpl-same', 'my-project plan', planDoc('before/'), '2024-02-03T04:05:06.000Z');

  editorTest('saving under a stored name in other letter case replaces that entry in its place, keeping its id',
    { templates: [OLDER, SAME] }, async (s) => {
      const { page } = s;
      await page.click('#btn-templates');
      await s.answer('MY-PROJECT PLAN', true);
      await page.click('#btn-save-template');
      assert.deepEqual((await s.asked()).map((d) => d.message), ['Name this template', 'Replace your saved template “my-project plan”?']);
      assert.equal(await lastToast(page), 'Template replaced');
      const stored = await storedValue(page, TEMPLATES_KEY);
      assert.deepEqual(stored.map((t) => [t.id, t.name]), [['tpl-old', 'Alpha plan'], ['tpl-same', 'MY-PROJECT PLAN']]);
      assert.notEqual(stored[1].savedAt, SAME.savedAt);
      assert.deepEqual(stored[1].doc, await flushedDoc(page));
      assert.deepEqual(stored[0], OLDER);
      const list = await readList(page);
      assert.deepEqual(list[1].items.map((i) => i.name), ['Alpha plan', 'MY-PROJECT PLAN']);
    });

  editorTest('declining the replace question keeps the stored entry', { templates: [OLDER, SAME] }, async (s) => {
    await s.page.click('#btn-templates');
    await s.answer('my-project plan', false);
    await s.page.click('#btn-save-template');
    assert.equal((await s.asked()).length, 2);
    assert.deepEqual(await storedValue(s.page, TEMPLATES_KEY), [OLDER, SAME]);
    assert.deepEqual(await toasts(s.page), []);
  });

  editorTest('with several names matching, the last of them is replaced',
    { templates: [entry('tpl-a', 'Plan', SMALL), entry('tpl-b', 'plan', SMALL), entry('tpl-c', 'other', SMALL)] }, async (s) => {
      await s.page.click('#btn-templates');
      await s.answer('PLAN', true);
      await s.page.click('#btn-save-template');
      assert.equal((await s.asked())[1].message, 'Replace your saved template “plan”?');
      assert.deepEqual((await storedValue(s.page, TEMPLATES_KEY)).map((t) => [t.id, t.name]), [['tpl-a', 'Plan'], ['tpl-b', 'PLAN'], ['tpl-c', 'other']]);
    });

  editorTest('a new name goes to the front of the list', { templates: [OLDER] }, async (s) => {
    await s.page.click('#btn-templates');
    await s.answer('Beta plan');
    await s.page.click('#btn-save-template');
    assert.deepEqual((await storedValue(s.page, TEMPLATES_KEY)).map((t) => t.name), ['Beta plan', 'Alpha plan']);
    assert.deepEqual((await readList(s.page))[1].items.map((i) => i.name), ['Beta plan', 'Alpha plan']);
  });
});

describe('saved templates', () => {
  const ONE_AND_ONE = planDoc('one/\n  file.txt');
  editorTest('each saved template is described by its counts, in plural words, and the day it was saved', {
    templates: [
      entry('tpl-1', 'one and one', ONE_AND_ONE, '2024-03-05T10:00:00.000Z'),
      entry('tpl-2', 'no date', planDoc('x/\n  y/'), 'not a date'),
      { id: 'tpl-3', name: 'never dated', doc: SMALL },
      entry('tpl-4', 'broken', 42),
      { id: 'tpl-5', name: 7, doc: SMALL },
      { id: 'tpl-6', name: 'no doc', doc: null },
      'not an entry',
    ],
  }, async ({ page }) => {
    await page.click('#btn-templates');
    const list = await readList(page);
    assert.deepEqual(list.slice(2), STARTING_POINTS);
    assert.deepEqual(list[1].items.map((i) => [i.name, i.description]), [
      ['one and one', `1 folder · 1 file · saved ${await localDate(page, '2024-03-05T10:00:00.000Z')}`],
      ['no date', '2 folders · 0 files'],
      ['never dated', '1 folder · 1 file'],
      ['broken', 'Saved nestwork'],
    ]);
  });

  editorTest('a stored templates value that is not a list gives no saved templates', { templates: { name: 'x', doc: SMALL } }, async ({ page }) => {
    await page.click('#btn-templates');
    assert.deepEqual(await readList(page), STARTING_POINTS);
  });

  editorTest('applying a saved template gives its plan with new ids, all expanded; undo brings the old plan back', {
    doc: SMALL, templates: [entry('tpl-1', 'one and one', planDoc('one/\n  inner/\n    file.txt', { 'file.txt': 'a note' }))],
    collapsed: ['one/inner'],
  }, async (s) => {
    const { page } = s;
    await page.click('#btn-templates');
    await s.answer(true);
    await savedOption(page, 0).click();
    assert.equal((await s.asked())[0].message, 'Start from “one and one”? This replaces the current nestwork.');
    assert.equal(await lastToast(page), 'Started from one and one');
    assert.equal(await outline(page), 'one/\n  inner/\n    file.txt', 'every folder expanded');
    const doc = await flushedDoc(page);
    assert.equal(shapeOf(doc.root, { notes: true }), 'one/\n  inner/\n    file.txt # a note');
    assert.notEqual(doc.root.id, 'one');
    assert.notEqual(doc.root.children[0].id, 'one/inner');
    assert.equal(await page.locator('#inspector .inspector-name').textContent(), 'one/');
    await page.click('#btn-undo');
    assert.deepEqual(await flushedDoc(page), SMALL);
  });

  editorTest('a saved template whose plan cannot be read is refused without a question', {
    doc: SMALL, templates: [entry('tpl-4', 'broken', 42)],
  }, async (s) => {
    await s.page.click('#btn-templates');
    await savedOption(s.page, 0).click();
    assert.deepEqual(await s.asked(), []);
    assert.equal(await lastToast(s.page), 'That template could not be read');
    assert.equal(await isOpen(s.page, 'template-dialog'), true);
    assert.deepEqual(await flushedDoc(s.page), SMALL);
  });

  editorTest('removing asks first, then drops the entry and leaves the plan alone', {
    doc: SMALL, templates: [entry('tpl-1', 'first', SMALL), entry('tpl-2', 'second', planDoc('s/'))],
  }, async (s) => {
    const { page } = s;
    await page.click('#btn-templates');
    await s.answer(false);
    await page.click('#template-list button[aria-label="Remove template first"]');
    assert.equal((await s.asked())[0].message, 'Remove your template “first”? Your current nestwork is not affected.');
    assert.equal((await storedValue(page, TEMPLATES_KEY)).length, 2);
    await s.answer(true);
    await page.click('#template-list button[aria-label="Remove template first"]');
    assert.equal(await lastToast(page), 'Template removed');
    assert.deepEqual((await storedValue(page, TEMPLATES_KEY)).map((t) => t.id), ['tpl-2']);
    assert.deepEqual((await readList(page))[1].items.map((i) => i.name), ['second']);
    await s.answer(true);
    await page.click('#template-list button[aria-label="Remove template second"]');
    assert.deepEqual(await storedValue(page, TEMPLATES_KEY), []);
    assert.deepEqual(await readList(page), STARTING_POINTS);
    assert.equal(await isOpen(page, 'template-dialog'), true);
    assert.deepEqual(await flushedDoc(page), SMALL);
    assert.deepEqual(await history(page), { undo: false, redo: false });
  });

  editorTest('removing the template the plan was started from leaves the plan', {
    templates: [entry('tpl-1', 'first', SMALL)],
  }, async (s) => {
    const { page } = s;
    await page.click('#btn-templates');
    await s.answer(true);
    await savedOption(page, 0).click();
    await page.click('#btn-templates');
    await s.answer(true);
    await page.click('#template-list button[aria-label="Remove template first"]');
    assert.equal(shapeOf((await flushedDoc(page)).root, { notes: true }), 'small/\n  notes.md # keep me');
  });
});

describe('when storage refuses the templates', () => {
  // The templates value can be made to fail on demand; other values are written as usual.
  const FULL = `(() => {
    const set = Storage.prototype.setItem;
    window.__templatesFull = true;
    Storage.prototype.setItem = function (key, value) {
      if (key === ${JSON.stringify(TEMPLATES_KEY)} && window.__templatesFull) throw new DOMException('full', 'QuotaExceededError');
      return set.call(this, key, value);
    };
  })();`;
  const KEPT = entry('tpl-1', 'kept', SMALL);

  editorTest('a failed save shows its toast and puts back the list', { doc: SMALL, templates: [KEPT], init: FULL }, async (s) => {
    const { page } = s;
    await page.click('#btn-templates');
    const before = await readList(page);
    await s.answer('new one');
    await page.click('#btn-save-template');
    assert.deepEqual(await toasts(page), ['Storage is full — template not kept']);
    assert.deepEqual(await readList(page), before);
    assert.deepEqual(await storedValue(page, TEMPLATES_KEY), [KEPT]);
    // The list in memory went back too: the next good write holds no trace of the failed one.
    await page.evaluate(() => { window.__templatesFull = false; });
    await s.answer('later');
    await page.click('#btn-save-template');
    assert.deepEqual((await storedValue(page, TEMPLATES_KEY)).map((t) => t.name), ['later', 'kept']);
  });

  editorTest('a failed replace keeps the old entry', { doc: SMALL, templates: [KEPT], init: FULL }, async (s) => {
    const { page } = s;
    await page.click('#btn-templates');
    await s.answer('KEPT', true);
    await page.click('#btn-save-template');
    assert.deepEqual(await toasts(page), ['Storage is full — template not kept']);
    await page.evaluate(() => { window.__templatesFull = false; });
    await s.answer('other');
    await page.click('#btn-save-template');
    const stored = await storedValue(page, TEMPLATES_KEY);
    assert.deepEqual(stored[1], KEPT);
  });

  editorTest('a failed removal keeps the entry listed and stored', { doc: SMALL, templates: [KEPT], init: FULL }, async (s) => {
    const { page } = s;
    await page.click('#btn-templates');
    const before = await readList(page);
    await s.answer(true);
    await page.click('#template-list button[aria-label="Remove template kept"]');
    assert.deepEqual(await toasts(page), ['Storage is full — template not kept']);
    assert.deepEqual(await readList(page), before);
    await page.evaluate(() => { window.__templatesFull = false; });
    await s.answer('other');
    await page.click('#btn-save-template');
    assert.deepEqual((await storedValue(page, TEMPLATES_KEY)).map((t) => t.name), ['other', 'kept']);
  });
});

describe('a page without some template parts', () => {
  // The catalogue script still runs; the part it registers is replaced by what the case gives.
  const catalogue = (value) => `Object.defineProperty(window, 'Planner', { configurable: true,
    get() { return this.__parts; },
    set(parts) {
      const part = parts.part;
      parts.part = (name, needs, factory) => part(name, needs, name === 'templates' ? () => ${value} : factory);
      this.__parts = parts;
    } });`;
  for (const value of ['[]', 'undefined']) {
    editorTest(`with a catalogue of ${value} and nothing saved, the list says so`, { init: catalogue(value) }, async ({ page }) => {
      await page.click('#btn-templates');
      assert.deepEqual(await readList(page), [{ other: 'P hint No templates are bundled with this build.' }]);
    });
  }

  editorTest('with an empty catalogue only the saved templates are listed', {
    init: catalogue('[]'), templates: [entry('tpl-1', 'mine', SMALL)],
  }, async ({ page }) => {
    await page.click('#btn-templates');
    const list = await readList(page);
    assert.deepEqual(list.map((part) => part.caption || part.items.map((i) => i.name)), ['Your templates', ['mine']]);
  });

  // Takes an element out of the markup as soon as it is parsed, before the editor script runs.
  const without = (id) => `new MutationObserver((records) => {
    for (const r of records) for (const n of r.addedNodes) if (n.id === ${JSON.stringify(id)}) n.remove();
  }).observe(document, { childList: true, subtree: true });`;
  for (const id of ['btn-templates', 'btn-save-template', 'template-list']) {
    editorTest(`without #${id} the rest of the page works`, { doc: SMALL, init: without(id) }, async ({ page }) => {
      assert.equal(await page.locator(`#${id}`).count(), 0);
      await select(page, 'small');
      await page.click('#btn-add-file');
      await page.keyboard.press('Enter');
      assert.equal(await outline(page), 'small/\n  notes.md\n  new-file');
      await page.click('#btn-export');
      assert.equal(await page.locator('#export-output').inputValue(), 'small/\n├── notes.md\n└── new-file');
      await page.keyboard.press('Escape');
      if (id === 'btn-save-template') {
        await page.click('#btn-templates');
        assert.deepEqual(await readList(page), STARTING_POINTS);
      } else if (id === 'template-list') {
        await page.click('#btn-templates'); // whether the picker opens without its list is left open; it must not fail
      }
    });
  }
});
