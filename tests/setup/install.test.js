'use strict';
// The install sequence of the real Nestwork-Setup.exe under Wine: files, uninstaller copy, shortcuts,
// uninstall entry, the failures that stop it, and "Open Nestwork".
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { startXvfb, waitFor } = require('../lib/wine.js');
const { VERSION } = require('../lib/version.js');
const {
  ACTION, CANCEL, APP_DIR, COLOURS, INSTALLED, INSTALLED_TREE, LAUNCHER_EXE, PAGE_FILES, RECORDER_EXE, SETUP_EXE,
  SHELL_FOLDERS_KEY, UNINSTALL_KEY, buttons, drive, foldersOf, hideKnownFolder, installFolder, listTree, lnkCommands,
  payloadStream, prefixWithSetup, removedText, snapshot, statusTextColour,
} = require('./lib/setup-wine.js');

const REG_SZ = 1;
const FIRST_FILE = `app/${PAGE_FILES[0]}`;
const REG_DWORD = 4;

let xvfb;
test.before(async () => { xvfb = await startXvfb(); });
test.after(() => xvfb && xvfb.stop());

const bytes = (file) => fs.readFileSync(file);

function expectedValues(folder) {
  const text = (name, data) => ({ name, type: REG_SZ, size: (data.length + 1) * 2, data });
  return [
    text('DisplayName', 'Nestwork'),
    text('DisplayVersion', VERSION),
    text('Publisher', 'Quenmoor'),
    text('InstallLocation', folder),
    text('DisplayIcon', `${folder}\\Nestwork.exe`),
    text('UninstallString', `"${folder}\\Uninstall.exe"`),
    text('QuietUninstallString', `"${folder}\\Uninstall.exe" /S`),
    { name: 'NoModify', type: REG_DWORD, size: 4, data: '1' },
    { name: 'NoRepair', type: REG_DWORD, size: 4, data: '1' },
  ];
}

// The files, both shortcuts and the uninstall entry of a complete installation; `run` has read the
// two shortcuts and the entry's values (in that order) after the install. `tree` is the install
// folder's listing when it was taken earlier (the launcher adds its profile folder).
function assertInstalled(prefix, run, { folder = installFolder(prefix), tree = null } = {}) {
  const dir = prefix.unixPath(folder);
  assert.deepEqual(tree || listTree(dir), INSTALLED_TREE);
  for (const file of PAGE_FILES) {
    assert.ok(bytes(path.join(dir, 'app', file)).equals(bytes(path.join(APP_DIR, file))), `app/${file} differs`);
  }
  assert.ok(bytes(path.join(dir, 'Nestwork.exe')).equals(bytes(LAUNCHER_EXE)), 'Nestwork.exe differs');
  assert.ok(bytes(path.join(dir, 'Uninstall.exe')).equals(bytes(SETUP_EXE)), 'Uninstall.exe differs');
  const launcher = `${folder}\\Nestwork.exe`;
  for (const link of run.of('lnk')) {
    assert.deepEqual(link, {
      kind: 'lnk', missing: false, target: launcher, arguments: '', workdir: folder,
      description: 'Nestwork — folder and file planner', icon: `${launcher},0`, show: '1', hotkey: '0',
    });
  }
  assert.equal(run.of('lnk').length, 2);
  const [entry] = run.of('values');
  // Wine keeps a key's values sorted by name, so the writing order cannot be seen here.
  const byName = (a, b) => (a.name < b.name ? -1 : 1);
  assert.deepEqual([...entry.values].sort(byName), expectedValues(folder).sort(byName));
}

// Leaves an installation that a new install must repair: page files garbled, shortcuts and entry gone.
async function damageInstallation(prefix) {
  const dir = prefix.unixPath(installFolder(prefix));
  for (const file of PAGE_FILES) fs.writeFileSync(path.join(dir, 'app', file), 'garbled\r\n'.repeat(5000));
  for (const folder of [prefix.programs, prefix.desktop]) fs.rmSync(prefix.unixPath(`${folder}\\Nestwork.lnk`));
  await prefix.regDeleteKey(`HKCU\\${UNINSTALL_KEY}`);
}

// A stand-in browser where the launcher looks first; returns the file in which it records its start.
function placeBrowser(prefix) {
  const browser = prefix.unixPath(`${prefix.programFilesX86}\\Microsoft\\Edge\\Application\\msedge.exe`);
  fs.mkdirSync(path.dirname(browser), { recursive: true });
  fs.copyFileSync(RECORDER_EXE, browser);
  return `${browser}.start`;
}

test('a first install writes everything, and "Open Nestwork" starts the launcher in the install folder', async (t) => {
  const [prefix, program] = await prefixWithSetup(xvfb);
  t.after(() => prefix.dispose());
  const browserRecord = placeBrowser(prefix);

  let colour;
  let treeBeforeOpening;
  const run = await drive(prefix, [
    'start', program, 'click', String(ACTION), 'window', ...lnkCommands(prefix), 'values', UNINSTALL_KEY,
    'sync', 'press', String(ACTION),
  ], {
    onSync: async (events) => {
      colour = await statusTextColour(xvfb.display, events.find((e) => e.kind === 'window'), COLOURS.normal);
      treeBeforeOpening = listTree(prefix.unixPath(installFolder(prefix)));
    },
  });
  assert.deepEqual(run.of('status').map((s) => s.text), [INSTALLED]);
  assert.deepEqual(colour, COLOURS.normal);
  assert.deepEqual(buttons(run.of('window')[0]), [['Open Nestwork', true], ['Close', true]]);
  assertInstalled(prefix, run, { tree: treeBeforeOpening });

  assert.deepEqual(run.of('exit'), [{ kind: 'exit', code: 0 }], '"Open Nestwork" closes the window');
  const record = await waitFor(() => {
    try {
      return fs.readFileSync(browserRecord, 'utf8');
    } catch {
      return null;
    }
  }, { timeoutMs: 60000, what: 'the launcher to start the browser' });
  assert.match(record, new RegExp(`^cwd ${installFolder(prefix).replace(/\\/g, '\\\\')}\n`));
});

test('"Close" after an install starts nothing; a second install over the first repairs it', async (t) => {
  const [prefix, program] = await prefixWithSetup(xvfb);
  t.after(() => prefix.dispose());
  const browserRecord = placeBrowser(prefix);
  const first = await drive(prefix, ['start', program, 'click', String(ACTION), 'press', String(CANCEL), 'processes']);
  assert.deepEqual(first.of('status').map((s) => s.text), [INSTALLED]);
  // A launcher started by the setup program would exist by the time it has ended: it would still be
  // running, or it would have started the browser, which would be running or would have left its record.
  const running = first.of('process').map((p) => p.text.toLowerCase());
  assert.deepEqual(running.filter((name) => name === 'nestwork.exe' || name === 'msedge.exe'), [], 'no launcher, no browser');
  assert.equal(fs.existsSync(browserRecord), false, 'the browser was not started');

  await damageInstallation(prefix);
  await prefix.regAdd(`HKCU\\${UNINSTALL_KEY}`, 'DisplayName', 'stale');
  const second = await drive(prefix, [
    'start', program, 'click', String(ACTION), ...lnkCommands(prefix), 'values', UNINSTALL_KEY, 'press', String(CANCEL),
  ]);
  assert.deepEqual(second.of('status').map((s) => s.text), [INSTALLED]);
  assertInstalled(prefix, second);
});

test('a file that cannot be replaced stops the install with every earlier file as it was, and a later click repeats it', async (t) => {
  const [prefix, program] = await prefixWithSetup(xvfb);
  t.after(() => prefix.dispose());
  const first = await drive(prefix, ['start', program, 'click', String(ACTION), 'press', String(CANCEL)]);
  assert.deepEqual(first.of('status').map((s) => s.text), [INSTALLED]);
  const folder = installFolder(prefix);
  const dir = prefix.unixPath(folder);
  const cases = [
    // A handle that shares nothing: the file can be neither replaced nor renamed.
    { held: 'Nestwork.exe', status: 'cannot replace Nestwork.exe' },
    { held: 'Uninstall.exe', status: 'Could not write the uninstaller.' },
  ];
  for (const { held, status } of cases) {
    await damageInstallation(prefix);
    const earlier = snapshot(dir);
    let colour;
    let left;
    const run = await drive(prefix, [
      'hold', `${folder}\\${held}`, 'start', program, 'click', String(ACTION), 'window', ...lnkCommands(prefix),
      'values', UNINSTALL_KEY, 'sync', 'release', 'click', String(ACTION), ...lnkCommands(prefix),
      'values', UNINSTALL_KEY, 'press', String(CANCEL),
    ], {
      onSync: async (events) => {
        colour = await statusTextColour(xvfb.display, events.find((e) => e.kind === 'window'), COLOURS.muted);
        left = snapshot(dir);
      },
    });
    const [failed, repeated] = run.of('status').map((s) => s.text);
    assert.equal(failed, status);
    assert.deepEqual(colour, COLOURS.muted, held);
    assert.deepEqual(left, earlier, `${held}: every earlier file is as it was, and nothing staged is left`);
    assert.deepEqual(buttons(run.of('window')[0]), [['Install', true], ['Cancel', true]], held);
    const links = run.of('lnk');
    const entries = run.of('values');
    assert.deepEqual(links.slice(0, 2).map((l) => l.missing), [true, true], `${held}: no shortcut after the stop`);
    assert.equal(entries[0].missing, true, `${held}: no uninstall entry after the stop`);
    assert.equal(repeated, INSTALLED, `${held}: the second click installs`);
    assertInstalled(prefix, { of: (kind) => ({ lnk: links.slice(2), values: entries.slice(1) })[kind] });
  }
});

test('a file or folder in the way stops the install with its text, and a later click repeats it', async (t) => {
  const [prefix, program] = await prefixWithSetup(xvfb);
  t.after(() => prefix.dispose());
  const folder = installFolder(prefix);
  const dir = prefix.unixPath(folder);
  const quenmoor = path.dirname(dir);
  const cases = [
    {
      name: 'a file where the install folder\'s parent belongs',
      status: `Could not create ${folder}.`,
      block: () => fs.writeFileSync(quenmoor, 'not a folder'),
      left: () => [fs.readFileSync(quenmoor, 'utf8')],
      expectLeft: ['not a folder'],
      unblock: () => fs.rmSync(quenmoor),
    },
    {
      // The first payload entry: nothing is written before it.
      name: 'a folder in the place of the first page file',
      status: `cannot create ${FIRST_FILE}`,
      block: () => fs.mkdirSync(path.join(dir, FIRST_FILE), { recursive: true }),
      left: () => listTree(dir),
      expectLeft: [...foldersOf([FIRST_FILE]), `${FIRST_FILE}/`],
      unblock: () => fs.rmdirSync(path.join(dir, FIRST_FILE)),
    },
  ];
  for (const c of cases) {
    fs.rmSync(quenmoor, { recursive: true, force: true });
    c.block();
    let left;
    let colour;
    const run = await drive(prefix, [
      'start', program, 'click', String(ACTION), 'window', 'sync', 'click', String(ACTION), ...lnkCommands(prefix),
      'values', UNINSTALL_KEY, 'press', String(CANCEL),
    ], {
      onSync: async (events) => {
        colour = await statusTextColour(xvfb.display, events.find((e) => e.kind === 'window'), COLOURS.muted);
        left = c.left();
        c.unblock();
      },
    });
    const [failed, repeated] = run.of('status').map((s) => s.text);
    assert.equal(failed, c.status, c.name);
    assert.deepEqual(colour, COLOURS.muted, c.name);
    assert.deepEqual(left, c.expectLeft, `${c.name}: what is on disk after the stop`);
    assert.deepEqual(buttons(run.of('window')[0]), [['Install', true], ['Cancel', true]], c.name);
    assert.equal(repeated, INSTALLED, c.name);
    assertInstalled(prefix, run);
  }
});

test('with a local app data folder of spaces and non-ASCII letters and no Start-menu folder reported, the install completes', async (t) => {
  const [prefix, program] = await prefixWithSetup(xvfb);
  t.after(() => prefix.dispose());
  const localAppData = `${prefix.userProfile}\\Local App Data Zoë 漢字`;
  fs.mkdirSync(prefix.unixPath(localAppData), { recursive: true });
  await prefix.regAdd(SHELL_FOLDERS_KEY, 'Local AppData', localAppData, 'REG_EXPAND_SZ');
  await hideKnownFolder(prefix, 'Programs');
  const folder = `${localAppData}\\Quenmoor\\Nestwork`;
  // The Start-menu folder then comes from the roaming app data folder.
  const fallback = `${prefix.roamingAppData}\\Microsoft\\Windows\\Start Menu\\Programs`;
  const run = await drive(prefix, [
    'start', program, 'window', 'click', String(ACTION), ...lnkCommands(prefix, { programs: fallback }),
    'values', UNINSTALL_KEY, 'press', String(CANCEL),
  ]);
  assert.equal(run.of('window')[0].controls[3].text, folder);
  assert.deepEqual(run.of('status').map((s) => s.text), [INSTALLED]);
  assertInstalled(prefix, run, { folder });
  const uninstallString = run.of('values')[0].values.find((v) => v.name === 'UninstallString');
  assert.equal(uninstallString.data, `"${folder}\\Uninstall.exe"`);
});

test('without a local app data folder the install refuses and writes nothing', async (t) => {
  const [prefix, program] = await prefixWithSetup(xvfb);
  t.after(() => prefix.dispose());
  await hideKnownFolder(prefix, 'Local AppData');
  const users = listTree(prefix.unixPath('C:\\users'));
  const run = await drive(prefix, [
    'start', program, 'window', 'click', String(ACTION), 'click', String(ACTION), 'window', ...lnkCommands(prefix),
    'values', UNINSTALL_KEY, 'press', String(CANCEL),
  ]);
  const refusal = 'Windows did not report a local app data folder, so Nestwork cannot install.';
  assert.deepEqual(run.of('status').map((s) => s.text), [refusal, refusal]);
  assert.equal(run.of('window')[0].controls[3].text, '\\Quenmoor\\Nestwork');
  assert.deepEqual(buttons(run.of('window')[1]), [['Install', true], ['Cancel', true]]);
  assert.deepEqual(run.of('lnk').map((l) => l.missing), [true, true]);
  assert.equal(run.of('values')[0].missing, true);
  assert.equal(fs.existsSync(prefix.unixPath('C:\\Quenmoor')), false, 'nothing at the root of the drive');
  assert.deepEqual(listTree(prefix.unixPath('C:\\users')), users);
});

test('a setup program with a damaged payload says so, writes nothing and ends with exit code 1', async (t) => {
  const [prefix, program] = await prefixWithSetup(xvfb);
  t.after(() => prefix.dispose());
  const setup = fs.readFileSync(SETUP_EXE);
  const stream = fs.readFileSync(payloadStream());
  const at = setup.indexOf(stream);
  assert.ok(at > 0, 'the deflated payload is embedded as the build made it');
  const damaged = 'The setup program is damaged. Download it again.';
  // 16 bytes flipped in the middle of the stream, and at its end, where its last block closes.
  const cases = [{ name: 'the middle', from: at + (stream.length >> 1) }, { name: 'the end', from: at + stream.length - 16 }];
  const users = snapshot(prefix.unixPath('C:\\users'));
  for (const c of cases) {
    const copy = Buffer.from(setup);
    for (let i = 0; i < 16; i++) copy[c.from + i] ^= 0x5a;
    fs.writeFileSync(prefix.unixPath(program), copy);
    const run = await drive(prefix, [
      'start', program, 'click', String(ACTION), 'click', String(ACTION), 'window', ...lnkCommands(prefix),
      'values', UNINSTALL_KEY, 'press', String(CANCEL),
    ]);
    assert.deepEqual(run.of('status').map((s) => s.text), [damaged, damaged], c.name);
    assert.deepEqual(buttons(run.of('window')[0]), [['Install', true], ['Cancel', true]], c.name);
    assert.deepEqual(run.of('lnk').map((l) => l.missing), [true, true], c.name);
    assert.equal(run.of('values')[0].missing, true, c.name);
    assert.deepEqual(snapshot(prefix.unixPath('C:\\users')), users, `${c.name}: nothing written`);
    assert.deepEqual(run.of('exit'), [{ kind: 'exit', code: 1 }], c.name);
  }
});

test('an install folder whose longest file has 259 characters installs and uninstalls; one character more is refused', async (t) => {
  const [prefix, program] = await prefixWithSetup(xvfb);
  t.after(() => prefix.dispose());
  const longestFile = Math.max(...INSTALLED_TREE.filter((f) => !f.endsWith('/')).map((f) => f.length));
  // A local app data folder whose install folder leaves exactly room for the longest file.
  const localAppData = (extra) => {
    const base = `${prefix.userProfile}\\`;
    const length = 259 - 1 - longestFile - '\\Quenmoor\\Nestwork'.length + extra;
    return base + 'L'.repeat(length - base.length);
  };
  const runWith = async (folder) => {
    fs.mkdirSync(prefix.unixPath(folder), { recursive: true });
    await prefix.regAdd(SHELL_FOLDERS_KEY, 'Local AppData', folder, 'REG_EXPAND_SZ');
    return drive(prefix, ['start', program, 'click', String(ACTION), 'press', String(CANCEL)]);
  };

  const tooLong = localAppData(1);
  const refused = await runWith(tooLong);
  assert.deepEqual(refused.of('status').map((s) => s.text),
    ['The install folder\'s path is too long, so Nestwork cannot install: its files would pass 259 characters.']);
  assert.deepEqual(listTree(prefix.unixPath(tooLong)), [], 'nothing written');

  const justFits = localAppData(0);
  const folder = `${justFits}\\Quenmoor\\Nestwork`;
  // Where the uninstaller moves itself, as on Windows.
  fs.mkdirSync(prefix.unixPath(`${justFits}\\Temp`), { recursive: true });
  const installed = await runWith(justFits);
  assert.deepEqual(installed.of('status').map((s) => s.text), [INSTALLED]);
  assert.deepEqual(listTree(prefix.unixPath(folder)), INSTALLED_TREE);
  const files = INSTALLED_TREE.filter((f) => !f.endsWith('/')).map((f) => `${folder}\\${f.replace(/\//g, '\\')}`);
  assert.equal(Math.max(...files.map((f) => f.length)), 259);

  const removed = await drive(prefix, ['start', `${folder}\\Uninstall.exe`, 'click', String(ACTION), 'press', String(ACTION)]);
  assert.deepEqual(removed.of('status').map((s) => s.text), [removedText(folder)]);
  assert.equal(fs.existsSync(prefix.unixPath(folder)), false);
});
