'use strict';
// The install sequence of the real Nestwork-Setup.exe under Wine: files, uninstaller copy, shortcuts,
// uninstall entry, the failures that stop it, and "Open Nestwork".
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { startXvfb, waitFor } = require('../lib/wine.js');
const {
  ACTION, CANCEL, APP_DIR, COLOURS, INSTALLED, INSTALLED_TREE, LAUNCHER_EXE, PAGE_FILES, RECORDER_EXE, SETUP_EXE,
  SHELL_FOLDERS_KEY, UNINSTALL_KEY, buttons, drive, hideKnownFolder, installFolder, listTree, lnkCommands,
  prefixWithSetup, statusTextColour,
} = require('./lib/setup-wine.js');

const REG_SZ = 1;
const REG_DWORD = 4;

let xvfb;
test.before(async () => { xvfb = await startXvfb(); });
test.after(() => xvfb && xvfb.stop());

const bytes = (file) => fs.readFileSync(file);

function expectedValues(folder) {
  const text = (name, data) => ({ name, type: REG_SZ, size: (data.length + 1) * 2, data });
  return [
    text('DisplayName', 'Nestwork'),
    text('DisplayVersion', '0.1.7'),
    text('Publisher', 'Quenmoor'),
    text('InstallLocation', folder),
    text('DisplayIcon', `${folder}\\Nestwork.exe`),
    text('UninstallString', `"${folder}\\Uninstall.exe"`),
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

test('a first install writes everything, and "Open Nestwork" starts the launcher in the install folder', async (t) => {
  const [prefix, program] = await prefixWithSetup(xvfb);
  t.after(() => prefix.dispose());
  // A stand-in browser where the launcher looks first records how it was started.
  const browser = `${prefix.programFilesX86}\\Microsoft\\Edge\\Application\\msedge.exe`;
  fs.mkdirSync(path.dirname(prefix.unixPath(browser)), { recursive: true });
  fs.copyFileSync(RECORDER_EXE, prefix.unixPath(browser));

  let colour;
  let treeBeforeOpening;
  const run = await drive(prefix, [
    'start', program, 'click', String(ACTION), 'window', ...lnkCommands(prefix), 'values', UNINSTALL_KEY,
    'sync', 'press', String(ACTION),
  ], {
    onSync: async (events) => {
      colour = statusTextColour(xvfb.display, events.find((e) => e.kind === 'window'));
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
      return fs.readFileSync(`${prefix.unixPath(browser)}.start`, 'utf8');
    } catch {
      return null;
    }
  }, { timeoutMs: 60000, what: 'the launcher to start the browser' });
  assert.match(record, new RegExp(`^cwd ${installFolder(prefix).replace(/\\/g, '\\\\')}\n`));
});

test('a second install over the first repairs it and leaves the same result', async (t) => {
  const [prefix, program] = await prefixWithSetup(xvfb);
  t.after(() => prefix.dispose());
  const first = await drive(prefix, ['start', program, 'click', String(ACTION), 'press', String(CANCEL)]);
  assert.deepEqual(first.of('status').map((s) => s.text), [INSTALLED]);
  await damageInstallation(prefix);
  await prefix.regAdd(`HKCU\\${UNINSTALL_KEY}`, 'DisplayName', 'stale');

  const second = await drive(prefix, [
    'start', program, 'click', String(ACTION), ...lnkCommands(prefix), 'values', UNINSTALL_KEY, 'press', String(CANCEL),
  ]);
  assert.deepEqual(second.of('status').map((s) => s.text), [INSTALLED]);
  assertInstalled(prefix, second);
});

test('a file that cannot be replaced stops the install, and a later click repeats it', async (t) => {
  const [prefix, program] = await prefixWithSetup(xvfb);
  t.after(() => prefix.dispose());
  const first = await drive(prefix, ['start', program, 'click', String(ACTION), 'press', String(CANCEL)]);
  assert.deepEqual(first.of('status').map((s) => s.text), [INSTALLED]);
  const folder = installFolder(prefix);
  const dir = prefix.unixPath(folder);
  const cases = [
    // The launcher is the last payload entry: every page file has been rewritten by then.
    { held: 'Nestwork.exe', status: 'cannot create Nestwork.exe' },
    { held: 'Uninstall.exe', status: 'Could not write the uninstaller.' },
  ];
  for (const { held, status } of cases) {
    await damageInstallation(prefix);
    let colour;
    let pagesRewritten;
    const run = await drive(prefix, [
      'hold', `${folder}\\${held}`, 'start', program, 'click', String(ACTION), 'window', ...lnkCommands(prefix),
      'values', UNINSTALL_KEY, 'sync', 'release', 'click', String(ACTION), ...lnkCommands(prefix),
      'values', UNINSTALL_KEY, 'press', String(CANCEL),
    ], {
      onSync: async (events) => {
        colour = statusTextColour(xvfb.display, events.find((e) => e.kind === 'window'));
        pagesRewritten = PAGE_FILES.every((f) => bytes(path.join(dir, 'app', f)).equals(bytes(path.join(APP_DIR, f))));
      },
    });
    const [failed, repeated] = run.of('status').map((s) => s.text);
    assert.equal(failed, status);
    assert.deepEqual(colour, COLOURS.muted, held);
    assert.equal(pagesRewritten, true, `${held}: the page files are rewritten before the stop`);
    assert.deepEqual(buttons(run.of('window')[0]), [['Install', true], ['Cancel', true]], held);
    const links = run.of('lnk');
    const entries = run.of('values');
    assert.deepEqual(links.slice(0, 2).map((l) => l.missing), [true, true], `${held}: no shortcut after the stop`);
    assert.equal(entries[0].missing, true, `${held}: no uninstall entry after the stop`);
    assert.equal(repeated, INSTALLED, `${held}: the second click installs`);
    assertInstalled(prefix, { of: (kind) => ({ lnk: links.slice(2), values: entries.slice(1) })[kind] });
  }
});

test('a folder in the place of the first page file stops the install before any file is written', async (t) => {
  const [prefix, program] = await prefixWithSetup(xvfb);
  t.after(() => prefix.dispose());
  const dir = prefix.unixPath(installFolder(prefix));
  fs.mkdirSync(path.join(dir, 'app', 'index.html'), { recursive: true });
  let treeAfterStop;
  const run = await drive(prefix, [
    'start', program, 'click', String(ACTION), 'window', 'sync', 'click', String(ACTION), ...lnkCommands(prefix),
    'values', UNINSTALL_KEY, 'press', String(CANCEL),
  ], {
    onSync: async () => {
      treeAfterStop = listTree(dir);
      fs.rmdirSync(path.join(dir, 'app', 'index.html'));
    },
  });
  const [failed, repeated] = run.of('status').map((s) => s.text);
  assert.equal(failed, 'cannot create app/index.html');
  assert.deepEqual(treeAfterStop, ['app/', 'app/index.html/']);
  assert.deepEqual(buttons(run.of('window')[0]), [['Install', true], ['Cancel', true]]);
  assert.equal(repeated, INSTALLED);
  assertInstalled(prefix, run);
});

test('with a spaced local app data folder and no Start-menu folder reported, the install still completes', async (t) => {
  const [prefix, program] = await prefixWithSetup(xvfb);
  t.after(() => prefix.dispose());
  const localAppData = `${prefix.userProfile}\\Local App Data`;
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
