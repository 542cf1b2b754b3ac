'use strict';
// The installed product end to end, under Wine with Xvfb in a fresh prefix: the real setup window
// installs, its "Open Nestwork" starts the real launcher, which starts a stand-in browser (a Linux
// script at Edge's per-user place) that runs chromium on the installed page and profile folder.
// The plan made there must survive closing the browser, an uninstall and a reinstall.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { createPrefix, startXvfb, DIST_DIR } = require('../lib/wine.js');
const { INSTALLED, UNINSTALL_KEY, removedText } = require('../setup/lib/setup-wine.js');
const {
  prepare, runSetupWindow, readLink, snapshot, attach, closeBrowser, treeRows, row,
} = require('./installed.js');

let xvfb;
let prefix;
let where;
let standin;
let unix; // Linux paths of the install folder's parts
let broken = false;

// The steps build on each other: after a failure the later ones are skipped, not failed again.
function step(name, fn) {
  test(name, async (t) => {
    if (broken) {
      t.skip('an earlier step failed');
      return;
    }
    try {
      await fn(t);
    } catch (err) {
      broken = true;
      throw err;
    }
  });
}

before(async () => {
  xvfb = await startXvfb();
  prefix = await createPrefix({ display: xvfb });
  ({ where, standin } = prepare(prefix));
  unix = {
    installFolder: prefix.unixPath(where.installFolder),
    app: prefix.unixPath(where.app),
    page: prefix.unixPath(where.page),
    profile: prefix.unixPath(where.profile),
    launcher: prefix.unixPath(where.launcher),
    uninstaller: prefix.unixPath(where.uninstaller),
  };
});

after(async () => {
  if (standin) standin.killAll();
  if (prefix) await prefix.dispose();
  if (xvfb) xvfb.stop();
});

// What the launcher must hand the browser for this prefix's install folder (the user name is plain ASCII);
// `apps`: the page of all apps exists beside the install folder.
function expectedArgv(apps) {
  assert.match(prefix.user, /^[A-Za-z0-9]+$/);
  return [
    `--app=file:///C%3A/users/${prefix.user}/AppData/Local/Quenmoor/Nestwork/app/index.html${apps ? '?apps=1' : ''}`,
    `--user-data-dir=C:\\users\\${prefix.user}\\AppData\\Local\\Quenmoor\\Nestwork\\profile`,
    '--no-first-run',
    '--no-default-browser-check',
    '--window-size=1280,860',
  ];
}

// Checks one start of the stand-in: the launcher's exact command line, the working folder, and that
// chromium runs the installed page on the install folder's profile, with its Apps link only when the page
// of all apps is there.
async function checkLaunch(run, apps = false) {
  const start = await standin.waitFor(run, 'start');
  assert.deepEqual(start.argv, expectedArgv(apps));
  assert.equal(start.cwd, unix.installFolder, 'the launcher runs with the install folder as working folder');
  const mapped = await standin.waitFor(run, 'mapped');
  assert.equal(mapped.page, unix.page);
  assert.equal(mapped.profile, unix.profile);
  assert.deepEqual(fs.readFileSync(mapped.page), fs.readFileSync(path.join(DIST_DIR, 'app', 'index.html')));

  const session = await attach(standin, run);
  assert.equal(session.page.url(), pathToFileURL(unix.page).href + (apps ? '?apps=1' : ''));
  assert.equal(await session.page.isVisible('#link-apps'), apps, 'the Apps link');
  const version = await session.context.newPage();
  await version.goto('chrome://version');
  assert.equal((await version.locator('#profile_path').textContent()).trim(), path.join(unix.profile, 'Default'));
  await version.close();
  return session;
}

let planRows; // the tree as drawn before the browser was closed
let storedDoc; // the plan document as the page stored it
let profileAfterUse;

step('Install, then "Open Nestwork" opens the installed page on the install folder\'s profile', async () => {
  const setup = await runSetupWindow(prefix, where.setupCopy);
  assert.equal(setup.statuses[0], INSTALLED);
  assert.equal(setup.exit, 0);
  for (const file of [unix.page, unix.launcher, unix.uninstaller]) assert.ok(fs.existsSync(file), file);

  const { browser, page } = await checkLaunch(0);
  const first = await treeRows(page);
  assert.ok(first.length > 1, 'the starter plan is drawn');

  // Add a folder under the root and a file in it, rename an existing file, write a note.
  await page.click(`#tree .row[data-id="${first[0].id}"]`);
  await page.click('#btn-add-folder');
  await page.keyboard.type('design');
  await page.keyboard.press('Enter');
  await page.click('#btn-add-file');
  await page.keyboard.type('decisions.md');
  await page.keyboard.press('Enter');
  await row(page, 'README.md').click();
  await page.click('#inspector [data-act="rename"]');
  await page.keyboard.type('GUIDE.md');
  await page.keyboard.press('Enter');
  await row(page, 'decisions.md').click();
  await page.fill('#inspector textarea', 'Why the tree looks like this — kept across reinstalls.');
  await page.locator('#save-state', { hasText: /^Saved$/ }).waitFor();

  planRows = await treeRows(page);
  const names = planRows.map((r) => r.name);
  assert.ok(names.includes('design') && names.includes('decisions.md') && names.includes('GUIDE.md'), names.join());
  assert.ok(!names.includes('README.md'));
  assert.equal(planRows.find((r) => r.name === 'decisions.md').note, true);
  storedDoc = await page.evaluate(() => localStorage.getItem('nestwork.planner.doc.v1'));
  const doc = JSON.parse(storedDoc);
  const ids = [];
  (function walk(n) { ids.push(n.id); n.children.forEach(walk); })(doc.root);
  assert.deepEqual(planRows.map((r) => r.id), ids, 'every node is drawn, in the stored order, with its stored id');

  const exit = await closeBrowser(browser, standin, 0);
  assert.equal(exit.code, 0);
  assert.ok(fs.existsSync(path.join(unix.profile, 'Default', 'Local Storage')), 'the page storage lives in the profile folder');
});

async function checkPlanBack(run, apps) {
  const { browser, page } = await checkLaunch(run, apps);
  assert.deepEqual(await treeRows(page), planRows, 'same plan, same ids');
  assert.equal(await page.evaluate(() => localStorage.getItem('nestwork.planner.doc.v1')), storedDoc);
  await row(page, 'decisions.md').click();
  assert.equal(await page.inputValue('#inspector textarea'), 'Why the tree looks like this — kept across reinstalls.');
  const exit = await closeBrowser(browser, standin, run);
  assert.equal(exit.code, 0);
}

step('The Start-menu shortcut starts the launcher again, and the plan comes back', async () => {
  const link = await readLink(prefix, where.startMenuLink);
  assert.equal(link.target, where.launcher);
  assert.equal(link.workdir, where.installFolder);
  const r = await prefix.run(link.target, [], { cwd: prefix.unixPath(link.workdir) });
  assert.equal(r.code, 0);
  await checkPlanBack(1);
  profileAfterUse = snapshot(unix.profile);
});

step('Uninstall.exe removes the program and keeps the profile folder\'s files unchanged', async () => {
  const entry = await prefix.regQuery(`HKCU\\${UNINSTALL_KEY}`);
  assert.equal(entry.UninstallString.data, `"${where.uninstaller}"`);
  const uninstall = await runSetupWindow(prefix, where.uninstaller);
  assert.equal(uninstall.statuses[0], removedText(where.installFolder));
  assert.equal(uninstall.exit, 0);
  for (const gone of [unix.app, unix.launcher, unix.uninstaller,
    prefix.unixPath(where.startMenuLink), prefix.unixPath(where.desktopLink)]) {
    assert.ok(!fs.existsSync(gone), `${gone} is removed`);
  }
  assert.equal(await prefix.regQuery(`HKCU\\${UNINSTALL_KEY}`), null);
  assert.deepEqual(snapshot(unix.profile), profileAfterUse);
});

// The setup writes no page of all apps; another of the company's products would, beside the install folder.
step('Installing again and opening Nestwork finds the plan once more, and the Apps link once that page exists', async () => {
  fs.writeFileSync(path.join(path.dirname(unix.installFolder), 'index.html'), '<!doctype html><title>All apps</title>\n');
  const setup = await runSetupWindow(prefix, where.setupCopy);
  assert.equal(setup.statuses[0], INSTALLED);
  assert.equal(setup.exit, 0);
  await checkPlanBack(2, true);
});
