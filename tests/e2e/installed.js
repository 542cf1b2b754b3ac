'use strict';
// The installed product in one Wine prefix: the setup window driven through the setup driver, the
// stand-in browser at Edge's per-user place, and the page it opens reached over the DevTools protocol.
// Shared by the end-to-end test, the Windows benchmarks, the demo and the screenshots.
const fs = require('node:fs');
const path = require('node:path');
const { chromium } = require('playwright-core');
const { waitFor } = require('../lib/wine.js');
const { ACTION, SETUP_EXE, drive, snapshot } = require('../setup/lib/setup-wine.js');
const { makeStandin } = require('./standin.js');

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

// Starts the setup program (or the uninstaller), clicks its action button, and then the action button
// again ("Open Nestwork" after an install, "Close" after an uninstall). Resolves with the driver's records.
function runSetupWindow(prefix, exe) {
  return drive(prefix, ['start', exe, 'click', String(ACTION), 'press', String(ACTION)]);
}

// The fields of a shell link, read through IShellLinkW.
async function readLink(prefix, file) {
  const [link] = (await drive(prefix, ['lnk', file])).of('lnk');
  return link;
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
  layout, prepare, runSetupWindow, readLink, snapshot, attach, closeBrowser, treeRows, row,
};
