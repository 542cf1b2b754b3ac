'use strict';
// The setup program's switches under Wine, run as a user without root rights as the fault tests are:
// /S installs and Uninstall.exe /S removes without a window, with the window's texts on the output and
// the outcome in the exit code (0 done, 1 failed, 2 refused); /? shows the switches; a second setup
// program of the same account is refused while one runs. Needs root, as CI has.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { startXvfb, WIN_BUILD_DIR } = require('../lib/wine.js');
const {
  CANCEL, INSTALLED, INSTALLED_TREE, SETUP_EXE, UNINSTALL_KEY, drive, installFolder, listTree, lnkCommands,
  payloadStream, prefixWithSetup, removedText, snapshot,
} = require('./lib/setup-wine.js');

const USER_ID = 42424;
const SKIP = process.getuid() === 0 ? false : 'needs root: runs Wine as another user';
const PROBE = path.join(WIN_BUILD_DIR, 'tests', 'launcher', 'tools', 'message_box_probe.exe');
const PROGRESS = ['Copying files…', 'Creating shortcuts…', 'Registering the uninstaller…'];
const ALREADY_RUNNING = 'Nestwork Setup is already running for this account. Finish or close it, then try again.';

let xvfb;
test.before(async () => { if (!SKIP) xvfb = await startXvfb(); });
test.after(() => xvfb && xvfb.stop());

async function userPrefix(t) {
  const [prefix, program] = await prefixWithSetup(xvfb, 'Nestwork-Setup.exe', { uid: USER_ID });
  t.after(() => prefix.dispose());
  const temp = prefix.unixPath(`${prefix.localAppData}\\Temp`);
  fs.mkdirSync(temp);
  fs.chownSync(temp, USER_ID, USER_ID);
  const folder = installFolder(prefix);
  return { prefix, program, folder, dir: prefix.unixPath(folder) };
}

const lines = (run) => run.stdout.split('\n').filter(Boolean);

test('/S installs without a window and Uninstall.exe /S removes it, each text on the output and 0 as the exit code', { skip: SKIP }, async (t) => {
  const { prefix, program, folder, dir } = await userPrefix(t);
  // A window would wait for a click that never comes: the run would not end.
  const installed = await prefix.run(program, ['/s']);
  assert.deepEqual([installed.code, lines(installed)], [0, [...PROGRESS, INSTALLED]]);
  assert.deepEqual(listTree(dir), INSTALLED_TREE);
  const seen = await drive(prefix, [...lnkCommands(prefix), 'values', UNINSTALL_KEY]);
  assert.deepEqual(seen.of('lnk').map((l) => l.missing), [false, false]);
  const quiet = seen.of('values')[0].values.find((v) => v.name === 'QuietUninstallString');
  assert.equal(quiet.data, `"${folder}\\Uninstall.exe" /S`);

  const removed = await prefix.run(quiet.data.slice(1, quiet.data.indexOf('"', 1)), ['/S']);
  assert.deepEqual([removed.code, lines(removed)], [0, ['Removing Nestwork…', removedText(folder)]]);
  assert.equal(fs.existsSync(dir), false);
  const gone = await drive(prefix, [...lnkCommands(prefix), 'values', UNINSTALL_KEY]);
  assert.deepEqual(gone.of('lnk').map((l) => l.missing), [true, true]);
  assert.equal(gone.of('values')[0].missing, true);
});

test('a silent install that fails says why on the output, ends with exit code 1 and leaves nothing', { skip: SKIP }, async (t) => {
  const { prefix, program } = await userPrefix(t);
  const users = snapshot(prefix.unixPath('C:\\users'));
  const cases = [
    {
      name: 'a damaged payload',
      prepare: () => {
        const setup = fs.readFileSync(SETUP_EXE);
        const at = setup.indexOf(fs.readFileSync(payloadStream())) + 1000;
        for (let i = 0; i < 16; i++) setup[at + i] ^= 0x5a;
        fs.writeFileSync(prefix.unixPath(program), setup);
      },
      output: ['The setup program is damaged. Download it again.'],
    },
    {
      name: 'a desktop folder that refuses writes',
      prepare: () => {
        fs.copyFileSync(SETUP_EXE, prefix.unixPath(program));
        fs.chmodSync(prefix.unixPath(prefix.desktop), 0o555);
      },
      output: [...PROGRESS.slice(0, 2), 'Could not create the desktop shortcut.'],
    },
  ];
  for (const c of cases) {
    c.prepare();
    const run = await prefix.run(program, ['/S']);
    assert.deepEqual([run.code, lines(run)], [1, c.output], c.name);
    fs.chmodSync(prefix.unixPath(prefix.desktop), 0o755);
    assert.deepEqual(snapshot(prefix.unixPath('C:\\users')), users, `${c.name}: nothing left`);
  }
});

test('while a setup program runs, a second one of the account is refused with exit code 2, silent or not', { skip: SKIP }, async (t) => {
  const { prefix, program, dir } = await userPrefix(t);
  let silent;
  let windowed;
  let box;
  await drive(prefix, ['start', program, 'sync', 'press', String(CANCEL)], {
    onSync: async () => {
      silent = await prefix.run(program, ['/S']);
      const second = prefix.start(program, []);
      box = await prefix.run(PROBE, ['find', 'Nestwork']);
      await prefix.run(PROBE, ['close', 'Nestwork']);
      windowed = await second.exited;
    },
  });
  assert.deepEqual([silent.code, lines(silent)], [2, [ALREADY_RUNNING]]);
  assert.equal(JSON.parse(box.stdout).text, ALREADY_RUNNING);
  assert.equal(windowed.code, 2);
  assert.equal(fs.existsSync(dir), false, 'the refused runs wrote nothing');
  // Once the first has ended, the next one runs.
  assert.equal((await prefix.run(program, ['/S'])).code, 0);
});

test('/? shows the switches and the exit codes under the program\'s own name; an unknown switch is refused', { skip: SKIP }, async (t) => {
  const { prefix, program, folder, dir } = await userPrefix(t);
  const shown = async (file, args) => {
    const run = prefix.start(file, args);
    const box = await prefix.run(PROBE, ['find', 'Nestwork']);
    await prefix.run(PROBE, ['close', 'Nestwork']);
    return { code: (await run.exited).code, text: JSON.parse(box.stdout).text };
  };
  const help = await shown(program, ['/?']);
  assert.equal(help.code, 0);
  assert.match(help.text, /^Nestwork-Setup\.exe \[\/S\]\r?\n\r?\n\/S\tinstalls Nestwork without a window\r?\n\/\?\tshows this help/);
  assert.match(help.text, /Exit codes: 0 done, 1 failed, 2 refused/);
  assert.equal(fs.existsSync(dir), false);
  const unknown = await shown(program, ['/quiet']);
  assert.equal(unknown.code, 2);
  assert.equal(unknown.text, help.text);

  assert.equal((await prefix.run(program, ['/S'])).code, 0);
  const uninstallHelp = await shown(`${folder}\\Uninstall.exe`, ['/?']);
  assert.match(uninstallHelp.text, /^Uninstall\.exe \[\/S\]\r?\n\r?\n\/S\tremoves Nestwork without a window/);
  assert.deepEqual(listTree(dir), INSTALLED_TREE, '/? removes nothing');
});
