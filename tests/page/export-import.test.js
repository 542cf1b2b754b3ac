'use strict';
// The export dialog (five renderings, copy, download and its file name; a plan too big to make at once)
// and the import dialog (pasted text, a loaded file, the reset to the sample) in the real page.
const { describe } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {
  planDoc, outline, shapeOf, normalizeOutline: o, flushedDoc, storedValue, select, row, history, undoAll, toasts,
  lastToast, waitForToast, isOpen, downloadExport, STARTER_OUTLINE, OBJECT_URL_RECORDER, COLLAPSED_KEY, reloadKeepingStorage,
  defineEditorTests, importPlan,
} = require('./lib/editor-session.js');
const TM = require('../lib/model.js').TreeModel;
const { makePlan } = require('../../bench/lib/plan.js');

const editorTest = defineEditorTests();

const WEB = planDoc(`
web/
  src/
    main.ts
    util/
  README.md`, { 'README.md': 'Start here' });

const WEB_JSON = JSON.stringify({
  version: 1,
  root: {
    name: 'web',
    type: 'folder',
    children: [
      { name: 'src', type: 'folder', children: [{ name: 'main.ts', type: 'file' }, { name: 'util', type: 'folder' }] },
      { name: 'README.md', type: 'file', note: 'Start here' },
    ],
  },
}, null, 2);

const FORMATS = [
  { value: 'ascii', ext: 'txt', type: 'text/plain', text: 'web/\n├── src/\n│   ├── main.ts\n│   └── util/\n└── README.md' },
  { value: 'markdown', ext: 'md', type: 'text/plain', text: '- web/\n  - src/\n    - main.ts\n    - util/\n  - README.md' },
  { value: 'indented', ext: 'txt', type: 'text/plain', text: 'web/\n  src/\n    main.ts\n    util/\n  README.md' },
  { value: 'paths', ext: 'txt', type: 'text/plain', text: 'web/\nweb/src/\nweb/src/main.ts\nweb/src/util/\nweb/README.md' },
  { value: 'json', ext: 'json', type: 'application/json', text: WEB_JSON },
];

function exportText(page) {
  return page.locator('#export-output').inputValue();
}

describe('export', () => {
  for (const f of FORMATS) {
    editorTest(`${f.value}: shown, and downloaded as UTF-8 bytes under its file name`, { doc: WEB, init: OBJECT_URL_RECORDER }, async ({ page }) => {
      await page.click('#btn-export');
      assert.equal(await isOpen(page, 'export-dialog'), true);
      await page.selectOption('#export-format', f.value);
      assert.equal(await exportText(page), f.text);
      const file = await downloadExport(page);
      assert.equal(file.name, `web-nestwork.${f.ext}`);
      assert.deepEqual(file.bytes, Buffer.from(f.text, 'utf8'), 'the exact text, without a byte-order mark');
      assert.equal(await page.locator('body > a').count(), 0, 'the link is removed at once');
      await page.waitForFunction(() => window.__objectUrls.released.length > 0);
      const urls = await page.evaluate(() => window.__objectUrls);
      assert.equal(urls.made.length, 1);
      assert.equal(urls.made[0].type, f.type);
      assert.deepEqual(urls.released.map((r) => r.url), [urls.made[0].url]);
      assert.ok(urls.released[0].at - urls.made[0].at >= 995, 'the address is released 1000 ms later, not at once');
      assert.equal(await isOpen(page, 'export-dialog'), true);
      assert.deepEqual(await toasts(page), []);
    });
  }

  const names = [
    ['My Project', 'ascii', 'my-project-nestwork.txt'],
    ['My Project', 'markdown', 'my-project-nestwork.md'],
    ['My Project', 'json', 'my-project-nestwork.json'],
    ['My Project!', 'ascii', 'my-project--nestwork.txt'],
    ['Проект', 'ascii', '--nestwork.txt'],
    ['a/b\\c', 'paths', 'a-b-c-nestwork.txt'],
    ['Ünïcode_v1.2', 'indented', '-n-code_v1.2-nestwork.txt'],
    ['Big   gaps  here', 'ascii', 'big-gaps-here-nestwork.txt'],
    ['.', 'markdown', 'nestwork-nestwork.md'],
  ];
  for (const [rootName, format, expected] of names) {
    editorTest(`a root named ${JSON.stringify(rootName)} downloads as ${expected}`,
      { doc: { version: 1, root: { id: 'r', name: rootName, type: 'folder', note: '', children: [] } } }, async ({ page }) => {
        await page.click('#btn-export');
        await page.selectOption('#export-format', format);
        assert.equal((await downloadExport(page)).name, expected);
      });
  }

  editorTest('the dialog opens on the ASCII tree, and keeps the last format chosen, rendered afresh', { doc: WEB }, async ({ page }) => {
    await page.click('#btn-export');
    assert.equal(await page.locator('#export-format').inputValue(), 'ascii');
    assert.equal(await exportText(page), FORMATS[0].text);
    await page.selectOption('#export-format', 'json');
    await page.click('#export-dialog button[value="close"]');
    assert.equal(await isOpen(page, 'export-dialog'), false);
    await select(page, 'util');
    await page.click('#btn-add-file');
    await page.keyboard.type('index.ts');
    await page.keyboard.press('Enter');
    await page.click('#btn-export');
    assert.equal(await page.locator('#export-format').inputValue(), 'json');
    const shown = JSON.parse(await exportText(page));
    assert.deepEqual(shown.root.children[0].children[1], { name: 'util', type: 'folder', children: [{ name: 'index.ts', type: 'file' }] });
  });

  editorTest('"Copy to clipboard" copies the rendering through the clipboard',
    { doc: WEB, contextOptions: { permissions: ['clipboard-read', 'clipboard-write'] } }, async ({ page }) => {
      await page.click('#btn-export');
      await page.selectOption('#export-format', 'markdown');
      await page.click('#btn-copy');
      await waitForToast(page, 'Copied to clipboard');
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), FORMATS[1].text);
      assert.equal(await isOpen(page, 'export-dialog'), true);
    });

  editorTest('without asynchronous clipboard writing the copy goes through a temporary text area', {
    doc: WEB,
    contextOptions: { permissions: ['clipboard-read', 'clipboard-write'] },
    init: 'delete Clipboard.prototype.writeText;',
  }, async ({ page }) => {
    assert.equal(await page.evaluate(() => typeof navigator.clipboard.writeText), 'undefined');
    await page.click('#btn-export');
    await page.selectOption('#export-format', 'paths');
    const areas = await page.locator('textarea').count();
    await page.click('#btn-copy');
    await waitForToast(page, 'Copied to clipboard');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), FORMATS[3].text);
    assert.equal(await page.locator('textarea').count(), areas, 'the temporary text area is gone');
    assert.equal(await isOpen(page, 'export-dialog'), true);
  });

  const failures = [
    ['a clipboard that refuses', 'Clipboard.prototype.writeText = function () { return Promise.reject(new DOMException("denied", "NotAllowedError")); };'],
    ['a copy command that fails', 'delete Clipboard.prototype.writeText; Document.prototype.execCommand = function () { return false; };'],
    ['a copy command that throws', 'delete Clipboard.prototype.writeText; Document.prototype.execCommand = function () { throw new Error("blocked"); };'],
  ];
  for (const [label, init] of failures) {
    editorTest(`${label} leaves the whole text selected for copying by hand`, { doc: WEB, init }, async ({ page }) => {
      await page.click('#btn-export');
      await page.click('#btn-copy');
      await waitForToast(page, 'Copy failed — text selected');
      const selection = await page.evaluate(() => {
        const area = document.getElementById('export-output');
        return { start: area.selectionStart, end: area.selectionEnd, length: area.value.length };
      });
      assert.deepEqual(selection, { start: 0, end: FORMATS[0].text.length, length: FORMATS[0].text.length });
      assert.equal(await isOpen(page, 'export-dialog'), true);
      assert.equal(await page.locator('body > textarea').count(), 0);
    });
  }
});

// 30,000 entries: more than the page makes at once.
describe('a plan too big to make at once', () => {
  const BIG = makePlan(30000, 5);
  const status = (page) => page.evaluate(() => {
    const text = document.getElementById('export-status');
    return text.hidden ? '' : text.textContent;
  });
  const shown = (page) => page.waitForFunction(() => document.getElementById('export-output').value !== '');

  editorTest('shows its progress and a preview of the first 500 lines; Copy and Download take the whole text',
    { contextOptions: { permissions: ['clipboard-read', 'clipboard-write'] } }, async ({ page }) => {
      await importPlan(page, BIG);
      await page.evaluate(() => {
        window.__statuses = [];
        new MutationObserver(() => window.__statuses.push(document.getElementById('export-status').textContent))
          .observe(document.getElementById('export-status'), { childList: true, characterData: true, subtree: true });
      });
      await page.click('#btn-export');
      assert.equal(await page.isVisible('#btn-export-cancel'), true);
      assert.equal(await page.isDisabled('#btn-copy'), true);
      await shown(page);
      const ascii = TM.toAscii(BIG.root);
      assert.equal(await page.inputValue('#export-output'), ascii.split('\n').slice(0, 500).join('\n'));
      assert.equal(await status(page), 'The first 500 of 30,000 lines are shown; Copy and Download take them all');
      assert.equal(await page.isVisible('#btn-export-cancel'), false);
      const seen = await page.evaluate(() => window.__statuses);
      assert.ok(seen.includes('Making “ASCII tree”…'), seen.join(' | '));
      assert.deepEqual((await downloadExport(page)).bytes, Buffer.from(ascii, 'utf8'));
      await page.click('#btn-copy');
      await waitForToast(page, 'Copied to clipboard');
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), ascii);
      await page.selectOption('#export-format', 'json');
      assert.equal(await page.inputValue('#export-output'), '', 'the earlier preview goes at once');
      await shown(page);
      const file = await downloadExport(page);
      assert.equal(file.name, 'project-nestwork.json');
      assert.deepEqual(file.bytes, Buffer.from(TM.toPlainJson(BIG.root), 'utf8'));
    });

  editorTest('where no worker can be made, the page makes it itself', { init: 'window.Worker = function () { throw new Error("no workers"); };' }, async ({ page }) => {
    await importPlan(page, BIG);
    await page.click('#btn-export');
    await shown(page);
    assert.equal(await page.inputValue('#export-output'), TM.toAscii(BIG.root).split('\n').slice(0, 500).join('\n'));
    assert.deepEqual((await downloadExport(page)).bytes, Buffer.from(TM.toAscii(BIG.root), 'utf8'));
  });

  editorTest('Cancel stops the work and closes the dialog; the next opening makes it afresh', {}, async ({ page }) => {
    await importPlan(page, BIG);
    // The worker's answer is held back, so that the work is still under way.
    await page.evaluate(() => {
      const real = Worker.prototype.postMessage;
      window.__held = [];
      Worker.prototype.postMessage = function (message, transfer) {
        if (message && message.format && window.__hold) return window.__held.push(message);
        return real.call(this, message, transfer);
      };
      window.__hold = true;
    });
    await page.click('#btn-export');
    await page.waitForFunction(() => window.__held.length === 1);
    await page.click('#btn-export-cancel');
    assert.equal(await isOpen(page, 'export-dialog'), false);
    await page.evaluate(() => { window.__hold = false; });
    await page.click('#btn-export');
    await shown(page);
    assert.equal((await page.inputValue('#export-output')).split('\n')[0], 'project/');
    const [zip] = await Promise.all([page.waitForEvent('download'), page.click('#btn-download-zip')]);
    assert.equal(zip.suggestedFilename(), 'project-nestwork.zip');
    assert.equal(fs.readFileSync(await zip.path()).subarray(0, 2).toString(), 'PK');
  });
});

describe('export options', () => {
  // Which box each format offers: "ASCII characters only" for the ASCII tree alone, "Notes as comments"
  // for the ASCII tree, the indented and the Markdown list.
  const OFFERED = [
    ['ascii', { ascii: true, comments: true }],
    ['markdown', { ascii: false, comments: true }],
    ['indented', { ascii: false, comments: true }],
    ['paths', { ascii: false, comments: false }],
    ['json', { ascii: false, comments: false }],
    ['sh', { ascii: false, comments: false }],
  ];
  const boxes = (page) => page.evaluate(() => ({
    ascii: !document.getElementById('export-ascii').disabled,
    comments: !document.getElementById('export-comments').disabled,
  }));
  // A box shows its tick only where its format takes it.
  const ticks = (page) => page.evaluate(() => ({
    ascii: document.getElementById('export-ascii').checked,
    comments: document.getElementById('export-comments').checked,
  }));

  editorTest('each format offers the options it takes, and the output follows the ticked ones', { doc: WEB }, async ({ page }) => {
    await page.click('#btn-export');
    await page.check('#export-ascii');
    await page.check('#export-comments');
    assert.equal(await exportText(page), 'web/\n|-- src/\n|   |-- main.ts\n|   `-- util/\n`-- README.md  # Start here');
    await page.selectOption('#export-format', 'markdown');
    assert.equal(await exportText(page), FORMATS[1].text.replace('- README.md', '- README.md  # Start here'));
    for (const [format, offered] of OFFERED) {
      await page.selectOption('#export-format', format);
      assert.deepEqual(await boxes(page), offered, format);
      assert.deepEqual(await ticks(page), offered, `${format}: a format without the option shows it unticked`);
    }
    // Back on a format that takes them, the ticks the user chose come back.
    await page.selectOption('#export-format', 'ascii');
    assert.deepEqual(await ticks(page), { ascii: true, comments: true });
    // Ticked boxes do not reach the formats that do not take them.
    for (const f of FORMATS.filter((x) => x.value === 'paths' || x.value === 'json')) {
      await page.selectOption('#export-format', f.value);
      assert.equal(await exportText(page), f.text, f.value);
    }
    await page.selectOption('#export-format', 'indented');
    await page.uncheck('#export-comments');
    assert.equal(await exportText(page), FORMATS[2].text, 'nothing ticked: as without options');
  });

  editorTest('the ticked options are kept between openings, and the download carries them', { doc: WEB }, async ({ page }) => {
    await page.click('#btn-export');
    await page.check('#export-ascii');
    await page.keyboard.press('Escape');
    await page.click('#btn-export');
    assert.equal(await page.isChecked('#export-ascii'), true);
    const ascii = 'web/\n|-- src/\n|   |-- main.ts\n|   `-- util/\n`-- README.md';
    assert.equal(await exportText(page), ascii);
    const file = await downloadExport(page);
    assert.deepEqual(file.bytes, Buffer.from(ascii, 'utf8'));
  });

  editorTest('the format and the options chosen come back after a reload', { doc: WEB }, async ({ page }) => {
    await page.click('#btn-export');
    await page.selectOption('#export-format', 'markdown');
    await page.check('#export-comments');
    await reloadKeepingStorage(page);
    await page.click('#btn-export');
    assert.equal(await page.inputValue('#export-format'), 'markdown');
    assert.deepEqual(await ticks(page), { ascii: false, comments: true });
    assert.equal(await exportText(page), FORMATS[1].text.replace('- README.md', '- README.md  # Start here'));
  });

  editorTest('a storage that refuses to keep the choices still lets them work for this page', { doc: WEB, fault: { write: true } }, async ({ page }) => {
    await page.click('#btn-export');
    await page.check('#export-comments');
    assert.equal(await exportText(page), 'web/\n├── src/\n│   ├── main.ts\n│   └── util/\n└── README.md  # Start here');
  });
});

describe('import', () => {
  const OTHER = 'shop/\n├── api/\n│   └── index.ts\n└── package.json';

  editorTest('"Replace nestwork" reads the text and replaces the plan; one undo brings the old plan back, all expanded',
    { doc: WEB, collapsed: ['web/src'] }, async ({ page }) => {
      await select(page, 'README.md');
      await page.click('#btn-add-file');
      await page.keyboard.press('Enter');
      await page.click('#btn-undo'); // a step on the redo list, which the import must clear
      await page.fill('#search', 'read');
      await page.click('#btn-import');
      await page.fill('#import-input', OTHER);
      await page.click('#btn-apply-import');
      assert.equal(await isOpen(page, 'import-dialog'), false);
      assert.equal(await lastToast(page), 'Nestwork imported');
      assert.equal(await page.locator('#search').inputValue(), '');
      assert.equal(await outline(page), 'shop/\n  api/\n    index.ts\n  package.json');
      assert.equal(await page.evaluate(() => document.activeElement.querySelector('.row-name').textContent), 'shop');
      assert.equal(await page.locator('#inspector .inspector-name').textContent(), 'shop/');
      assert.deepEqual(await history(page), { undo: true, redo: false });
      await flushedDoc(page);
      assert.deepEqual(await storedValue(page, COLLAPSED_KEY), {}, 'every folder expanded');
      await page.click('#btn-undo');
      assert.equal(await outline(page), o('web/\n  src/\n    main.ts\n    util/\n  README.md'), 'src comes back expanded');
      assert.equal(await row(page, 'src').locator('.twisty').textContent(), '▾');
      assert.equal(await page.locator('#inspector .inspector-name').textContent(), 'web/');
      assert.deepEqual((await flushedDoc(page)), WEB, 'the old plan with its ids');
    });

  const texts = [
    { label: 'an indented list', text: 'web/\n  src/\n    main.ts\n  docs/\n  README.md', shape: 'web/\n  src/\n    main.ts\n  docs/\n  README.md' },
    { label: 'a Markdown list', text: '- web/\n  - src/\n    - main.ts\n  - README.md', shape: 'web/\n  src/\n    main.ts\n  README.md' },
    { label: 'the plain JSON export, notes and all', text: WEB_JSON, shape: 'web/\n  src/\n    main.ts\n    util/\n  README.md # Start here' },
    { label: 'a list without a root line', text: 'a\nb/\nc', shape: 'nestwork/\n  a\n  b/\n  c' },
    { label: 'a single line', text: '  README.md  ', shape: 'README.md' },
  ];
  for (const t of texts) {
    editorTest(`${t.label} comes in as a plan`, { doc: WEB }, async ({ page }) => {
      await page.click('#btn-import');
      await page.fill('#import-input', t.text);
      await page.click('#btn-apply-import');
      assert.equal(shapeOf((await flushedDoc(page)).root, { notes: true }), t.shape);
    });
  }

  editorTest('the stored form of a plan comes in with new ids', { doc: WEB }, async ({ page }) => {
    await page.click('#btn-import');
    await page.fill('#import-input', JSON.stringify(WEB));
    await page.click('#btn-apply-import');
    const doc = await flushedDoc(page);
    assert.equal(shapeOf(doc.root, { notes: true }), shapeOf(WEB.root, { notes: true }));
    const ids = [];
    (function visit(n) { ids.push(n.id); n.children.forEach(visit); })(doc.root);
    assert.equal(new Set(ids).size, ids.length);
    for (const id of ids) assert.ok(!['web', 'web/src', 'web/src/main.ts', 'web/src/util', 'web/README.md'].includes(id), id);
  });

  for (const [label, text] of [['an empty text', ''], ['blank lines', '  \n\t\n '], ['a lone connector', '├──']]) {
    editorTest(`${label} cannot be read: toast, the dialog stays open, nothing changes`, { doc: WEB }, async ({ page }) => {
      await page.click('#btn-import');
      await page.fill('#import-input', text);
      await page.click('#btn-apply-import');
      assert.equal(await lastToast(page), 'Could not read that — try an indented list or JSON');
      assert.equal(await isOpen(page, 'import-dialog'), true);
      assert.equal(await page.locator('#import-input').inputValue(), text);
      assert.deepEqual(await history(page), { undo: false, redo: false });
      assert.deepEqual(await flushedDoc(page), WEB);
    });
  }

  editorTest('each opening starts with an empty text area and no chosen file', { doc: WEB }, async ({ page }) => {
    await page.click('#btn-import');
    await page.fill('#import-input', 'left over');
    await page.setInputFiles('#import-file', { name: 'a.txt', mimeType: 'text/plain', buffer: Buffer.from('x') });
    await waitForToast(page, 'File loaded — press Replace nestwork');
    await page.click('#import-dialog button[value="close"]');
    await page.click('#btn-import');
    assert.equal(await page.locator('#import-input').inputValue(), '');
    assert.equal(await page.evaluate(() => document.getElementById('import-file').files.length), 0);
  });

  const files = [
    { label: 'a JSON file', name: 'plan.json', mimeType: 'application/json', text: WEB_JSON.replace('"web"', '"from-file"') },
    { label: 'a text file with non-ASCII names', name: 'tree.txt', mimeType: 'text/plain', text: 'café/\n  naïve.md\n  Проект.txt' },
    { label: 'an empty file', name: 'empty.txt', mimeType: 'text/plain', text: '' },
  ];
  for (const f of files) {
    editorTest(`loading ${f.label} fills the text area and changes nothing until "Replace nestwork"`, { doc: WEB }, async ({ page }) => {
      await page.click('#btn-import');
      await page.fill('#import-input', 'typed before');
      await page.setInputFiles('#import-file', { name: f.name, mimeType: f.mimeType, buffer: Buffer.from(f.text, 'utf8') });
      await waitForToast(page, 'File loaded — press Replace nestwork');
      assert.equal(await page.locator('#import-input').inputValue(), f.text);
      assert.equal(await isOpen(page, 'import-dialog'), true);
      assert.deepEqual(await flushedDoc(page), WEB);
      assert.deepEqual(await history(page), { undo: false, redo: false });
    });
  }

  const WINDOWS_CP437 = fs.readFileSync(path.join(__dirname, '../model/fixtures/windows/tree-f-cp437.txt'));
  const encoded = [
    ['code page 437, as cmd\'s `tree /F > tree.txt` writes it', WINDOWS_CP437],
    ['UTF-16 with a byte-order mark, as Windows PowerShell writes it',
      Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from('C:\\USERS\\RENÉ\\BRIEFE\r\n├───Übersicht\r\n', 'utf16le')])],
  ];
  for (const [label, bytes] of encoded) {
    editorTest(`a file in ${label} loads as its text and imports as the tree it shows`, { doc: WEB }, async ({ page }) => {
      await page.click('#btn-import');
      await page.setInputFiles('#import-file', { name: 'tree.txt', mimeType: 'text/plain', buffer: bytes });
      await waitForToast(page, 'File loaded — press Replace nestwork');
      const text = await page.locator('#import-input').inputValue();
      assert.match(text, /^C:\\USERS\\RENÉ\\BRIEFE\r?$/m);
      assert.match(text, /^├───Übersicht\r?$/m);
      await page.click('#btn-apply-import');
      assert.match(await outline(page), /^BRIEFE\/\n(.*\n)*  Übersicht\//);
    });
  }

  editorTest('a file that cannot be read, or a choice taken back, changes nothing and shows nothing', {
    doc: WEB,
    init: `FileReader.prototype.readAsArrayBuffer = function () {
      setTimeout(() => {
        this.dispatchEvent(new ProgressEvent('error'));
        this.dispatchEvent(new ProgressEvent('loadend'));
        window.__readFailed = true;
      }, 0);
    };`,
  }, async ({ page }) => {
    await page.click('#btn-import');
    await page.fill('#import-input', 'typed before');
    await page.setInputFiles('#import-file', { name: 'a.txt', mimeType: 'text/plain', buffer: Buffer.from('x') });
    await page.waitForFunction(() => window.__readFailed === true);
    await page.setInputFiles('#import-file', []);
    assert.equal(await page.locator('#import-input').inputValue(), 'typed before');
    assert.deepEqual(await toasts(page), []);
    assert.equal(await isOpen(page, 'import-dialog'), true);
  });

  editorTest('a loaded file is applied by "Replace nestwork"', { doc: WEB }, async ({ page }) => {
    await page.click('#btn-import');
    await page.setInputFiles('#import-file', { name: 'tree.txt', mimeType: 'text/plain', buffer: Buffer.from('café/\n  naïve.md', 'utf8') });
    await waitForToast(page, 'File loaded — press Replace nestwork');
    await page.click('#btn-apply-import');
    assert.equal(await outline(page), 'café/\n  naïve.md');
  });

  editorTest('"Reset to sample" asks first; declining keeps plan and dialog, accepting loads the sample', { doc: WEB }, async (s) => {
    const { page } = s;
    const question = 'Replace the current nestwork with the sample project?';
    await page.click('#btn-import');
    await page.fill('#import-input', 'kept');
    await s.answer(false);
    await page.click('#btn-reset');
    assert.deepEqual(await s.asked(), [{ type: 'confirm', message: question, defaultValue: '', action: 'Replace' }]);
    assert.equal(await isOpen(page, 'import-dialog'), true);
    assert.equal(await page.locator('#import-input').inputValue(), 'kept');
    assert.deepEqual(await flushedDoc(page), WEB);
    await s.answer(true);
    await page.click('#btn-reset');
    assert.equal((await s.asked()).length, 2);
    assert.equal(await isOpen(page, 'import-dialog'), false);
    assert.equal(await lastToast(page), 'Sample nestwork loaded');
    assert.equal(await outline(page), STARTER_OUTLINE);
    assert.equal(await page.locator('#inspector .inspector-name').textContent(), 'my-project/');
    assert.equal(await undoAll(page), 1);
    assert.deepEqual(await flushedDoc(page), WEB);
  });

  // Deeper texts keep their first 81 levels, the root at depth 0 down to depth 80.
  const deepIndented = Array.from({ length: 90 }, (_, i) => `${'  '.repeat(i)}l${i}/`).join('\n');
  let deepJson = { name: 'l89', type: 'folder' };
  for (let i = 88; i >= 0; i -= 1) deepJson = { name: `l${i}`, type: 'folder', children: [deepJson] };
  const deepAscii = ['l0/', ...Array.from({ length: 89 }, (_, i) => `${'    '.repeat(i)}└── l${i + 1}/`)].join('\n');
  for (const [label, text] of [['indented list', deepIndented], ['ASCII tree', deepAscii], ['JSON', JSON.stringify({ version: 1, root: deepJson })]]) {
    editorTest(`an ${label} 90 levels deep comes in with its first 81 levels`, { doc: WEB }, async ({ page }) => {
      await page.click('#btn-import');
      await page.fill('#import-input', text);
      await page.click('#btn-apply-import');
      assert.equal(await page.locator('#stats').textContent(), '81 folders · 0 files · depth 81');
      const names = [];
      (function visit(n) { names.push(n.name); n.children.forEach(visit); })((await flushedDoc(page)).root);
      assert.deepEqual(names, Array.from({ length: 81 }, (_, i) => `l${i}`));
    });
  }
});
