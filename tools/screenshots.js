'use strict';
// Makes the README's pictures: docs/planner.png (the installed page in chromium, with a plan in progress)
// and docs/setup.png (the setup window under Wine, on a private Xvfb display).
// Run through `make screenshots`, which builds first.
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { launchBrowser } = require('../tests/lib/browser.js');
const { createPrefix, startXvfb, waitFor, DIST_DIR, REPO_ROOT } = require('../tests/lib/wine.js');
const { SETUP_EXE, drive } = require('../tests/setup/lib/setup-wine.js');
const { prepare, row: rowNamed } = require('../tests/e2e/installed.js');
const { pathToFileURL } = require('node:url');

const DOCS = path.join(REPO_ROOT, 'docs');

async function plannerShot(file) {
  const browser = await launchBrowser();
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 860 } });
    const page = await context.newPage();
    await page.goto(pathToFileURL(path.join(DIST_DIR, 'app', 'index.html')).href);
    const row = (name) => rowNamed(page, name);

    // A plan being shaped: a new folder with a file in it, and a note on the model file.
    await row('src').click();
    await page.click('#btn-add-folder');
    await page.keyboard.type('hooks');
    await page.keyboard.press('Enter');
    await page.click('#btn-add-file');
    await page.keyboard.type('use-plan.ts');
    await page.keyboard.press('Enter');
    await row('tree-model.ts').click();
    await page.fill('#inspector textarea', 'Pure logic, no DOM: the same file runs in the page and under Node.');
    await page.locator('#save-state', { hasText: /^Saved$/ }).waitFor();
    await page.screenshot({ path: file });
  } finally {
    await browser.close();
  }
}

async function setupShot(file) {
  if (!fs.existsSync(SETUP_EXE)) throw new Error(`${SETUP_EXE} is missing: run make first`);
  const xvfb = await startXvfb();
  try {
    const prefix = await createPrefix({ display: xvfb });
    try {
      const { where } = prepare(prefix, { browser: false });
      // The driver holds the setup window open at "sync" until the picture is taken. Without a window
      // manager the window's X window is exactly its client area; the picture is kept once two shots
      // in a row agree (the window has finished drawing).
      const shoot = async () => {
        let last = null;
        await waitFor(() => {
          execFileSync('import', ['-display', xvfb.display, '-window', 'Nestwork Setup', file], { stdio: 'ignore' });
          const bytes = fs.readFileSync(file);
          const same = last !== null && bytes.equals(last);
          last = bytes;
          return same;
        }, { timeoutMs: 30000, intervalMs: 200, what: 'a steady picture of the setup window' });
      };
      const r = await drive(prefix, ['start', where.setupCopy, 'sync'], { onSync: shoot });
      if (!r.lines.includes('sync')) throw new Error(`setup window: ${r.lines.join(' | ')}`);
    } finally {
      await prefix.dispose();
    }
  } finally {
    xvfb.stop();
  }
}

async function main() {
  fs.mkdirSync(DOCS, { recursive: true });
  const planner = path.join(DOCS, 'planner.png');
  const setup = path.join(DOCS, 'setup.png');
  await plannerShot(planner);
  console.log(`wrote ${path.relative(REPO_ROOT, planner)}`);
  await setupShot(setup);
  console.log(`wrote ${path.relative(REPO_ROOT, setup)}`);
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
