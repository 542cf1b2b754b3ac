'use strict';
// Tests on a browser profile folder of their own, as the launcher gives the page one: several windows on
// one profile, and the browser closed and started again on the same folder (or a copy of it).
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { launchProfile } = require('../../lib/browser.js');
const { openWindow } = require('./editor-session.js');

// A test with a profile folder, removed afterwards. The body gets:
//   start(): starts the browser on the folder; open(options): one more window (openWindow's options);
//   stop(): closes every window as a user does, so that their page-hide writes run, then the browser;
//   copyTo(): the folder copied elsewhere, later started on instead;
//   clock(): a paused fake clock for every window opened afterwards.
// Each test fails on an uncaught page error in any of its windows.
function profileTest(name, body) {
  test(name, async () => {
    const folders = [fs.mkdtempSync(path.join(os.tmpdir(), 'nestwork-profile-'))];
    const windows = [];
    let context = null;
    const profile = {
      get dir() { return folders[folders.length - 1]; },
      get context() { return context; },
      async start() {
        context = await launchProfile(profile.dir);
        return context;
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
