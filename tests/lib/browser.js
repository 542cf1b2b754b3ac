'use strict';
// Drives the system's chromium through playwright-core; never a downloaded browser.
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { chromium } = require('playwright-core');

const APP_DIR = path.resolve(__dirname, '../../app');
const PAGE_URL = pathToFileURL(path.join(APP_DIR, 'index.html')).href;

// NESTWORK_CHROMIUM overrides; otherwise the first chromium found on PATH.
function findChromium() {
  if (process.env.NESTWORK_CHROMIUM) return process.env.NESTWORK_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch { /* keep looking */ }
    }
  }
  throw new Error('chromium not found on PATH; install it or set NESTWORK_CHROMIUM');
}

// Flags for a closed network: no background fetches, no first-run UI.
const QUIET_FLAGS = [
  '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync',
];

function launchBrowser(options = {}) {
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    ...options,
    args: [...QUIET_FLAGS, ...(options.args || [])],
  });
}

// A browser on a profile folder, as the launcher starts one: what the page stores there outlives the
// browser. Gives the context, which opens with one blank page.
function launchProfile(dir, options = {}) {
  return chromium.launchPersistentContext(dir, {
    executablePath: findChromium(),
    headless: true,
    viewport: { width: 1280, height: 860 },
    ...options,
    args: [...QUIET_FLAGS, ...(options.args || [])],
  });
}

// A fresh context (empty local storage) with the page opened; `init` scripts run before the page's own.
// `clock` installs Playwright's fake clock with those options before the page loads. `url` opens another
// copy of the page (the look test's earlier commit) instead of the work tree's.
async function openPlanner(browser, {
  viewport = { width: 1280, height: 860 }, init = [], contextOptions = {}, clock, url = PAGE_URL,
} = {}) {
  const context = await browser.newContext({ viewport, ...contextOptions });
  if (clock) await context.clock.install(clock);
  for (const script of [].concat(init)) await context.addInitScript(script);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (err) => errors.push(err));
  await page.goto(url);
  return { context, page, errors };
}

module.exports = { APP_DIR, PAGE_URL, findChromium, launchBrowser, launchProfile, openPlanner, QUIET_FLAGS };
