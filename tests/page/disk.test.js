'use strict';
// The plan to disk and back in the real page: creating its folders and files in a picked folder (real
// folders behind the page's folder picker, see lib/folder-picker.js), the zip download held to unzip,
// zipinfo and Python's zipfile, the shell script export, the Windows name check on rows, inspector,
// status line and export dialog, and importing a real folder by picker, folder input and drop.
const { describe, test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { AxeBuilder } = require('@axe-core/playwright');
const {
  planDoc, outline, select, row, toasts, lastToast, waitForToast, isOpen, undoAll, flushedDoc, reloadKeepingStorage,
  STARTER_OUTLINE, defineEditorTests,
} = require('./lib/editor-session.js');
const { PICKER_SCRIPT, folderPicker } = require('./lib/folder-picker.js');

// bsdtar writes names in the locale's encoding.
const bsdtar = (...args) => execFileSync('bsdtar', args, { encoding: 'utf8', env: { PATH: process.env.PATH, LC_ALL: 'C.UTF-8' } })
  .split('\n').filter(Boolean);

const editorTest = defineEditorTests();

const NO_FOLDER_ACCESS = 'delete window.showDirectoryPicker; delete Window.prototype.showDirectoryPicker;';
const OLD_TIME = new Date('2020-01-02T03:04:05Z');
const DEFAULT_SKIP = '.git, .hg, .svn, node_modules, bower_components, __pycache__, .venv, venv, .tox, .mypy_cache, '
  + '.pytest_cache, .next, .nuxt, .gradle, .idea, .vs, dist, build, out, target, coverage';

// A test on a fresh editor whose folder picker hands out real folders, with a scratch folder `box`.
function diskTest(name, options, body) {
  if (typeof options === 'function') { body = options; options = {}; }
  const { picker: pickerOptions, init = [], ...rest } = options;
  editorTest(name, { ...rest, init: [PICKER_SCRIPT, ...[].concat(init)] }, async (session) => {
    const box = fs.mkdtempSync(path.join(os.tmpdir(), 'nestwork-disk-'));
    const picker = folderPicker(pickerOptions);
    await picker.attach(session.page);
    try {
      await body({ ...session, box, picker });
    } finally {
      fs.rmSync(box, { recursive: true, force: true });
    }
  });
}

// Every entry under `dir` in name order, folders with a trailing "/".
function listTree(dir) {
  const out = [];
  (function visit(at, prefix) {
    for (const entry of fs.readdirSync(at, { withFileTypes: true }).sort((a, b) => (a.name < b.name ? -1 : 1))) {
      const rel = prefix + entry.name;
      if (entry.isDirectory()) {
        out.push(rel + '/');
        visit(path.join(at, entry.name), rel + '/');
      } else {
        out.push(rel);
      }
    }
  })(dir, '');
  return out;
}

// The entries of a planDoc outline as listTree gives them.
function outlinePaths(text) {
  const out = [];
  (function visit(n, prefix) {
    const rel = prefix + n.name + (n.type === 'folder' ? '/' : '');
    out.push(rel);
    for (const child of n.children) visit(child, rel);
  })(planDoc(text).root, '');
  return out.sort();
}

function mkdirs(root, entries) {
  for (const [rel, content] of Object.entries(entries)) {
    const full = path.join(root, rel);
    if (rel.endsWith('/')) fs.mkdirSync(full, { recursive: true });
    else {
      fs.mkdirSync(path.dirname(full), { recursive: true });
      fs.writeFileSync(full, content);
    }
  }
}

function mtime(file) {
  return fs.statSync(file).mtimeMs;
}

// ---------- creating on disk ----------

function readCreateDialog(page) {
  return page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    const report = $('create-report');
    return {
      open: $('create-dialog').open,
      target: $('create-target').textContent,
      rootShown: $('create-root-row').getClientRects().length > 0,
      rootChecked: $('create-root-folder').checked,
      rootLabel: $('create-root-label').textContent,
      summary: $('create-summary').textContent,
      report: report.hidden ? [] : report.textContent.split('\n'),
      confirm: !$('btn-create-confirm').disabled,
      cancel: !$('btn-create-cancel').hidden,
    };
  });
}

// Opens the create dialog on `dir` and waits for its survey.
async function openCreate(page, picker, dir) {
  picker.picks.push(dir);
  if (!(await isOpen(page, 'export-dialog'))) await page.click('#btn-export');
  await page.click('#btn-create-folders');
  await waitForSurvey(page);
  return readCreateDialog(page);
}

function waitForSurvey(page) {
  return page.waitForFunction(() => /^(Makes|Stopped)/.test(document.getElementById('create-summary').textContent));
}

async function runCreate(page) {
  await page.click('#btn-create-confirm');
  await page.waitForFunction(() => /^Created/.test(document.getElementById('create-summary').textContent));
  return readCreateDialog(page);
}

describe('creating the plan on disk', () => {
  diskTest('the starter plan into an empty folder: the dialog says what it will do, Create makes it all', async ({ page, box, picker }) => {
    const target = path.join(box, 'Projects');
    fs.mkdirSync(target);
    await page.click('#btn-export');
    assert.equal(await page.isVisible('#btn-create-folders'), true);
    const before = await openCreate(page, picker, target);
    assert.deepEqual(picker.calls[0], ['pick', { mode: 'readwrite' }]);
    assert.equal(await isOpen(page, 'export-dialog'), false);
    assert.deepEqual(before, {
      open: true, target: 'Target folder: “Projects”', rootShown: true, rootChecked: true,
      rootLabel: 'Create “my-project” as a new folder here', summary: 'Makes 6 folders and 8 files', report: [],
      confirm: true, cancel: false,
    });
    assert.deepEqual(listTree(target), [], 'the survey changes nothing');
    const after = await runCreate(page);
    assert.equal(after.summary, 'Created 6 folders and 8 files');
    assert.deepEqual(after.report, []);
    assert.equal(after.confirm, false, 'done: Create is off');
    assert.deepEqual(listTree(target), outlinePaths(STARTER_OUTLINE));
    assert.deepEqual(fs.readdirSync(box), ['Projects'], 'nothing beside the picked folder');
    for (const file of listTree(target).filter((p) => !p.endsWith('/'))) assert.equal(fs.statSync(path.join(target, file)).size, 0);
    assert.deepEqual(await toasts(page), []);
    await page.click('#create-dialog button[value="close"]');
    assert.equal(await isOpen(page, 'create-dialog'), false);
  });

  diskTest('a cancelled picker changes nothing and shows nothing', async ({ page, box, picker }) => {
    await page.click('#btn-export');
    await page.click('#btn-create-folders');
    assert.equal(await page.evaluate(() => window.__lastPick.then(() => 'picked', (err) => err.name)), 'AbortError');
    assert.equal(picker.calls.length, 1);
    assert.equal(await isOpen(page, 'create-dialog'), false);
    assert.equal(await isOpen(page, 'export-dialog'), true);
    assert.deepEqual(await toasts(page), []);
    assert.deepEqual(listTree(box), []);
  });

  diskTest('existing files and folders are left as they are: bytes, times, and no create call for them', async ({ page, box, picker }) => {
    const project = path.join(box, 'my-project');
    mkdirs(project, {
      'README.md': 'keep me', 'src/extra.txt': 'not in the plan', 'public/favicon.svg': '<svg/>',
    });
    for (const rel of ['README.md', 'src/extra.txt', 'public/favicon.svg', 'public']) fs.utimesSync(path.join(project, rel), OLD_TIME, OLD_TIME);
    const dialog = await openCreate(page, picker, box);
    assert.equal(dialog.summary, 'Makes 3 folders and 6 files');
    assert.deepEqual(dialog.report, [
      'Already there: 3 folders and 2 files',
      '  my-project/', '  my-project/src/', '  my-project/public/', '  my-project/public/favicon.svg', '  my-project/README.md',
    ]);
    const after = await runCreate(page);
    assert.equal(after.summary, 'Created 3 folders and 6 files');
    assert.deepEqual(after.report, dialog.report);
    assert.equal(fs.readFileSync(path.join(project, 'README.md'), 'utf8'), 'keep me');
    assert.equal(fs.readFileSync(path.join(project, 'public/favicon.svg'), 'utf8'), '<svg/>');
    assert.equal(fs.readFileSync(path.join(project, 'src/extra.txt'), 'utf8'), 'not in the plan');
    for (const rel of ['README.md', 'src/extra.txt', 'public/favicon.svg', 'public']) {
      assert.equal(mtime(path.join(project, rel)), OLD_TIME.getTime(), `${rel} keeps its time`);
    }
    const created = picker.calls.filter((c) => c[2] === true).map((c) => c[1]);
    assert.deepEqual(created, ['app', 'layout.tsx', 'page.tsx', 'components', 'nestwork-tree.tsx', 'toolbar.tsx', 'lib', 'tree-model.ts', 'package.json']);
    assert.deepEqual(listTree(box), [...outlinePaths(STARTER_OUTLINE), 'my-project/src/extra.txt'].sort());
  });

  diskTest('a file where a folder is planned, or a folder where a file is, is skipped with all it holds', async ({ page, box, picker }) => {
    mkdirs(box, { 'my-project/src': 'a file called src', 'my-project/README.md/inside.txt': 'x' });
    const dialog = await openCreate(page, picker, box);
    assert.equal(dialog.summary, 'Makes 1 folder and 2 files');
    assert.deepEqual(dialog.report, [
      'Already there: 1 folder and 0 files', '  my-project/',
      'Skipped: 2 entries', '  my-project/src/ — a file is there (and 8 entries inside)', '  my-project/README.md — a folder is there',
    ]);
    const after = await runCreate(page);
    assert.equal(after.summary, 'Created 1 folder and 2 files');
    assert.equal(fs.readFileSync(path.join(box, 'my-project/src'), 'utf8'), 'a file called src');
    assert.deepEqual(listTree(box), ['my-project/', 'my-project/README.md/', 'my-project/README.md/inside.txt',
      'my-project/package.json', 'my-project/public/', 'my-project/public/favicon.svg', 'my-project/src']);
  });

  const UNUSABLE = {
    version: 1,
    root: { id: 'p', name: 'proj', type: 'folder', note: '', children: [
      ['CON', 'file'], ['nul.txt', 'file'], ['a:b', 'file'], ['..', 'folder', [['escape.txt', 'file']]], ['x/y', 'file'],
      ['Readme.md', 'file'], ['README.md', 'file'], ['trail.', 'folder'], ['ok.txt', 'file'],
    ].map(([name, type, kids = []], i) => ({ id: `c${i}`, name, type, note: '', children: kids.map(([n, t], j) => ({ id: `c${i}-${j}`, name: n, type: t, note: '', children: [] })) })) },
  };

  diskTest('names Windows cannot use are skipped with their reasons, and nothing lands outside the picked folder', { doc: UNUSABLE }, async ({ page, box, picker }) => {
    const target = path.join(box, 'target');
    fs.mkdirSync(target);
    const dialog = await openCreate(page, picker, target);
    assert.equal(dialog.summary, 'Makes 1 folder and 1 file');
    assert.deepEqual(dialog.report, [
      'Skipped: 8 entries',
      '  proj/CON — “CON” is a device name on Windows',
      '  proj/nul.txt — “nul” is a device name on Windows',
      '  proj/a:b — Windows does not allow “:” in a name',
      '  proj/../ — Windows drops a dot or space at the end of a name (and 1 entry inside)',
      '  proj/x/y — Windows does not allow “/” in a name',
      '  proj/Readme.md — Windows sees this as the same name as “README.md”',
      '  proj/README.md — Windows sees this as the same name as “Readme.md”',
      '  proj/trail./ — Windows drops a dot or space at the end of a name',
    ]);
    await runCreate(page);
    assert.deepEqual(listTree(box), ['target/', 'target/proj/', 'target/proj/ok.txt']);
    assert.ok(picker.calls.every((c) => !['..', 'x/y', 'CON'].includes(c[1])), 'no such name reached the folder');
  });

  diskTest('unchecked, the root\'s entries go straight into the picked folder', { doc: planDoc('web/\n  src/\n    main.ts\n  README.md') }, async ({ page, box, picker }) => {
    mkdirs(box, { 'src/old.ts': 'old' });
    const dialog = await openCreate(page, picker, box);
    assert.equal(dialog.summary, 'Makes 2 folders and 2 files');
    await page.click('#create-root-folder');
    await waitForSurvey(page);
    const unchecked = await readCreateDialog(page);
    assert.equal(unchecked.summary, 'Makes 0 folders and 2 files');
    assert.deepEqual(unchecked.report, ['Already there: 1 folder and 0 files', '  src/']);
    assert.equal((await runCreate(page)).summary, 'Created 0 folders and 2 files');
    assert.deepEqual(listTree(box), ['README.md', 'src/', 'src/main.ts', 'src/old.ts']);
  });

  diskTest('a root file is made in the picked folder; there is no root folder to ask about', { doc: planDoc('notes.txt') }, async ({ page, box, picker }) => {
    const dialog = await openCreate(page, picker, box);
    assert.equal(dialog.rootShown, false);
    assert.equal((await runCreate(page)).summary, 'Created 0 folders and 1 file');
    assert.deepEqual(listTree(box), ['notes.txt']);
  });

  const MANY = planDoc(['many/', ...Array.from({ length: 20 }, (_, i) => `  f${String(i).padStart(2, '0')}.txt`)].join('\n'));

  diskTest('large plans show done of total and can be cancelled part way; what was made stays', { doc: MANY }, async ({ page, box, picker }) => {
    await openCreate(page, picker, box);
    const held = picker.hold('create', 5);
    await page.click('#btn-create-confirm');
    await held;
    await page.waitForFunction(() => document.getElementById('create-summary').textContent === 'Creating… 4 of 21');
    const during = await readCreateDialog(page);
    assert.deepEqual([during.confirm, during.cancel], [false, true]);
    await page.click('#btn-create-cancel');
    picker.release();
    await page.waitForFunction(() => /^Created/.test(document.getElementById('create-summary').textContent));
    const after = await readCreateDialog(page);
    assert.equal(after.summary, 'Created 1 folder and 4 files');
    assert.deepEqual(after.report.slice(0, 3), ['Stopped: cancelled', 'Not made: 16 entries', '  many/f04.txt']);
    assert.equal(after.report.length, 18);
    assert.equal(after.cancel, false);
    assert.deepEqual(listTree(box), ['many/', 'many/f00.txt', 'many/f01.txt', 'many/f02.txt', 'many/f03.txt']);
  });

  diskTest('a handle that fails from the fifth create on: what was made, "Stopped: " and the reason, what was not made',
    { picker: { failFrom: 5 } }, async ({ page, box, picker }) => {
      await openCreate(page, picker, box);
      const after = await runCreate(page);
      assert.equal(after.summary, 'Created 3 folders and 1 file');
      assert.deepEqual(after.report.slice(0, 4), [
        'Stopped: permission to change the folder was withdrawn', 'Not made: 10 entries',
        '  my-project/src/app/page.tsx', '  my-project/src/components/',
      ]);
      assert.equal(after.report.length, 12);
      assert.deepEqual(listTree(box), ['my-project/', 'my-project/src/', 'my-project/src/app/', 'my-project/src/app/layout.tsx']);
      assert.equal(picker.creates, 5, 'nothing was tried after the failure');
    });

  diskTest('permission refused before anything is made', { picker: { permission: { query: 'prompt', request: 'denied' } } }, async ({ page, box, picker }) => {
    const target = path.join(box, 'target');
    fs.mkdirSync(target);
    await openCreate(page, picker, target);
    const after = await runCreate(page);
    assert.equal(after.summary, 'Created 0 folders and 0 files');
    assert.deepEqual(after.report.slice(0, 2), ['Stopped: permission to change “target” was not given', 'Not made: 14 entries']);
    assert.deepEqual(picker.calls.filter((c) => c[0].endsWith('Permission')), [['queryPermission', 'readwrite'], ['requestPermission', 'readwrite']]);
    assert.deepEqual(listTree(target), []);
  });

  // A tmpfs with 7 free inodes: the eighth entry cannot be made. Mounting one needs root.
  const mountTmpfs = (dir) => execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=64k,nr_inodes=8', 'tmpfs', dir], { stdio: 'pipe' });
  const canMount = (() => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'nestwork-mount-'));
    try {
      mountTmpfs(dir);
      execFileSync('umount', [dir]);
      return true;
    } catch {
      return false;
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  })();
  const fullDiskTest = canMount ? diskTest : (name) => test(name, { skip: 'mounting a small tmpfs needs root' }, () => {});
  fullDiskTest('a full disk stops the run with "Stopped: the disk is full"', async ({ page, box, picker }) => {
    const full = path.join(box, 'full');
    fs.mkdirSync(full);
    mountTmpfs(full);
    try {
      await openCreate(page, picker, full);
      const after = await runCreate(page);
      assert.equal(after.summary, 'Created 4 folders and 3 files');
      assert.deepEqual(after.report.slice(0, 2), ['Stopped: the disk is full', 'Not made: 7 entries']);
      assert.equal(listTree(full).length, 7);
    } finally {
      execFileSync('umount', [full]);
    }
  });

  // The browser lists no link and opens none (see lib/folder-picker.js): the run stops at it.
  diskTest('a link in the picked folder where a folder is planned: nothing is made through it, and the run stops', async ({ page, box, picker }) => {
    const outside = path.join(box, 'outside');
    fs.mkdirSync(outside);
    mkdirs(box, { 'target/my-project/': '' });
    fs.symlinkSync('../../outside', path.join(box, 'target/my-project/src'));
    const dialog = await openCreate(page, picker, path.join(box, 'target'));
    assert.equal(dialog.summary, 'Makes 5 folders and 8 files');
    const after = await runCreate(page);
    assert.equal(after.summary, 'Created 0 folders and 0 files');
    assert.match(after.report[0], /^Stopped: /);
    assert.deepEqual(fs.readdirSync(outside), [], 'nothing outside');
    assert.equal(fs.readlinkSync(path.join(box, 'target/my-project/src')), '../../outside');
  });

  diskTest('without folder access in the browser there is no "Create folders…"', { init: NO_FOLDER_ACCESS }, async ({ page }) => {
    await page.click('#btn-export');
    assert.equal(await page.isVisible('#btn-create-folders'), false);
    assert.equal(await page.isVisible('#btn-download-zip'), true);
  });

  diskTest('the create dialog with its report has no critical or serious accessibility fault', async ({ page, box, picker }) => {
    mkdirs(box, { 'my-project/README.md': 'x' });
    await openCreate(page, picker, box);
    const { violations } = await new AxeBuilder({ page }).analyze();
    assert.deepEqual(violations.filter((v) => v.impact === 'critical' || v.impact === 'serious').map((v) => v.id), []);
  });
});

// ---------- zip and shell script ----------

const HOSTILE_DOC = planDoc(`My Project/
  $(touch pwned)/
    \`id\`
  -rf
  *
  ~x
  Проект/
    名前.txt
  CON
  a:b
  src/
    main.ts
  src/
    other.ts
  empty/`);

describe('the zip and the shell script', () => {
  diskTest('"Download .zip": my-project-nestwork.zip that unzip, zipinfo, Python\'s zipfile and bsdtar take as the plan', { doc: HOSTILE_DOC }, async ({ page, box }) => {
    await page.click('#btn-export');
    await page.selectOption('#export-format', 'markdown');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#btn-download-zip')]);
    assert.equal(download.suggestedFilename(), 'my-project-nestwork.zip');
    const file = path.join(box, 'plan.zip');
    await download.saveAs(file);
    // "*" is a pattern, which names no one entry, and "a:b" holds ":": both left out; the two "src/" are one folder.
    const names = ['My Project/', 'My Project/$(touch pwned)/', 'My Project/$(touch pwned)/`id`', 'My Project/-rf',
      'My Project/~x', 'My Project/Проект/', 'My Project/Проект/名前.txt', 'My Project/CON',
      'My Project/src/', 'My Project/src/main.ts', 'My Project/src/other.ts', 'My Project/empty/'];
    assert.match(execFileSync('unzip', ['-t', file], { encoding: 'utf8' }), /No errors detected/);
    assert.deepEqual(execFileSync('zipinfo', ['-1', file], { encoding: 'utf8' }).trimEnd().split('\n'), names);
    const long = execFileSync('zipinfo', ['-l', file], { encoding: 'utf8' }).split('\n').filter((l) => / stor /.test(l));
    assert.equal(long.length, names.length);
    for (const line of long) assert.match(line, /^[d-]rw.r..r..  3\.0 unx +0 /, line);
    const py = execFileSync('python3', ['-c', `import json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print(json.dumps({'bad': z.testzip(), 'names': z.namelist(), 'flags': sorted({i.flag_bits for i in z.infolist()}),
  'made': sorted({(i.create_system, i.create_version) for i in z.infolist()}), 'sizes': sorted({i.file_size for i in z.infolist()})}))`, file], { encoding: 'utf8' });
    assert.deepEqual(JSON.parse(py), { bad: null, names, flags: [0x800], made: [[3, 30]], sizes: [0] });
    assert.deepEqual(bsdtar('-tf', file), names);
    const out = path.join(box, 'out');
    execFileSync('unzip', ['-q', file, '-d', out]);
    assert.deepEqual(listTree(out), [...names].sort());
    const byTar = path.join(box, 'by-bsdtar');
    fs.mkdirSync(byTar);
    bsdtar('-xf', file, '-C', byTar);
    assert.deepEqual(listTree(byTar), [...names].sort());
    assert.deepEqual(fs.readdirSync(box).sort(), ['by-bsdtar', 'out', 'plan.zip'], 'nothing was run');
  });

  diskTest('entries with no single name are left out of the zip, and the export dialog says so', {
    doc: { version: 1, root: { id: 'r', name: 'web', type: 'folder', note: '', children: [
      { id: 'u', name: '..', type: 'folder', note: '', children: [{ id: 'e', name: 'evil', type: 'file', note: '', children: [] }] },
      { id: 's', name: 'a/b', type: 'file', note: '', children: [] },
      { id: 'k', name: 'kept.txt', type: 'file', note: '', children: [] }] } },
  }, async ({ page, box }) => {
    await page.click('#btn-export');
    assert.equal(await page.textContent('#export-warning'), '2 names Windows cannot use: skipped by “Create folders…”. '
      + '3 entries left out of the zip and the shell script: web/../ — “..” stands for the folder above (and 1 entry inside); '
      + 'web/a/b — a name cannot hold “/”');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#btn-download-zip')]);
    const file = path.join(box, 'plan.zip');
    await download.saveAs(file);
    assert.deepEqual(execFileSync('zipinfo', ['-1', file], { encoding: 'utf8' }).trimEnd().split('\n'), ['web/', 'web/kept.txt']);
  });

  diskTest('"Shell script": shown and downloaded as .sh, and the downloaded file runs under dash', { doc: HOSTILE_DOC }, async ({ page, box }) => {
    await page.click('#btn-export');
    await page.selectOption('#export-format', 'sh');
    const script = await page.inputValue('#export-output');
    assert.deepEqual(script.split('\n').slice(0, 2), ['#!/bin/sh', 'set -eu']);
    assert.ok(script.includes("new_dir './My Project/$(touch pwned)'"));
    assert.ok(!script.includes('a:b'), 'a name with ":" is left out');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#btn-download')]);
    assert.equal(download.suggestedFilename(), 'my-project-nestwork.sh');
    const file = path.join(box, 'plan.sh');
    await download.saveAs(file);
    assert.equal(fs.readFileSync(file, 'utf8'), script);
    const work = path.join(box, 'work');
    fs.mkdirSync(work);
    execFileSync('dash', [file], { cwd: work });
    assert.deepEqual(listTree(work), ['My Project/', 'My Project/$(touch pwned)/', 'My Project/$(touch pwned)/`id`',
      'My Project/-rf', 'My Project/CON', 'My Project/empty/', 'My Project/src/',
      'My Project/src/main.ts', 'My Project/src/other.ts', 'My Project/~x', 'My Project/Проект/', 'My Project/Проект/名前.txt']);
  });
});

describe('a root named "."', () => {
  diskTest('is the folder picked: no warning, the zip and the script give its entries at the top, files are named nestwork', {
    doc: planDoc('./\n  src/\n    main.ts\n  README.md'),
  }, async ({ page, box }) => {
    assert.equal(await page.locator('.row-warning').count(), 0);
    assert.equal(await page.textContent('#stats'), '2 folders · 2 files · depth 3');
    await page.click('#btn-export');
    assert.equal(await page.isVisible('#export-warning'), false);
    const [zip] = await Promise.all([page.waitForEvent('download'), page.click('#btn-download-zip')]);
    assert.equal(zip.suggestedFilename(), 'nestwork-nestwork.zip');
    const file = path.join(box, 'here.zip');
    await zip.saveAs(file);
    assert.deepEqual(bsdtar('-tf', file), ['src/', 'src/main.ts', 'README.md']);
    assert.match(execFileSync('unzip', ['-t', file], { encoding: 'utf8' }), /No errors detected/);
    await page.selectOption('#export-format', 'sh');
    const [sh] = await Promise.all([page.waitForEvent('download'), page.click('#btn-download')]);
    assert.equal(sh.suggestedFilename(), 'nestwork-nestwork.sh');
    await sh.saveAs(path.join(box, 'here.sh'));
    const work = path.join(box, 'work');
    fs.mkdirSync(work);
    execFileSync('dash', [path.join(box, 'here.sh')], { cwd: work });
    assert.deepEqual(listTree(work), ['README.md', 'src/', 'src/main.ts']);
  });

  diskTest('is the folder picked by "Create folders…": no root row, its entries straight in', {
    doc: planDoc('./\n  src/\n    main.ts\n  README.md'),
  }, async ({ page, box, picker }) => {
    mkdirs(box, { 'src/old.ts': 'old' });
    const dialog = await openCreate(page, picker, box);
    assert.deepEqual([dialog.rootShown, dialog.summary, dialog.report], [false, 'Makes 0 folders and 2 files', ['Already there: 1 folder and 0 files', '  src/']]);
    assert.equal((await runCreate(page)).summary, 'Created 0 folders and 2 files');
    assert.deepEqual(listTree(box), ['README.md', 'src/', 'src/main.ts', 'src/old.ts']);
  });
});

const LONG = 'Longer than 255 bytes in UTF-8: too long for most file systems';
const LONG_DOC = planDoc(`proj/
  ${'x'.repeat(300)}
  ${'é'.repeat(128)}/
    inside.txt
  ok.txt`);

diskTest('names over 255 bytes: flagged, left out of the zip and the script, skipped by "Create folders…", each counted', { doc: LONG_DOC }, async ({ page, box, picker }) => {
  assert.equal(await page.textContent('#stats'), '2 folders · 3 files · depth 3 · 2 names Windows cannot use');
  assert.deepEqual(await page.$$eval('.row-warning', (marks) => marks.map((m) => m.title)), [LONG, LONG]);
  await page.click('#btn-export');
  assert.equal(await page.textContent('#export-warning'), '2 names Windows cannot use: skipped by “Create folders…”. '
    + `3 entries left out of the zip and the shell script: proj/${'x'.repeat(300)} — ${LONG}; proj/${'é'.repeat(128)}/ — ${LONG} (and 1 entry inside)`);
  const [zip] = await Promise.all([page.waitForEvent('download'), page.click('#btn-download-zip')]);
  await zip.saveAs(path.join(box, 'plan.zip'));
  assert.deepEqual(bsdtar('-tf', path.join(box, 'plan.zip')), ['proj/', 'proj/ok.txt']);
  await page.selectOption('#export-format', 'sh');
  assert.deepEqual((await page.inputValue('#export-output')).split('\n').slice(-2), ["new_dir './proj'", "new_file './proj/ok.txt'"]);
  const target = path.join(box, 'target');
  fs.mkdirSync(target);
  const dialog = await openCreate(page, picker, target);
  assert.deepEqual(dialog.report, ['Skipped: 2 entries', `  proj/${'x'.repeat(300)} — ${LONG}`,
    `  proj/${'é'.repeat(128)}/ — ${LONG} (and 1 entry inside)`]);
  assert.equal((await runCreate(page)).summary, 'Created 1 folder and 1 file');
  assert.deepEqual(listTree(target), ['proj/', 'proj/ok.txt']);
});

// ---------- the names check ----------

describe('the Windows name check', () => {
  const DOC = planDoc('web/\n  CON\n  a:b\n  Readme.md\n  README.md\n  ok.txt # a note');

  editorTest('rows carry a warning mark with the reason, the status line counts them, the inspector says why', { doc: DOC }, async ({ page }) => {
    const marks = await page.$$eval('#tree > .row', (rows) => rows.map((r) => {
      const warning = r.querySelector('.row-warning');
      return [r.querySelector('.row-name').textContent, warning ? warning.title : null, [...r.children].map((c) => c.className).slice(3)];
    }));
    assert.deepEqual(marks, [
      ['web', null, []],
      ['CON', '“CON” is a device name on Windows', ['row-warning']],
      ['a:b', 'Windows does not allow “:” in a name', ['row-warning']],
      ['Readme.md', 'Windows sees this as the same name as “README.md”', ['row-warning']],
      ['README.md', 'Windows sees this as the same name as “Readme.md”', ['row-warning']],
      ['ok.txt', null, ['row-note']],
    ]);
    assert.equal(await page.textContent('#stats'), '1 folder · 5 files · depth 2 · 4 names Windows cannot use');
    await select(page, 'CON');
    assert.equal(await page.textContent('#inspector-warning'), '“CON” is a device name on Windows');
    assert.equal(await page.evaluate(() => document.getElementById('inspector-warning').previousElementSibling.className), 'path-line');
    await select(page, 'ok.txt');
    assert.equal(await page.locator('#inspector-warning').count(), 0);
    await select(page, 'CON');
    await page.keyboard.press('F2');
    await page.keyboard.type('console');
    await page.keyboard.press('Enter');
    assert.equal(await row(page, 'console').locator('.row-warning').count(), 0);
    assert.equal(await page.locator('#inspector-warning').count(), 0);
    assert.equal(await page.textContent('#stats'), '1 folder · 5 files · depth 2 · 3 names Windows cannot use');
    // Edits recheck only what they touched: undo, redo and a delete that ends a clash.
    await page.click('#btn-undo');
    assert.equal(await row(page, 'CON').locator('.row-warning').count(), 1);
    assert.equal(await page.textContent('#stats'), '1 folder · 5 files · depth 2 · 4 names Windows cannot use');
    await page.click('#btn-redo');
    await select(page, 'Readme.md');
    await page.keyboard.press('Delete');
    assert.equal(await row(page, 'README.md').locator('.row-warning').count(), 0);
    assert.equal(await page.textContent('#stats'), '1 folder · 4 files · depth 2 · 1 name Windows cannot use');
    await page.click('#btn-export');
    assert.equal(await page.textContent('#export-warning'), '1 name Windows cannot use: skipped by “Create folders…”. '
      + '1 entry left out of the zip and the shell script: web/a:b — “:” names a drive or a stream on Windows');
  });

  editorTest('a plan Windows takes as it is shows no warning anywhere', async ({ page }) => {
    assert.equal(await page.textContent('#stats'), '6 folders · 8 files · depth 4');
    assert.equal(await page.locator('.row-warning').count(), 0);
    await page.click('#btn-export');
    assert.equal(await page.isVisible('#export-warning'), false);
  });
});

// ---------- importing a real folder ----------

// A project folder with a skipped folder, an empty folder, natural-order names and a link.
function makeProject(box) {
  const dir = path.join(box, 'proj');
  mkdirs(dir, {
    'b/file10.txt': '', 'b/file2.txt': '', 'A/': '', 'node_modules/x/index.js': '', '.git/HEAD': 'ref',
    'File1.txt': 'contents that are never read', 'file10.txt': '', 'file2.txt': '', 'Keep.md': '',
  });
  fs.symlinkSync('b', path.join(dir, 'link-to-b'));
  fs.symlinkSync('file2.txt', path.join(dir, 'link-to-file'));
  return dir;
}

const IMPORTED = 'proj/\n  A/\n  b/\n    file2.txt\n    file10.txt\n  File1.txt\n  file2.txt\n  file10.txt\n  Keep.md';

describe('importing a folder', () => {
  diskTest('through the picker: names only, skip list, links left out, Explorer order, one undo step', async ({ page, box, picker }) => {
    picker.picks.push(makeProject(box));
    await page.click('#btn-import');
    assert.equal(await page.inputValue('#import-skip'), DEFAULT_SKIP);
    assert.equal(await page.isVisible('#import-folder-note'), false);
    await page.click('#btn-import-folder');
    await waitForToast(page, 'Imported “proj”');
    assert.deepEqual(picker.calls[0], ['pick', { mode: 'read' }]);
    assert.deepEqual([...new Set(picker.calls.map((c) => c[0]))], ['pick', 'list'], 'nothing but listings was asked');
    assert.equal(await isOpen(page, 'import-dialog'), false);
    assert.equal(await outline(page), IMPORTED);
    assert.equal(await page.textContent('#inspector .inspector-name'), 'proj/');
    assert.equal(await undoAll(page), 1);
    assert.equal(await outline(page), STARTER_OUTLINE);
  });

  diskTest('the skip list is edited and kept in local storage', async ({ page, box, picker }) => {
    picker.picks.push(makeProject(box));
    await page.click('#btn-import');
    await page.fill('#import-skip', ' node_modules ,B,  ');
    await page.locator('#import-skip').dispatchEvent('change');
    assert.equal(await page.evaluate(() => localStorage.getItem('nestwork.planner.skip.v1')), ' node_modules ,B,  ');
    await page.click('#btn-import-folder');
    await waitForToast(page, 'Imported “proj”');
    assert.equal(await outline(page), 'proj/\n  .git/\n    HEAD\n  A/\n  File1.txt\n  file2.txt\n  file10.txt\n  Keep.md');
    await reloadKeepingStorage(page);
    await page.click('#btn-import');
    assert.equal(await page.inputValue('#import-skip'), ' node_modules ,B,  ');
  });

  diskTest('through the folder input where the picker is missing: the dialog says empty folders do not come', { init: NO_FOLDER_ACCESS }, async ({ page, box }) => {
    const dir = makeProject(box);
    await page.click('#btn-import');
    assert.equal(await page.isVisible('#import-folder-note'), true);
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#btn-import-folder')]);
    await chooser.setFiles(dir);
    await waitForToast(page, 'Imported “proj”');
    const shown = await outline(page);
    assert.equal(shown.includes('A/'), false, 'the empty folder is not seen');
    assert.equal(shown.includes('node_modules') || shown.includes('.git'), false);
    assert.deepEqual(shown.split('\n').slice(0, 4), ['proj/', '  b/', '    file2.txt', '    file10.txt']);
  });

  diskTest('a folder 90 levels deep comes in with its first 81 levels', async ({ page, box, picker }) => {
    let dir = path.join(box, 'deep');
    const top = dir;
    for (let i = 1; i <= 90; i++) dir = path.join(dir, `d${i}`);
    fs.mkdirSync(dir, { recursive: true });
    fs.writeFileSync(path.join(dir, 'leaf.txt'), '');
    picker.picks.push(top);
    await page.click('#btn-import');
    await page.click('#btn-import-folder');
    await waitForToast(page, 'Imported “deep”');
    assert.equal(await page.textContent('#stats'), '81 folders · 0 files · depth 81');
    assert.equal(picker.calls.filter((c) => c[0] === 'list').length, 80, 'the deepest kept folder is not read');
  });

  diskTest('more than 50,000 entries: the first 50,000, and a toast that says the rest was left out', async ({ page, box, picker }) => {
    const dir = path.join(box, 'big');
    fs.mkdirSync(dir);
    for (let i = 0; i < 50005; i++) fs.closeSync(fs.openSync(path.join(dir, `f${i}`), 'w'));
    picker.picks.push(dir);
    await page.click('#btn-import');
    await page.click('#btn-import-folder');
    await page.waitForFunction(() => window.__toasts.length > 0, null, { timeout: 120000 });
    assert.equal(await lastToast(page), 'Imported “big” — the first 50000 entries; the rest was left out');
    assert.equal(await page.textContent('#stats'), '1 folder · 50000 files · depth 2');
  });

  diskTest('reading shows its progress and can be cancelled: the plan stays as it was', async ({ page, box, picker }) => {
    picker.picks.push(makeProject(box));
    const held = picker.hold('list', 2);
    await page.click('#btn-import');
    await page.click('#btn-import-folder');
    await held;
    await page.waitForFunction(() => /^Reading “proj”… \d+ entries$/.test(document.getElementById('import-progress').textContent));
    assert.equal(await page.isVisible('#import-progress'), true);
    assert.equal(await page.isDisabled('#btn-import-folder'), true);
    await page.click('#btn-import-cancel');
    assert.equal(await page.isVisible('#import-progress'), false);
    assert.equal(await page.isDisabled('#btn-import-folder'), false);
    assert.equal(await isOpen(page, 'import-dialog'), true);
    assert.equal(await outline(page), STARTER_OUTLINE);
    // The cancelled reading gets its answer first; a later import is the only one that comes in.
    picker.release();
    mkdirs(box, { 'other/x.txt': '' });
    picker.picks.push(path.join(box, 'other'));
    await page.click('#btn-import-folder');
    await waitForToast(page, 'Imported “other”');
    assert.deepEqual(await toasts(page), ['Imported “other”']);
    assert.equal(await undoAll(page), 1);
    assert.equal(await outline(page), STARTER_OUTLINE);
  });

  diskTest('a folder that cannot be read changes nothing', async ({ page, box, picker }) => {
    picker.picks.push(path.join(box, 'gone'));
    await page.click('#btn-import');
    await page.click('#btn-import-folder');
    await waitForToast(page, 'Could not read that folder');
    assert.equal(await outline(page), STARTER_OUTLINE);
  });

  // A drop as the page sees it: an item that gives the dropped folder's handle, or (the older way)
  // its entry, here built over the same real folder with listings handed out two at a time.
  const DROP = `async (way) => {
    const handle = await window.showDirectoryPicker();
    const asEntry = (h) => ({
      isDirectory: h.kind === 'directory', name: h.name,
      createReader() {
        let listing = null;
        return { readEntries(ok, fail) {
          (async () => {
            if (!listing) { listing = []; for await (const child of h.values()) listing.push(asEntry(child)); }
            ok(listing.splice(0, 2));
          })().catch(fail);
        } };
      },
    });
    const item = way === 'handle' ? { kind: 'file', getAsFileSystemHandle: async () => handle }
      : { kind: 'file', webkitGetAsEntry: () => asEntry(handle) };
    const event = new Event('drop', { bubbles: true, cancelable: true });
    Object.defineProperty(event, 'dataTransfer', { value: { types: ['Files'], items: [item] } });
    document.querySelector('#import-dialog textarea').dispatchEvent(event);
    return event.defaultPrevented;
  }`;

  for (const way of ['handle', 'entry']) {
    diskTest(`a folder dropped onto the import dialog (${way}) comes in the same way`, async ({ page, box, picker }) => {
      picker.picks.push(makeProject(box));
      await page.click('#btn-import');
      assert.equal(await page.evaluate(`(${DROP})(${JSON.stringify(way)})`), true);
      await waitForToast(page, 'Imported “proj”');
      assert.equal(await outline(page), IMPORTED);
    });
  }
});
