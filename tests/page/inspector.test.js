'use strict';
// The inspector: what it shows for each kind of node and which of its actions it offers, and for several
// entries at once.
const { describe } = require('node:test');
const assert = require('node:assert/strict');
const { planDoc, select, row, action, selectSeveral, defineEditorTests } = require('./lib/editor-session.js');

const editorTest = defineEditorTests();

const WEB = planDoc(`
web/
  src/
    main.ts
    util/
  docs/
    guide.md
  README.md`, { 'README.md': 'Start here\nsecond line' });

const ACTS = ['add-folder', 'add-file', 'up', 'down', 'indent', 'outdent', 'sort', 'rename', 'copy-path', 'toggle-type', 'delete'];

// Everything the inspector shows, read from its elements.
function readInspector(page) {
  return page.evaluate(() => {
    const box = document.getElementById('inspector');
    const text = (sel) => { const el = box.querySelector(sel); return el ? el.textContent : null; };
    const area = box.querySelector('label.field textarea');
    const buttons = [...box.querySelectorAll('.action-grid > button')];
    return {
      name: text('.inspector-title .inspector-name'),
      tag: text('.inspector-title .tag'),
      path: text('.path-line'),
      note: area ? area.value : null,
      disabled: buttons.filter((b) => b.disabled).map((b) => b.dataset.act),
      toggleLabel: text('button[data-act="toggle-type"]'),
      addLabels: [text('button[data-act="add-folder"]'), text('button[data-act="add-file"]')],
    };
  });
}

describe('what the inspector shows', () => {
  const cases = [
    {
      node: 'web', doc: WEB, name: 'web/', tag: 'root folder', path: 'web/', note: '',
      disabled: ['up', 'down', 'indent', 'outdent', 'toggle-type', 'delete'], toggleLabel: 'Convert to file', addLabels: ['+ Folder inside', '+ File inside'],
    },
    {
      node: 'src', doc: WEB, name: 'src/', tag: 'folder · 2 items', path: 'web/src/', note: '',
      disabled: ['up', 'indent', 'outdent', 'toggle-type'], toggleLabel: 'Convert to file', addLabels: ['+ Folder inside', '+ File inside'],
    },
    {
      node: 'docs', doc: WEB, name: 'docs/', tag: 'folder · 1 item', path: 'web/docs/', note: '',
      disabled: ['outdent', 'sort', 'toggle-type'], toggleLabel: 'Convert to file', addLabels: ['+ Folder inside', '+ File inside'],
    },
    {
      node: 'README.md', doc: WEB, name: 'README.md', tag: 'file', path: 'web/README.md', note: 'Start here\nsecond line',
      disabled: ['down', 'outdent', 'sort'], toggleLabel: 'Convert to folder', addLabels: ['+ Folder beside', '+ File beside'],
    },
    {
      node: 'main.ts', doc: WEB, name: 'main.ts', tag: 'file', path: 'web/src/main.ts', note: '',
      disabled: ['up', 'indent', 'sort'], toggleLabel: 'Convert to folder', addLabels: ['+ Folder beside', '+ File beside'],
    },
    {
      // Indent stays offered under a file; the command itself refuses.
      node: 'util', doc: WEB, name: 'util/', tag: 'folder', path: 'web/src/util/', note: '',
      disabled: ['down', 'sort'], toggleLabel: 'Convert to file', addLabels: ['+ Folder inside', '+ File inside'],
    },
    {
      node: 'guide.md', doc: WEB, name: 'guide.md', tag: 'file', path: 'web/docs/guide.md', note: '',
      disabled: ['up', 'down', 'indent', 'sort'], toggleLabel: 'Convert to folder', addLabels: ['+ Folder beside', '+ File beside'],
    },
    {
      node: 'notes.txt', doc: planDoc('notes.txt', { 'notes.txt': 'alone' }), name: 'notes.txt', tag: 'root file',
      path: 'notes.txt', note: 'alone', disabled: ['add-folder', 'add-file', 'up', 'down', 'indent', 'outdent', 'sort', 'delete'], toggleLabel: 'Convert to folder', addLabels: ['+ Folder beside', '+ File beside'],
    },
    {
      node: 'empty', doc: planDoc('empty/'), name: 'empty/', tag: 'root folder', path: 'empty/', note: '',
      disabled: ['up', 'down', 'indent', 'outdent', 'sort', 'delete'], toggleLabel: 'Convert to file', addLabels: ['+ Folder inside', '+ File inside'],
    },
  ];
  for (const c of cases) {
    editorTest(`${c.node}: ${c.tag}`, { doc: c.doc }, async ({ page }) => {
      await select(page, c.node);
      const { node, doc, ...expected } = c;
      assert.deepEqual(await readInspector(page), expected);
    });
  }
});

editorTest('the inspector\'s parts, in order, with the action grid', { doc: WEB }, async ({ page }) => {
  await select(page, 'docs');
  const parts = await page.evaluate(() => {
    const box = document.getElementById('inspector');
    const describe = (el) => `${el.tagName.toLowerCase()}.${[...el.classList].join('.')}`;
    const title = box.querySelector('.inspector-title');
    const [icon, side] = title.children;
    const field = box.querySelector('label.field');
    const actions = box.querySelector('.action-grid').parentElement;
    return {
      children: [...box.children].map(describe),
      title: [describe(icon), icon.querySelectorAll('svg').length, [...side.children].map(describe)],
      field: [field.querySelector('.section-label').textContent, describe(field.querySelector('textarea')),
        field.querySelector('textarea').placeholder],
      actionsCaption: [describe(actions.children[0]), actions.children[0].textContent],
      buttons: [...box.querySelectorAll('.action-grid > button')].map((b) =>
        [b.dataset.act, b.textContent, b.type, [...b.classList].sort().join(' ')]),
    };
  });
  assert.deepEqual(parts, {
    children: ['div.inspector-title', 'div.path-line', 'label.field', 'div.inspector-actions'],
    title: ['span.row-icon', 1, ['div.inspector-name', 'span.tag']],
    field: ['Notes', 'textarea.code', 'Why does this exist? Constraints, owner, next step…'],
    actionsCaption: ['div.section-label', 'Edit nestwork'],
    buttons: [
      ['add-folder', '+ Folder inside', 'button', 'btn btn-small'],
      ['add-file', '+ File inside', 'button', 'btn btn-small'],
      ['up', 'Move up', 'button', 'btn btn-small'],
      ['down', 'Move down', 'button', 'btn btn-small'],
      ['indent', 'Indent', 'button', 'btn btn-small'],
      ['outdent', 'Outdent', 'button', 'btn btn-small'],
      ['sort', 'Sort', 'button', 'btn btn-small full'],
      ['rename', 'Rename', 'button', 'btn btn-small full'],
      ['copy-path', 'Copy path', 'button', 'btn btn-small full'],
      ['toggle-type', 'Convert to file', 'button', 'btn btn-small full'],
      ['delete', 'Delete', 'button', 'btn btn-danger btn-small full'],
    ],
  });
  assert.deepEqual(ACTS, parts.buttons.map((b) => b[0]));
});

editorTest('the root is shown at start-up, and every selection change or command redraws the inspector', { doc: WEB }, async ({ page }) => {
  assert.equal((await readInspector(page)).name, 'web/');
  await select(page, 'docs');
  assert.equal((await readInspector(page)).tag, 'folder · 1 item');
  await action(page, 'add-file').click();
  await page.keyboard.press('Enter');
  assert.deepEqual((await readInspector(page)).name, 'new-file');
  await select(page, 'docs');
  assert.deepEqual(await readInspector(page), {
    name: 'docs/', tag: 'folder · 2 items', path: 'web/docs/', note: '', disabled: ['outdent', 'toggle-type'], toggleLabel: 'Convert to file',
    addLabels: ['+ Folder inside', '+ File inside'],
  });
  await page.keyboard.press('ArrowDown');
  assert.equal((await readInspector(page)).path, 'web/docs/guide.md');
  // A node hidden by the filter stays shown.
  await page.fill('#search', 'readme');
  assert.equal(await row(page, 'guide.md').count(), 0);
  assert.equal((await readInspector(page)).path, 'web/docs/guide.md');
});

editorTest('the path line and title follow a rename of an ancestor', { doc: WEB }, async ({ page }) => {
  await select(page, 'src');
  await action(page, 'rename').click();
  await page.keyboard.type('source');
  await page.keyboard.press('Enter');
  assert.equal((await readInspector(page)).name, 'source/');
  await select(page, 'main.ts');
  assert.equal((await readInspector(page)).path, 'web/source/main.ts');
});

describe('several entries', () => {
  // What the inspector shows for several: name, tag, and the buttons it offers (disabled ones marked).
  const readSeveral = (page) => page.evaluate(() => {
    const box = document.getElementById('inspector');
    return {
      name: box.querySelector('.inspector-name').textContent,
      tag: box.querySelector('.tag').textContent,
      notes: box.querySelectorAll('textarea').length,
      path: box.querySelectorAll('.path-line').length,
      offered: [...box.querySelectorAll('.action-grid > button:not([hidden])')].map((b) => b.textContent + (b.disabled ? ' (disabled)' : '')),
    };
  });
  const cases = [
    {
      names: ['src', 'docs', 'README.md'], name: '3 entries selected', tag: '2 folders · 1 file',
      offered: ['Move up (disabled)', 'Move down (disabled)', 'Indent (disabled)', 'Outdent (disabled)', 'Convert (disabled)', 'Delete'],
    },
    {
      names: ['main.ts', 'guide.md'], name: '2 entries selected', tag: '2 files',
      offered: ['Move up (disabled)', 'Move down (disabled)', 'Indent (disabled)', 'Outdent', 'Convert to folders', 'Delete'],
    },
    {
      names: ['util', 'docs'], name: '2 entries selected', tag: '2 folders',
      offered: ['Move up', 'Move down (disabled)', 'Indent', 'Outdent (disabled)', 'Convert to files (disabled)', 'Delete'],
    },
    {
      names: ['web', 'main.ts'], name: '2 entries selected', tag: '1 folder · 1 file',
      offered: ['Move up (disabled)', 'Move down (disabled)', 'Indent (disabled)', 'Outdent (disabled)', 'Convert (disabled)', 'Delete (disabled)'],
    },
  ];
  for (const c of cases) {
    editorTest(`${c.names.join(', ')}: "${c.name}", ${c.tag}, and only what applies to all`, { doc: WEB }, async ({ page }) => {
      await selectSeveral(page, c.names);
      assert.deepEqual(await readSeveral(page), { name: c.name, tag: c.tag, notes: 0, path: 0, offered: c.offered });
    });
  }

  editorTest('one entry again, by a plain click or Ctrl+click until one is left, brings back its details and notes', { doc: WEB }, async ({ page }) => {
    await selectSeveral(page, ['src', 'README.md']);
    await row(page, 'src').click({ modifiers: ['Control'] });
    assert.deepEqual(await readInspector(page), {
      name: 'README.md', tag: 'file', path: 'web/README.md', note: 'Start here\nsecond line', disabled: ['down', 'outdent', 'sort'], toggleLabel: 'Convert to folder',
      addLabels: ['+ Folder beside', '+ File beside'],
    });
    await selectSeveral(page, ['docs', 'util']);
    await select(page, 'guide.md');
    assert.equal((await readInspector(page)).path, 'web/docs/guide.md');
    assert.equal(await page.locator('#inspector .action-grid > button[hidden]').count(), 0);
  });
});
