'use strict';
// The static page: its markup, its three drawings, the manifest, and the page with its scripts missing.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { APP_DIR, PAGE_URL, openPlanner } = require('../lib/browser.js');
const { sharedBrowser } = require('./lib/editor-session.js');
const { PAGE_STYLES, PAGE_SCRIPTS } = require('../lib/page-files.js');

const DESCRIPTION = "Plan a project's folder and file nestwork before you build it: start from a Next.js, Android or "
  + 'monorepo template, save your own nestworks as templates, shape the tree, add notes, undo, and export as an '
  + 'ASCII tree, Markdown list, path list, or JSON. Runs offline in the browser or a webview.';
const IMPORT_PLACEHOLDER = 'my-project/\n├── src/\n│   └── index.ts\n└── package.json';
const CLOSE = ['button.btn.btn-ghost', { text: '✕', 'aria-label': 'Close', value: 'close', type: null }];
const DIALOG_IDS = ['export-dialog', 'import-dialog', 'template-dialog', 'create-dialog', 'details-dialog'];
// The key hint names the tree's main keys; its tooltip lists all of them.
const KEY_HINT = 'Tab / Shift+Tab · F2 rename · Del · Alt+↑↓ move · Ctrl+D duplicate · F6 panes';
const KEY_TOOLTIP = 'Tab / Shift+Tab indent and outdent · F2 rename · Del delete · Alt+↑ / Alt+↓ move · '
  + 'Alt+Shift+C convert · Ctrl+D duplicate · * expand all inside · Ctrl+Shift+← collapse all inside · '
  + 'Home / End / PageUp / PageDown · Shift+↑ / Shift+↓, Ctrl+click or Shift+click select several · '
  + 'Ctrl+X / Ctrl+C / Ctrl+V cut, copy, paste · Shift+F10 commands · Esc to the filter · F6 / Shift+F6 next or previous pane';

// Container → its element children in order. A child is 'tag#id.class.class' (no '#' means no id, no '.'
// means no class) plus the attributes it must carry; null asserts that an attribute is absent, `text` is the
// text with white space collapsed and `inner` the markup likewise.
const SHELL = [
  ['html', ['head', 'body.planner-body']],
  ['head', [
    ['meta', { charset: 'utf-8' }],
    ['meta', { name: 'viewport', content: 'width=device-width, initial-scale=1, viewport-fit=cover' }],
    ['meta', { name: 'theme-color', content: '#080d15' }],
    ['meta', { name: 'color-scheme', content: 'dark' }],
    ['meta', { name: 'apple-mobile-web-app-capable', content: 'yes' }],
    ['meta', { name: 'apple-mobile-web-app-status-bar-style', content: 'black-translucent' }],
    ['meta', { name: 'description', content: DESCRIPTION }],
    ['title', { text: 'Nestwork — folder & file planner | Quenmoor' }],
    ['link', { rel: 'icon', type: 'image/svg+xml' }],
    ['link', { rel: 'manifest', href: 'manifest.webmanifest' }],
    ['link', { rel: 'stylesheet', href: 'style/theme.css' }],
    ['link', { rel: 'stylesheet', href: 'style/planner.css' }],
  ]],
  ['body', [
    'div.app',
    'dialog#export-dialog.dialog',
    'dialog#import-dialog.dialog',
    'dialog#template-dialog.dialog',
    ['dialog#create-dialog.dialog', { tabindex: '-1', autofocus: '' }],
    ['dialog#details-dialog.dialog', { tabindex: '-1', autofocus: '' }],
    ['dialog#ask-dialog.dialog.ask-dialog', { role: 'alertdialog', 'aria-labelledby': 'ask-message' }],
    ['div#toast.toast', { role: 'status', 'aria-live': 'polite', hidden: '', text: '' }],
    ...PAGE_SCRIPTS.map((src) => ['script', { src, type: null, defer: null, async: null }]),
  ]],
  ['.app', ['header.topbar', 'main.workspace']],
  ['.topbar', ['div.brand', 'div.topbar-actions']],
  ['.brand', [
    ['svg.brand-mark', { viewBox: '0 0 32 32', 'aria-hidden': 'true', focusable: 'false' }],
    'div.brand-text',
  ]],
  ['.brand-text', [['div.brand-name', { text: 'Nestwork' }], ['div.brand-sub', { text: 'QUENMOOR · PREVIEW' }]]],
  ['.topbar-actions', [
    ['button#btn-undo.btn', { text: 'Undo', title: 'Undo (Ctrl+Z)' }],
    ['button#btn-redo.btn', { text: 'Redo', title: 'Redo (Ctrl+Shift+Z)' }],
    ['button#btn-templates.btn', { text: 'Templates', title: 'Start from a template' }],
    ['button#btn-import.btn', { text: 'Import', title: null }],
    ['button#btn-export.btn.btn-primary', { text: 'Export', title: null }],
    ['button#btn-details.btn.btn-ghost', { type: 'button', text: 'Details', title: 'App details' }],
    ['a#link-apps.btn.btn-ghost', { href: '../../index.html', target: '_blank', rel: 'noopener', text: 'Apps ↗', title: 'All apps', hidden: '' }],
    'div.topbar-more',
  ]],
  ['.topbar-more', [
    ['button#btn-more.btn.btn-ghost.btn-more', {
      type: 'button', text: '⋯', 'aria-haspopup': 'menu', 'aria-expanded': 'false', 'aria-controls': 'more-menu', 'aria-label': 'More', title: 'More',
    }],
    ['div#more-menu.menu', { role: 'menu', 'aria-label': 'More', hidden: '' }],
  ]],
  ['#more-menu', [
    ['button.menu-item', { type: 'button', role: 'menuitem', tabindex: '-1', 'data-act': 'details', text: 'Details' }],
    ['a#menu-apps.menu-item', {
      role: 'menuitem', tabindex: '-1', href: '../../index.html', target: '_blank', rel: 'noopener', 'data-act': 'apps', text: 'Apps ↗', hidden: '',
    }],
  ]],
  ['.workspace', [
    ['section.pane.tree-pane', { 'aria-label': 'Folder nestwork' }],
    ['aside#inspector.pane.inspector', { 'aria-label': 'Selection details', text: '' }],
  ]],
  ['.tree-pane', [
    'div.pane-head',
    ['div#tree.tree', { role: 'tree', 'aria-label': 'Planned files and folders', 'aria-multiselectable': 'true', text: '' }],
    ['p#tree-empty.empty', { hidden: '', text: 'No matches. Clear the filter or add a node.' }],
    'div.statusbar',
    ['div#row-menu.menu.row-menu', { role: 'menu', 'aria-label': 'Commands for the selection', hidden: '', text: '' }],
  ]],
  ['.pane-head', [
    ['input#search.search', { type: 'search', placeholder: 'Filter nestwork…', autocomplete: 'off', spellcheck: 'false' }],
    'div.add-group',
  ]],
  ['.add-group', [
    ['button#btn-add-folder.btn.btn-small', { text: '+ Folder', title: 'Add folder (Ctrl+Shift+N)' }],
    ['button#btn-add-file.btn.btn-small', { text: '+ File', title: 'Add file (Ctrl+N)' }],
  ]],
  ['.statusbar', [
    ['span#stats.muted', { text: '' }],
    ['span#save-state.muted', { text: 'Saved' }],
    ['span.muted.kbd-hint', { text: KEY_HINT, title: KEY_TOOLTIP }],
  ]],
  ...[...DIALOG_IDS, 'ask-dialog'].map((id) => [`#${id}`, [['form.dialog-inner', { method: 'dialog' }]]]),
  ['#ask-dialog form', [
    ['p#ask-message.ask-message', { text: '' }],
    ['input#ask-input.search', { type: 'text', spellcheck: 'false', autocomplete: 'off', 'aria-labelledby': 'ask-message', hidden: '' }],
    'div.dialog-foot',
  ]],
  ['#ask-dialog .dialog-foot', [
    ['button#btn-ask-cancel.btn', { type: 'button', text: 'Cancel' }],
    ['button#btn-ask-ok.btn.btn-primary', { type: 'button', text: 'OK' }],
  ]],
  ['#toast', [
    ['span#toast-text', { text: '' }],
    ['button#btn-toast-close.toast-close', { type: 'button', 'aria-label': 'Dismiss message', title: 'Dismiss', text: '' }],
  ]],
  ['#export-dialog .dialog-head', [['h2', { text: 'Export nestwork' }], CLOSE]],
  ['#import-dialog .dialog-head', [['h2', { text: 'Import nestwork' }], CLOSE]],
  ['#template-dialog .dialog-head', [['h2', { text: 'Start from a template' }], CLOSE]],
  ['#create-dialog .dialog-head', [['h2', { text: 'Create folders' }], CLOSE]],
  ['#details-dialog .dialog-head', [['h2', { text: 'About Nestwork' }], CLOSE]],
  ['#export-dialog form', [
    'div.dialog-head',
    'div.field-row',
    'div.export-options',
    ['textarea#export-output.code', { rows: '16', spellcheck: 'false', readonly: '' }],
    ['div#export-status-row.export-status', { hidden: '' }],
    ['p#export-warning.hint', { hidden: '', text: '' }],
    'div.dialog-foot',
  ]],
  ['#export-status-row', [
    ['p#export-status.hint', { role: 'status', hidden: '', text: '' }],
    ['button#btn-export-cancel.btn.btn-small', { type: 'button', hidden: '', text: 'Cancel' }],
  ]],
  ['#export-dialog .field-row', ['label.field']],
  ['#export-dialog .export-options', [
    ['label.check', { text: 'ASCII characters only' }],
    ['label.check', { text: 'Notes as comments' }],
  ]],
  ['#export-dialog .export-options .check:first-child', [['input#export-ascii', { type: 'checkbox' }]]],
  ['#export-dialog .export-options .check:last-child', [['input#export-comments', { type: 'checkbox' }]]],
  ['#export-dialog .field', [['span', { text: 'Format' }], ['select#export-format', { autofocus: '' }]]],
  ['#export-format', [
    ['option', { value: 'ascii', text: 'ASCII tree', selected: null }],
    ['option', { value: 'markdown', text: 'Markdown list', selected: null }],
    ['option', { value: 'indented', text: 'Indented list', selected: null }],
    ['option', { value: 'paths', text: 'Full paths', selected: null }],
    ['option', { value: 'json', text: 'JSON', selected: null }],
    ['option', { value: 'sh', text: 'Shell script', selected: null }],
  ]],
  ['#export-dialog .dialog-foot', [
    ['button#btn-create-folders.btn', { type: 'button', text: 'Create folders…', hidden: '' }],
    ['button#btn-download-zip.btn', { type: 'button', text: 'Download .zip' }],
    ['button#btn-download.btn', { type: 'button', text: 'Download file' }],
    ['button#btn-copy.btn.btn-primary', { type: 'button', text: 'Copy to clipboard' }],
  ]],
  ['#import-dialog form', [
    'div.dialog-head',
    ['p.hint', {
      inner: 'Paste an ASCII tree, an indented list, or JSON. Folders ending in <code>/</code> are kept as folders. '
        + 'This replaces the current nestwork.',
    }],
    ['textarea#import-input.code', { rows: '14', spellcheck: 'false', placeholder: IMPORT_PLACEHOLDER, autofocus: '' }],
    'label.field',
    'div.import-folder',
    'div.dialog-foot',
  ]],
  ['#import-dialog .field', [
    ['span', { text: '…or load a JSON file' }],
    ['input#import-file', { type: 'file', accept: '.json,application/json,text/plain' }],
  ]],
  ['#import-dialog .import-folder', [
    ['button#btn-import-folder.btn', { type: 'button', text: 'Import a folder…' }],
    ['input#import-folder-input', { type: 'file', webkitdirectory: '', hidden: '', 'aria-label': 'Folder to import' }],
    'label.field',
    ['p.hint', { inner: 'Only names are read, never what files hold. A folder can also be dropped here.'
      + '<span id="import-folder-note" hidden=""> This browser lists no empty folders.</span>' }],
    ['p#import-progress.hint', { role: 'status', hidden: '', text: '' }],
    ['button#btn-import-cancel.btn.btn-small', { type: 'button', text: 'Cancel', hidden: '' }],
  ]],
  ['#import-dialog .import-folder .field', [
    ['span', { text: 'Skip' }],
    ['input#import-skip.search', { type: 'text', spellcheck: 'false', autocomplete: 'off' }],
  ]],
  ['#import-dialog .dialog-foot', [
    ['button#btn-reset.btn', { type: 'button', text: 'Reset to sample' }],
    ['button#btn-apply-import.btn.btn-primary', { type: 'button', text: 'Replace nestwork' }],
  ]],
  ['#template-dialog form', [
    'div.dialog-head',
    ['p.hint', { inner: 'Picking a template replaces the current nestwork. <strong>Undo</strong> (Ctrl/Cmd+Z) brings it back.' }],
    'div.template-actions',
    ['div#template-list.template-list', { text: '' }],
  ]],
  ['#create-dialog form', [
    'div.dialog-head',
    ['p#create-target.hint', { text: '' }],
    'label#create-root-row.check',
    ['p#create-summary', { role: 'status', text: '' }],
    ['pre#create-report.create-report', { hidden: '', text: '' }],
    'div.dialog-foot',
  ]],
  ['#create-root-row', [['input#create-root-folder', { type: 'checkbox', checked: '' }], ['span#create-root-label', { text: '' }]]],
  ['#create-dialog .dialog-foot', [
    ['button#btn-create-cancel.btn', { type: 'button', text: 'Cancel', hidden: '' }],
    ['button#btn-create-confirm.btn.btn-primary', { type: 'button', text: 'Create', disabled: '' }],
  ]],
  ['#template-dialog .template-actions', [
    ['button#btn-save-template.btn', { type: 'button', text: 'Save current as template' }],
    ['span.hint', { text: 'Your templates stay in this browser, alongside your plan.' }],
  ]],
  ['#details-dialog form', ['div.dialog-head', 'p.hint', 'p.hint', 'table.key-table', 'p.hint']],
];

// Each drawing as the shapes it must hold: a diamond by its four corners (on the outline; the corners of its
// bounding box and its centre off it), a dot by centre and radius, the background square by its corner radius.
const DIAMOND = (top, right, stroke, width, opacity = '1') => ({ kind: 'diamond', top, right, stroke, width, opacity });
const DRAWINGS = {
  'page icon': {
    root: { viewBox: '0 0 32 32' },
    shapes: [
      { kind: 'square', radius: 8, fill: 'rgb(8, 13, 21)' },
      DIAMOND(5, 27, 'rgb(114, 228, 224)', '1.5px'),
      { kind: 'dot', r: 2.6, fill: 'rgb(114, 228, 224)' },
    ],
  },
  'product mark': {
    root: { viewBox: '0 0 32 32', role: 'img', 'aria-label': 'Nestwork' },
    shapes: [
      { kind: 'square', radius: 8, fill: 'rgb(8, 13, 21)' },
      DIAMOND(4.5, 27.5, 'rgb(114, 228, 224)', '1.4px'),
      DIAMOND(10, 22, 'rgb(92, 157, 255)', '1px', '0.6'),
      { kind: 'dot', r: 2.4, fill: 'rgb(114, 228, 224)' },
    ],
  },
  'brand mark': {
    root: { viewBox: '0 0 32 32', 'aria-hidden': 'true', focusable: 'false' },
    shapes: [ // currentColor, which the brand mark takes from --accent
      DIAMOND(3.5, 28.5, 'rgb(114, 228, 224)', '1.4px'),
      DIAMOND(9.5, 22.5, 'rgb(114, 228, 224)', '1.1px', '0.55'),
      { kind: 'dot', r: 2.3, fill: 'rgb(114, 228, 224)' },
    ],
  },
};

const browser = sharedBrowser();
let bareDir;
let bareUrl;

before(() => {
  // The page as installed, minus its scripts.
  bareDir = fs.mkdtempSync(path.join(os.tmpdir(), 'nestwork-bare-'));
  fs.cpSync(APP_DIR, bareDir, { recursive: true, filter: (src) => !src.endsWith('.js') });
  bareUrl = pathToFileURL(path.join(bareDir, 'index.html')).href;
});

after(() => {
  if (bareDir) fs.rmSync(bareDir, { recursive: true, force: true });
});

async function openBare(viewport = { width: 1280, height: 860 }) {
  const context = await browser().newContext({ viewport });
  const page = await context.newPage();
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  await page.goto(bareUrl);
  return { context, page, requests };
}

function parseChild(spec) {
  const [selector, attrs = {}] = typeof spec === 'string' ? [spec] : spec;
  const [, tag, id = null, classes = ''] = selector.match(/^([a-z0-9]+)(?:#([\w-]+))?((?:\.[\w-]+)*)$/);
  return { selector, tag, id, classes: classes.split('.').filter(Boolean).sort(), attrs };
}

function describeChildren(selector) {
  const box = document.querySelector(selector);
  if (!box) return null;
  const squash = (s) => s.replace(/\s+/g, ' ').trim();
  return [...box.children].map((el) => {
    const attrs = {};
    for (const a of el.attributes) attrs[a.name] = a.value;
    return { tag: el.localName, attrs, text: squash(el.textContent), inner: squash(el.innerHTML) };
  });
}

test('the shell markup has every element, id, class, role, label, tooltip and text in order', async (t) => {
  const { context, page } = await openBare();
  try {
    for (const [container, children] of SHELL) {
      await t.test(container, async () => {
        const actual = await page.evaluate(describeChildren, container);
        assert.ok(actual, `${container} exists`);
        const expected = children.map(parseChild);
        assert.deepEqual(actual.map((c) => c.tag), expected.map((c) => c.tag), `children of ${container}`);
        expected.forEach((want, i) => {
          const got = actual[i];
          assert.equal(got.attrs.id ?? null, want.id, `id of ${want.selector}`);
          assert.deepEqual((got.attrs.class || '').split(/\s+/).filter(Boolean).sort(), want.classes,
            `classes of ${want.selector}`);
          for (const [name, value] of Object.entries(want.attrs)) {
            const have = name === 'text' || name === 'inner' ? got[name] : (got.attrs[name] ?? null);
            assert.equal(have, value, `${name} of ${want.selector}`);
          }
        });
      });
    }
    const docInfo = await page.evaluate(() => ({
      doctype: document.doctype && document.doctype.name,
      lang: document.documentElement.lang,
      charset: document.characterSet,
      title: document.title,
      format: document.getElementById('export-format').selectedOptions[0].textContent,
    }));
    assert.deepEqual(docInfo, {
      doctype: 'html', lang: 'en', charset: 'UTF-8',
      title: 'Nestwork — folder & file planner | Quenmoor', format: 'ASCII tree',
    });
  } finally {
    await context.close();
  }
});

test('the page icon, the product mark and the brand mark draw their shapes', async () => {
  const { context, page } = await openBare();
  try {
    const markText = fs.readFileSync(path.join(APP_DIR, 'style/mark.svg'), 'utf8');
    const iconHref = await page.getAttribute('link[rel="icon"]', 'href');
    const prefix = 'data:image/svg+xml,';
    assert.ok(iconHref.startsWith(prefix), 'the page icon is an inline SVG data URL');
    const iconBody = iconHref.slice(prefix.length);
    assert.doesNotMatch(iconBody, /[<>#"]/, 'the icon escapes <, > and # and quotes its attributes singly');

    const measured = await page.evaluate(({ sources, drawings }) => {
      const svgs = {
        'page icon': sources.icon,
        'product mark': sources.mark,
      };
      const result = {};
      for (const name of Object.keys(drawings)) {
        let svg;
        if (svgs[name]) {
          const parsed = new DOMParser().parseFromString(svgs[name], 'image/svg+xml').documentElement;
          if (parsed.namespaceURI !== 'http://www.w3.org/2000/svg') { result[name] = { error: 'not SVG' }; continue; }
          svg = document.body.appendChild(document.importNode(parsed, true));
        } else {
          svg = document.querySelector('.brand-mark');
        }
        const root = {};
        for (const key of Object.keys(drawings[name].root)) root[key] = svg.getAttribute(key);
        const on = (shape, x, y) => shape.isPointInStroke(new DOMPoint(x, y));
        const shapes = [...svg.children].map((shape) => {
          const style = getComputedStyle(shape);
          const box = shape.getBBox();
          return {
            box: [box.x, box.y, box.width, box.height].map((n) => Math.round(n * 100) / 100),
            fill: style.fill, stroke: style.stroke, width: style.strokeWidth, opacity: style.opacity,
            // for a diamond: its corners lie on the outline, the corners of its box and its centre do not
            corners: [[16, box.y], [box.x + box.width, 16], [16, box.y + box.height], [box.x, 16]]
              .every(([x, y]) => on(shape, x, y)),
            boxCorners: [[box.x, box.y], [box.x + box.width, box.y + box.height]].some(([x, y]) => on(shape, x, y)),
            centre: on(shape, 16, 16),
            // for the square: (2, 2) lies outside a corner of radius 8, (2.5, 2.5) inside it
            rounded: !shape.isPointInFill(new DOMPoint(2, 2)) && shape.isPointInFill(new DOMPoint(2.5, 2.5)),
          };
        });
        result[name] = { root, shapes };
      }
      return result;
    }, { sources: { icon: decodeURIComponent(iconBody), mark: markText }, drawings: DRAWINGS });

    for (const [name, drawing] of Object.entries(DRAWINGS)) {
      const got = measured[name];
      assert.deepEqual(got.root, drawing.root, `${name}: root attributes`);
      assert.equal(got.shapes.length, drawing.shapes.length, `${name}: number of shapes`);
      drawing.shapes.forEach((want, i) => {
        const shape = got.shapes[i];
        const where = `${name}, shape ${i + 1} (${want.kind})`;
        if (want.kind === 'square') {
          assert.deepEqual(shape.box, [0, 0, 32, 32], `${where}: full size`);
          assert.ok(shape.rounded, `${where}: corner radius 8`);
          assert.equal(shape.fill, want.fill, `${where}: fill`);
        } else if (want.kind === 'diamond') {
          const size = want.right - want.top;
          assert.deepEqual(shape.box, [32 - want.right, want.top, size, size], `${where}: corners`);
          assert.deepEqual([shape.corners, shape.boxCorners, shape.centre], [true, false, false], `${where}: a diamond outline`);
          assert.deepEqual([shape.fill, shape.stroke, shape.width, shape.opacity],
            ['none', want.stroke, want.width, want.opacity], `${where}: paint`);
        } else {
          assert.deepEqual(shape.box, [16 - want.r, 16 - want.r, 2 * want.r, 2 * want.r], `${where}: centre and radius`);
          assert.equal(shape.fill, want.fill, `${where}: fill`);
        }
      });
    }
  } finally {
    await context.close();
  }
});

test('the manifest names the product, its start page and the mark', () => {
  const manifest = JSON.parse(fs.readFileSync(path.join(APP_DIR, 'manifest.webmanifest'), 'utf8'));
  assert.deepEqual(manifest, {
    name: 'Nestwork — Quenmoor',
    short_name: 'Nestwork',
    description: "Plan a project's folder and file nestwork before you build it.",
    start_url: './index.html',
    scope: './',
    display: 'standalone',
    background_color: '#080d15',
    theme_color: '#080d15',
    icons: [{ src: 'style/mark.svg', sizes: 'any', type: 'image/svg+xml', purpose: 'any' }],
  });
  for (const icon of manifest.icons) assert.ok(fs.existsSync(path.join(APP_DIR, icon.src)), `${icon.src} exists`);
});

test('with all scripts missing the page shows the top bar, an empty tree pane saying "Saved" and closed dialogs', async () => {
  const { context, page, requests } = await openBare();
  try {
    for (const selector of ['.topbar', '.brand', '#btn-undo', '#btn-export', '#btn-details',
      '#search', '#btn-add-file', '#tree', '#save-state', '.kbd-hint', '#inspector']) {
      assert.ok(await page.isVisible(selector), `${selector} is shown`);
    }
    const state = await page.evaluate(() => ({
      saveState: document.getElementById('save-state').textContent,
      tree: document.getElementById('tree').childElementCount,
      inspector: document.getElementById('inspector').childElementCount,
      inspectorWidth: document.getElementById('inspector').getBoundingClientRect().width,
      open: [...document.querySelectorAll('dialog')].filter((d) => d.open).length,
      toast: document.getElementById('toast').getBoundingClientRect().height,
      empty: document.getElementById('tree-empty').getBoundingClientRect().height,
    }));
    // the inspector's fixed column shows that both style sheets applied without any script
    assert.deepEqual(state, { saveState: 'Saved', tree: 0, inspector: 0, inspectorWidth: 328, open: 0, toast: 0, empty: 0 });
    assert.deepEqual(requests.filter((url) => !/^(file|data):/.test(url)), [], 'nothing is loaded from a network');
  } finally {
    await context.close();
  }
});

test('the full page loads only its own files', async () => {
  const context = await browser().newContext({ viewport: { width: 1280, height: 860 } });
  try {
    const page = await context.newPage();
    const requests = [];
    page.on('request', (request) => requests.push(request.url()));
    await page.goto(PAGE_URL);
    const local = requests.filter((url) => url.startsWith('file:')).map((url) => path.relative(APP_DIR, new URL(url).pathname));
    assert.deepEqual(requests.filter((url) => !/^(file|data):/.test(url)), []);
    for (const file of ['index.html', ...PAGE_STYLES, ...PAGE_SCRIPTS]) {
      assert.ok(local.includes(file), `${file} is loaded`);
    }
  } finally {
    await context.close();
  }
});

for (const id of DIALOG_IDS) {
  test(`the ✕ button closes #${id} without any script`, async () => {
    const { context, page } = await openBare();
    try {
      await page.evaluate((dialogId) => document.getElementById(dialogId).showModal(), id);
      assert.ok(await page.isVisible(`#${id}`));
      await page.click(`#${id} button[aria-label="Close"]`);
      const after = await page.evaluate((dialogId) => {
        const dialog = document.getElementById(dialogId);
        return { open: dialog.open, returnValue: dialog.returnValue, url: location.href };
      }, id);
      assert.deepEqual(after, { open: false, returnValue: 'close', url: bareUrl });
    } finally {
      await context.close();
    }
  });
}

test('the first opening of the export dialog shows "ASCII tree"', async () => {
  const { context, page, errors } = await openPlanner(browser());
  try {
    await page.click('#btn-export');
    const shown = await page.evaluate(() => {
      const select = document.getElementById('export-format');
      return {
        open: document.getElementById('export-dialog').open,
        format: select.selectedOptions[0].textContent,
        output: document.getElementById('export-output').value.split('\n')[0],
      };
    });
    assert.deepEqual(shown, { open: true, format: 'ASCII tree', output: 'my-project/' });
    assert.deepEqual(errors.map(String), []);
  } finally {
    await context.close();
  }
});
