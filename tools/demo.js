'use strict';
// `make demo`: installs the built product into a Wine prefix under build/demo by clicking through the
// real setup window, then lets "Open Nestwork" start the real launcher. The launcher finds a stand-in
// for Edge that opens the installed page in a chromium app window on the install folder's profile.
// Without a display the install runs on a private Xvfb and the demo says how to open the page file.
// The prefix is kept: run the demo again and the plans made last time come back.
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { pathToFileURL } = require('node:url');
const { BUILD_DIR, WINESERVER, WinePrefix, createPrefix, runProcess, startXvfb } = require('../tests/lib/wine.js');
const { StandinLog } = require('../tests/e2e/standin.js');
const { INSTALLED, SETUP_EXE } = require('../tests/setup/lib/setup-wine.js');
const { prepare, runSetupWindow } = require('../tests/e2e/installed.js');

const DEMO_DIR = path.join(BUILD_DIR, 'demo');

function displayWorks(display) {
  if (!display) return false;
  try {
    execFileSync('import', ['-display', display, '-window', 'root', '-crop', '1x1+0+0', 'null:'],
      { stdio: 'ignore', timeout: 10000 });
    return true;
  } catch {
    return false;
  }
}

async function stopServer(prefix) {
  await runProcess(WINESERVER, ['-k'], { env: prefix.env(), timeoutMs: 30000 }).catch(() => {});
}

// The demo prefix: the one of an earlier demo when there is one, else a fresh copy moved into place.
async function demoPrefix(display) {
  const prefixDir = path.join(DEMO_DIR, 'prefix');
  if (fs.existsSync(path.join(prefixDir, 'system.reg'))) {
    const prefix = new WinePrefix(DEMO_DIR, prefixDir, path.join(DEMO_DIR, 'home'));
    prefix.useDisplay(display);
    // A browser left open by an earlier demo would hold the profile.
    new StandinLog(path.join(DEMO_DIR, 'standin', 'standin.log')).killAll();
    await stopServer(prefix);
    await prefix.startServer();
    return { prefix, reused: true };
  }
  const fresh = await createPrefix();
  await stopServer(fresh);
  fs.rmSync(DEMO_DIR, { recursive: true, force: true });
  fs.renameSync(fresh.dir, DEMO_DIR);
  const prefix = new WinePrefix(DEMO_DIR, prefixDir, path.join(DEMO_DIR, 'home'));
  prefix.useDisplay(display);
  await prefix.startServer();
  return { prefix, reused: false };
}

function rel(p) {
  return path.relative(process.cwd(), p) || '.';
}

async function main() {
  if (!fs.existsSync(SETUP_EXE)) throw new Error(`${SETUP_EXE} is missing: run make first`);
  const visible = displayWorks(process.env.DISPLAY);
  const xvfb = visible ? null : await startXvfb();
  const display = visible ? process.env.DISPLAY : xvfb.display;
  const { prefix, reused } = await demoPrefix(display);
  let ended = false;
  const end = async () => {
    if (ended) return;
    ended = true;
    await stopServer(prefix);
    if (xvfb) xvfb.stop();
  };

  try {
    console.log(`Wine prefix: ${rel(prefix.prefixDir)}${reused ? ' (kept from the last demo: your plans come back)' : ''}`);
    const { where, standin } = prepare(prefix, { headless: false, browser: visible });
    process.on('SIGINT', () => {
      standin.killAll();
      end().then(() => process.exit(130));
    });
    const before = standin.runs().length;
    console.log(`Installing with ${where.setupCopy} (Install, then Open Nestwork)…`);
    const setup = await runSetupWindow(prefix, where.setupCopy);
    if (setup.statuses[0] !== INSTALLED || setup.exit !== 0) {
      throw new Error(`the setup window did not install: ${setup.lines.join(' | ')}`);
    }
    const start = await standin.waitFor(before, 'start', { timeout: 60000 });
    console.log(`Installed into ${where.installFolder}`);
    console.log(`The launcher started the browser with:\n  ${start.argv.join('\n  ')}`);

    const page = prefix.unixPath(where.page);
    const profile = prefix.unixPath(where.profile);
    if (!visible) {
      await end();
      console.log(`
No display here, so no window was opened. To look at the installed page, open this file in a browser:
  ${pathToFileURL(page).href}
for example, on a machine with a display:
  chromium --user-data-dir=${rel(profile)} --app=${pathToFileURL(page).href}
(the same page and profile the launcher asked for).`);
      return;
    }
    await standin.waitFor(before, 'devtools', { timeout: 120000 });
    console.log(`
Nestwork is open in a chromium app window on display ${display}: the page from
  ${rel(page)}
on the profile folder
  ${rel(profile)}
Close the window (or press Ctrl+C) to end the demo.`);
    await standin.waitFor(before, 'exit', { timeout: 7 * 24 * 3600 * 1000 });
    await end();
    console.log('Demo ended. Run make demo again to reinstall over it and find your plan again.');
  } finally {
    // Also when the install or the browser failed: no Wine session or Xvfb is left behind.
    await end();
  }
}

main().catch((err) => {
  console.error(err.message || err);
  process.exit(1);
});
