'use strict';
// The installed product in one Wine prefix: the setup window driven through the setup driver, the
// stand-in browser at Edge's per-user place, and the page it opens reached over the DevTools protocol.
// Shared by the end-to-end test, the Windows benchmarks, the demo and the screenshots.
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn } = require('node:child_process');
const { chromium } = require('playwright-core');
const { DIST_DIR, WIN_BUILD_DIR, WINE, waitFor } = require('../lib/wine.js');
const { makeStandin } = require('./standin.js');

const SETUP_EXE = path.join(DIST_DIR, 'Nestwork-Setup.exe');
const LAUNCHER_EXE = path.join(DIST_DIR, 'Nestwork.exe');
const DRIVER_EXE = path.join(WIN_BUILD_DIR, 'tests', 'setup', 'tools', 'setup_driver.exe');

const ACTION_BUTTON = 1001;
const INSTALLED = 'Installed. Start it from the Start menu, or open it now.';
const UNINSTALL_KEY = 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Nestwork';

// Where things are in a prefix, as Windows paths.
function layout(prefix) {
  const installFolder = `${prefix.localAppData}\\Quenmoor\\Nestwork`;
  return {
    installFolder,
    launcher: `${installFolder}\\Nestwork.exe`,
    uninstaller: `${installFolder}\\Uninstall.exe`,
    app: `${installFolder}\\app`,
    page: `${installFolder}\\app\\index.html`,
    profile: `${installFolder}\\profile`,
    startMenuLink: `${prefix.programs}\\Nestwork.lnk`,
    desktopLink: `${prefix.desktop}\\Nestwork.lnk`,
    // Candidate 5 of the launcher's search: Edge installed for the user only.
    userEdge: `${prefix.localAppData}\\Microsoft\\Edge\\Application\\msedge.exe`,
    setupCopy: `${prefix.userProfile}\\Downloads\\Nestwork-Setup.exe`,
  };
}

// Prepares a fresh prefix as a Windows account would be: the setup program downloaded, a Temp folder
// under the local application data (Windows has one, a new Wine prefix does not), and the stand-in
// browser where Edge would be. Returns the layout and the stand-in's log.
function prepare(prefix, standinOptions = {}) {
  const where = layout(prefix);
  fs.mkdirSync(prefix.unixPath(`${prefix.localAppData}\\Temp`), { recursive: true });
  fs.mkdirSync(path.dirname(prefix.unixPath(where.setupCopy)), { recursive: true });
  fs.copyFileSync(SETUP_EXE, prefix.unixPath(where.setupCopy));
  const standin = makeStandin(prefix.unixPath(where.userEdge), path.join(prefix.dir, 'standin'), standinOptions);
  return { where, standin };
}

// Runs the setup driver with a list of commands; returns its output lines parsed into records, and
// when each line appeared (ms after the driver was started), for the benchmarks. The output goes
// through a file that is read as it grows: Wine's background processes would hold a pipe open.
// At each "sync" line the driver waits until `onSync` has finished (for example a screenshot).
function drive(prefix, commands, { timeoutMs = 180000, onSync = null } = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'nestwork-drive-'));
  const file = path.join(dir, 'stdout');
  const fd = fs.openSync(file, 'w');
  const out = { code: null, lines: [], times: [], statuses: [], exit: null, errors: [], link: {} };
  const t0 = performance.now();
  let read = 0;
  let pending = '';
  const take = (final) => {
    const bytes = fs.readFileSync(file);
    pending += bytes.subarray(read).toString('utf8');
    read = bytes.length;
    const now = performance.now() - t0;
    let nl;
    while ((nl = pending.indexOf('\n')) >= 0) {
      const line = pending.slice(0, nl).replace(/\r$/, '');
      pending = pending.slice(nl + 1);
      if (line) addLine(out, line, now);
      if (line === 'sync' && onSync) syncs = syncs.then(onSync).then(() => child.stdin.write('\n'), (err) => {
        out.errors.push(`sync: ${err.message}`);
        child.stdin.write('\n');
      });
    }
    if (final && pending) addLine(out, pending, now);
  };
  let child;
  let syncs = Promise.resolve();
  return new Promise((resolve, reject) => {
    try {
      child = spawn(WINE, [DRIVER_EXE, ...commands], { env: prefix.env(), stdio: [onSync ? 'pipe' : 'ignore', fd, 'ignore'] });
      if (onSync) child.stdin.on('error', () => { /* the driver may end without reading */ });
    } finally {
      fs.closeSync(fd);
    }
    const poll = setInterval(() => take(false), 5);
    const timer = setTimeout(() => child.kill('SIGKILL'), timeoutMs);
    const finish = () => {
      clearInterval(poll);
      clearTimeout(timer);
    };
    child.on('error', (err) => {
      finish();
      fs.rmSync(dir, { recursive: true, force: true });
      reject(err);
    });
    child.on('exit', async (code) => {
      finish();
      take(true);
      await syncs;
      fs.rmSync(dir, { recursive: true, force: true });
      out.code = code;
      resolve(out);
    });
  });
}

function addLine(out, line, time) {
  const unescape = (s) => s.replace(/\\(\\|n|r)/g, (_, c) => ({ '\\': '\\', n: '\n', r: '\r' })[c]);
  out.lines.push(line);
  out.times.push(time);
  const space = line.indexOf(' ');
  const word = space < 0 ? line : line.slice(0, space);
  const rest = space < 0 ? '' : unescape(line.slice(space + 1));
  if (word === 'status') out.statuses.push(rest);
  else if (word === 'exit') out.exit = Number(rest);
  else if (word === 'error') out.errors.push(rest);
  else if (word.startsWith('lnk.')) out.link[word.slice(4)] = rest;
}

// When the first output line starting with `word` arrived, in ms after the driver started.
function timeOf(out, word) {
  const i = out.lines.findIndex((l) => l === word || l.startsWith(`${word} `));
  return i < 0 ? NaN : out.times[i];
}

// Starts the setup program (or the uninstaller), clicks its action button, and then the action button
// again ("Open Nestwork" after an install, "Close" after an uninstall). Resolves with the driver's records.
function runSetupWindow(prefix, exe) {
  return drive(prefix, ['start', exe, 'click', String(ACTION_BUTTON), 'press', String(ACTION_BUTTON)]);
}

function readLink(prefix, file) {
  return drive(prefix, ['lnk', file]).then((r) => r.link);
}

// Every entry under a folder: relative path → size and SHA-256 of files, target of links, 'dir' for folders.
function snapshot(dir) {
  const entries = {};
  const walk = (abs, rel) => {
    for (const entry of fs.readdirSync(abs, { withFileTypes: true })) {
      const full = path.join(abs, entry.name);
      const key = rel ? `${rel}/${entry.name}` : entry.name;
      if (entry.isSymbolicLink()) entries[key] = `link ${fs.readlinkSync(full)}`;
      else if (entry.isDirectory()) {
        entries[key] = 'dir';
        walk(full, key);
      } else {
        const bytes = fs.readFileSync(full);
        entries[key] = `${bytes.length} ${crypto.createHash('sha256').update(bytes).digest('hex')}`;
      }
    }
  };
  walk(dir, '');
  return entries;
}

// Connects to the chromium of stand-in run `run` and returns the planner page once its tree is drawn.
async function attach(standin, run, { timeout = 120000 } = {}) {
  const { ws } = await standin.waitFor(run, 'devtools', { timeout });
  const browser = await chromium.connectOverCDP(ws);
  const context = browser.contexts()[0];
  const page = await waitFor(() => context.pages().find((p) => p.url().startsWith('file:')),
    { timeoutMs: timeout, what: 'the planner page' });
  await page.waitForSelector('#tree .row', { timeout });
  return { browser, context, page };
}

// Closes the browser the way a user does (all windows), and waits until chromium has ended.
async function closeBrowser(browser, standin, run) {
  const session = await browser.newBrowserCDPSession();
  await session.send('Browser.close').catch(() => { /* the connection drops as the browser goes */ });
  return standin.waitFor(run, 'exit', { timeout: 120000 });
}

// The drawn rows of the tree: id, name, type and level of each, in display order.
function treeRows(page) {
  return page.$$eval('#tree .row', (rows) => rows.map((r) => ({
    id: r.getAttribute('data-id'),
    name: r.querySelector('.row-name').textContent,
    type: r.getAttribute('data-type'),
    level: r.getAttribute('aria-level'),
    note: Boolean(r.querySelector('.row-note')),
  })));
}

function row(page, name) {
  return page.locator('#tree .row', { has: page.locator('.row-name', { hasText: new RegExp(`^${name.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`) }) });
}

module.exports = {
  SETUP_EXE, LAUNCHER_EXE, DRIVER_EXE, ACTION_BUTTON, INSTALLED, UNINSTALL_KEY,
  layout, prepare, drive, timeOf, runSetupWindow, readLink, snapshot, attach, closeBrowser, treeRows, row,
};
