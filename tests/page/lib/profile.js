'use strict';
// Tests on a browser profile folder of their own, as the launcher gives the page one: several windows on
// one profile, and the browser closed and started again on the same folder (or a copy of it).
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { launchProfile } = require('../../lib/browser.js');
const { openWindow } = require('./editor-session.js');

const CLOCK_START = Date.UTC(2026, 2, 14, 9, 30);
const PROBE_PAGE = path.join(os.tmpdir(), 'nestwork-storage-probe.html');

// Whether the window's local storage is the one the other windows share: a probe value must travel both
// ways between it and a plain page of the same origin.
async function sharesStorage(context, page) {
  fs.writeFileSync(PROBE_PAGE, '<!doctype html><title>probe</title>');
  const probe = await context.newPage();
  try {
    await probe.goto(pathToFileURL(PROBE_PAGE).href);
    for (const [from, to] of [[page, probe], [probe, page]]) {
      const value = String(Math.random());
      await from.evaluate((v) => localStorage.setItem('test-probe', v), value);
      const seen = await to.waitForFunction((v) => localStorage.getItem('test-probe') === v, value, { timeout: 5000 })
        .then(() => true, () => false);
      if (!seen) return false;
    }
    await probe.evaluate(() => localStorage.removeItem('test-probe'));
    return true;
  } finally {
    await probe.close();
  }
}

// A test with a profile folder, removed afterwards. The body gets:
//   start(...options): starts the browser on the folder and opens one window per options (those of
//   openWindow, and `clock`: a fake clock for all of them, paused once they are open); gives the windows;
//   open(options): one more window; stop(): closes every window as a user does, so that their
//   page-hide writes run, then the browser; copyTo(): the folder copied elsewhere, started on from then;
//   onDisk(text): waits (at most 20 s) until the browser has written `text` into the local storage files of
//   the profile folder, and tells whether it has: it commits a busy storage seconds after the writes.
// On a busy machine this chromium now and then gives a window it opens a local storage of its own,
// which the other windows' writes do not reach, nor its own the profile folder. start() checks every
// window and, when one is cut off, switches their storage off (so that closing writes nothing) and
// starts the browser again. Each test fails on an uncaught page error in any of its windows.
function profileTest(name, body) {
  test(name, async () => {
    const folders = [fs.mkdtempSync(path.join(os.tmpdir(), 'nestwork-profile-'))];
    const windows = [];
    let context = null;
    const profile = {
      get dir() { return folders[folders.length - 1]; },
      get context() { return context; },
      async start(...list) {
        const clock = list.some((options) => options.clock);
        for (let tries = 1; ; tries += 1) {
          context = await launchProfile(profile.dir);
          if (clock) await context.clock.install({ time: CLOCK_START });
          const opened = [];
          for (const options of list) opened.push(await openWindow(context, options));
          let shared = true;
          for (const session of opened) shared = shared && await sharesStorage(context, session.page);
          if (shared) {
            if (clock) await context.clock.pauseAt(CLOCK_START + 3600e3);
            windows.push(...opened);
            return opened;
          }
          for (const session of opened) await session.page.evaluate(() => { window.__storageFault = { write: true }; });
          await profile.stop();
          assert.ok(tries < 4, 'the browser never gave its windows one shared local storage');
        }
      },
      async open(options) {
        const session = await openWindow(context, options);
        windows.push(session);
        return session;
      },
      async stop() {
        for (const page of context.pages()) await page.close();
        await context.close();
        context = null;
      },
      async onDisk(text, timeout = 20000) {
        const folder = path.join(profile.dir, 'Default', 'Local Storage', 'leveldb');
        const wanted = Buffer.from(text, 'latin1');
        for (const end = Date.now() + timeout; Date.now() < end;) {
          const files = fs.existsSync(folder) ? fs.readdirSync(folder) : [];
          if (files.some((file) => fs.readFileSync(path.join(folder, file)).includes(wanted))) return true;
          await new Promise((resolve) => { setTimeout(resolve, 250); });
        }
        return false;
      },
      copyTo() {
        const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'nestwork-profile-'));
        fs.cpSync(folders[folders.length - 1], copy, { recursive: true });
        folders.push(copy);
        return copy;
      },
    };
    try {
      await body(profile);
      for (const session of windows) assert.deepEqual(session.errors.map(String), [], 'uncaught page errors');
    } finally {
      if (context) await context.close().catch(() => {});
      for (const folder of folders) fs.rmSync(folder, { recursive: true, force: true });
    }
  });
}

module.exports = { profileTest };
