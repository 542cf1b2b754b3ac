'use strict';
// The uninstall sequence of the real Nestwork-Setup.exe, run as Uninstall.exe under Wine: what goes,
// what stays (the profile folder with the saved plans), and where the running uninstaller ends up.
//
// A fresh Wine prefix has no LocalAppData\Temp folder (Windows has one); tests that model Windows
// create it. Wine carries out delayed deletes when its next session starts, so the moved uninstaller
// is looked at before another Wine process starts on the prefix.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { startXvfb } = require('../lib/wine.js');
const {
  ACTION, CANCEL, COLOURS, INSTALLED, INSTALLED_TREE, LAUNCHER_EXE, SETUP_EXE, SHELL_FOLDERS_KEY, UNINSTALL_KEY,
  buttons, cleanupCommand, cleanupFor, drive, hideKnownFolder, installFolder, listTree, lnkCommands, prefixWithSetup, removedText, snapshotTree,
  statusTextColour,
} = require('./lib/setup-wine.js');

let xvfb;
test.before(async () => { xvfb = await startXvfb(); });
test.after(() => xvfb && xvfb.stop());

async function install(prefix, program) {
  const run = await drive(prefix, ['start', program, 'click', String(ACTION), 'press', String(CANCEL)]);
  assert.deepEqual(run.of('status').map((s) => s.text), [INSTALLED]);
}

function tempUninstaller(prefix) {
  return `${prefix.localAppData}\\Temp\\Nestwork-uninstall.exe`;
}

// A prefix with a complete installation and, as on Windows, a Temp folder in the local app data folder.
async function installedPrefix(t) {
  const [prefix, setup] = await prefixWithSetup(xvfb);
  t.after(() => prefix.dispose());
  await install(prefix, setup);
  fs.mkdirSync(path.dirname(prefix.unixPath(tempUninstaller(prefix))), { recursive: true });
  const folder = installFolder(prefix);
  return { prefix, setup, folder, dir: prefix.unixPath(folder) };
}

// A browser profile with a few files of saved plans; returns its contents by relative path.
function writeProfile(dir) {
  const files = {
    'Local State': '{"profile":{"info_cache":{}}}',
    'Default/Local Storage/leveldb/000003.log': Buffer.from([0, 1, 2, 0xff, 13, 10, 0x6e, 0x65, 0x73, 0x74]),
    'Default/Preferences': '{"plans":"kept"}\r\n',
  };
  for (const [rel, content] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(dir, rel)), { recursive: true });
    fs.writeFileSync(path.join(dir, rel), content);
  }
  return readTreeBytes(dir);
}

function readTreeBytes(dir) {
  const out = {};
  for (const rel of listTree(dir)) {
    if (!rel.endsWith('/')) out[rel] = fs.readFileSync(path.join(dir, rel)).toString('base64');
  }
  return out;
}

test('the installed uninstaller removes all but the profile folder, and a reinstall finds it again', async (t) => {
  const { prefix, setup, folder, dir } = await installedPrefix(t);
  const profile = writeProfile(path.join(dir, 'profile'));
  // What an earlier uninstall left behind is replaced.
  const temp = prefix.unixPath(tempUninstaller(prefix));
  fs.writeFileSync(temp, 'left over from an earlier uninstall');

  let colour;
  const run = await drive(prefix, [
    'start', `${folder}\\Uninstall.exe`, 'window', 'click', String(ACTION), 'window', 'pending', ...lnkCommands(prefix),
    'values', UNINSTALL_KEY, 'sync', 'escape',
  ], {
    onSync: async (events) => {
      colour = await statusTextColour(xvfb.display, events.filter((e) => e.kind === 'window')[1], COLOURS.normal);
    },
  });
  const [before, after] = run.of('window');
  assert.equal(before.title, 'Remove Nestwork');
  assert.deepEqual(run.of('status').map((s) => s.text), [removedText(folder)]);
  assert.deepEqual(colour, COLOURS.normal);
  assert.deepEqual(buttons(after), [['Close', true], ['Close', false]], 'only the action button is left enabled');
  assert.deepEqual(run.of('exit'), [{ kind: 'exit', code: 0 }], 'Escape still closes the window');
  assert.deepEqual(run.of('lnk').map((l) => l.missing), [true, true]);
  assert.equal(run.of('values')[0].missing, true);
  assert.deepEqual(listTree(dir), listTree(dir).filter((rel) => rel.startsWith('profile/')), 'only the profile is left');
  assert.deepEqual(readTreeBytes(path.join(dir, 'profile')), profile);
  assert.ok(fs.readFileSync(temp).equals(fs.readFileSync(SETUP_EXE)), 'the uninstaller moved to the temporary path');
  assert.deepEqual(run.of('pending')[0].operations, [], 'nothing relies on the next start of Windows');
  // The profile keeps the install folder: the cleanup command's rmdir leaves it.
  assert.equal(await cleanupCommand(prefix), cleanupFor([tempUninstaller(prefix)], [folder]));

  const reinstall = await drive(prefix, ['start', setup, 'click', String(ACTION), 'press', String(CANCEL)]);
  assert.deepEqual(reinstall.of('status').map((s) => s.text), [INSTALLED]);
  assert.deepEqual(listTree(dir), [...INSTALLED_TREE, ...listTree(dir).filter((rel) => rel.startsWith('profile/'))].sort());
  assert.deepEqual(readTreeBytes(path.join(dir, 'profile')), profile);
  assert.equal(await cleanupCommand(prefix), null, 'the reinstall has done the cleanup: its command would name its files');
  assert.equal(fs.existsSync(temp), false);
});

test('without a profile folder the install folder itself goes, while Quenmoor stays', async (t) => {
  const { prefix, folder } = await installedPrefix(t);
  const run = await drive(prefix, ['start', `${folder}\\Uninstall.exe`, 'click', String(ACTION), 'press', String(ACTION)]);
  assert.deepEqual(run.of('status').map((s) => s.text), [removedText(folder)]);
  assert.deepEqual(run.of('exit'), [{ kind: 'exit', code: 0 }], 'the action button, now "Close", closes the window');
  assert.equal(fs.existsSync(prefix.unixPath(folder)), false);
  assert.deepEqual(listTree(prefix.unixPath(`${prefix.localAppData}\\Quenmoor`)), []);
  assert.ok(fs.readFileSync(prefix.unixPath(tempUninstaller(prefix))).equals(fs.readFileSync(SETUP_EXE)));
});

test('a folder link inside app is not followed: the folder it points to keeps its files', async (t) => {
  const { prefix, folder, dir } = await installedPrefix(t);
  // Wine shows a Unix symbolic link as a folder with the reparse-point attribute, as Windows shows a junction.
  const outside = prefix.unixPath(`${prefix.userProfile}\\Documents\\Projects`);
  fs.mkdirSync(path.join(outside, 'site'), { recursive: true });
  fs.writeFileSync(path.join(outside, 'site', 'plan.txt'), 'kept');
  fs.symlinkSync(outside, path.join(dir, 'app', 'page', 'projects'));
  const run = await drive(prefix, ['start', `${folder}\\Uninstall.exe`, 'click', String(ACTION), 'press', String(ACTION)]);
  assert.deepEqual(run.of('status').map((s) => s.text), [removedText(folder)]);
  assert.deepEqual(listTree(outside), ['site/', 'site/plan.txt']);
  assert.equal(fs.readFileSync(path.join(outside, 'site', 'plan.txt'), 'utf8'), 'kept');
  // Wine's RemoveDirectoryW follows a Unix link to its folder, which is not empty, so here the link and
  // the folders that hold it stay; Windows removes a junction itself. Everything else has gone.
  assert.deepEqual(listTree(dir), ['app/', 'app/page/', 'app/page/projects']);
});

test('with nothing installed and no Temp folder, the uninstaller names itself in place for the cleanup at the next sign-in', async (t) => {
  // Wine's fresh prefix lacks LocalAppData\Temp: the move fails.
  const [prefix, uninstaller] = await prefixWithSetup(xvfb, 'Uninstall.exe');
  t.after(() => prefix.dispose());
  const users = prefix.unixPath('C:\\users');
  const before = snapshotTree(users);
  const run = await drive(prefix, ['start', uninstaller, 'click', String(ACTION), 'pending', 'press', String(ACTION)]);
  assert.deepEqual(run.of('status').map((s) => s.text), [removedText(installFolder(prefix))]);
  assert.deepEqual(run.of('pending')[0].operations, []);
  assert.equal(await cleanupCommand(prefix), cleanupFor([uninstaller]));
  assert.ok(fs.existsSync(prefix.unixPath(uninstaller)), 'the uninstaller stays where it is until then');
  assert.deepEqual(snapshotTree(users), before, 'nothing else changes');
});

test('with the launcher held open, Nestwork.exe stays for the cleanup at the next sign-in, which removes it and the install folder', async (t) => {
  const { prefix, folder, dir } = await installedPrefix(t);
  // A running program's file cannot be deleted; a handle that shares nothing holds it the same way.
  const run = await drive(prefix, [
    'hold', `${folder}\\Nestwork.exe`, 'start', `${folder}\\Uninstall.exe`, 'click', String(ACTION), 'release',
    'pending', ...lnkCommands(prefix), 'values', UNINSTALL_KEY, 'press', String(ACTION),
  ]);
  assert.deepEqual(run.of('status').map((s) => s.text), [removedText(folder)]);
  assert.deepEqual(listTree(dir), ['Nestwork.exe'], 'only the launcher is left, and so the install folder');
  assert.deepEqual(run.of('pending')[0].operations, []);
  // So that the removal text holds, both go at the next sign-in, with the moved uninstaller.
  assert.equal(await cleanupCommand(prefix),
    cleanupFor([`${folder}\\Nestwork.exe`, tempUninstaller(prefix)], [folder]));
  assert.ok(fs.readFileSync(path.join(dir, 'Nestwork.exe')).equals(fs.readFileSync(LAUNCHER_EXE)));
  assert.deepEqual(run.of('lnk').map((l) => l.missing), [true, true]);
  assert.equal(run.of('values')[0].missing, true);

  const users = snapshotTree(prefix.unixPath('C:\\users'));
  const ran = await drive(prefix, ['runonce']);
  assert.deepEqual(ran.of('ran').map((r) => r.text), ['0']);
  assert.equal(fs.existsSync(dir), false);
  assert.equal(fs.existsSync(prefix.unixPath(tempUninstaller(prefix))), false);
  assert.equal(await cleanupCommand(prefix), null, 'run once');
  const named = [dir, path.join(dir, 'Nestwork.exe'), prefix.unixPath(tempUninstaller(prefix))]
    .map((p) => path.relative(prefix.unixPath('C:\\users'), p));
  const rest = { ...users };
  for (const p of named) delete rest[p];
  assert.deepEqual(snapshotTree(prefix.unixPath('C:\\users')), rest, 'nothing else is touched');
});

test('without a local app data folder at start-up the uninstaller refuses and removes nothing, even when Windows reports it at the click', async (t) => {
  const { prefix, folder } = await installedPrefix(t);
  const hide = () => hideKnownFolder(prefix, 'Local AppData');
  const reveal = () => prefix.regAdd(SHELL_FOLDERS_KEY, 'Local AppData', '%USERPROFILE%\\AppData\\Local', 'REG_EXPAND_SZ');
  // The folder is asked for once, at start-up: missing then, it stays missing for the click.
  const cases = [
    { name: 'missing throughout', before: hide, between: async () => {} },
    { name: 'missing at start-up only', before: hide, between: reveal },
  ];
  for (const c of cases) {
    await c.before();
    const run = await drive(prefix, [
      'start', `${folder}\\Uninstall.exe`, 'sync', 'click', String(ACTION), 'window', 'pending', ...lnkCommands(prefix),
      'values', UNINSTALL_KEY, 'press', String(CANCEL),
    ], { onSync: c.between });
    const [window] = run.of('window');
    assert.deepEqual(run.of('status').map((s) => s.text),
      ['Windows did not report a local app data folder, so Nestwork cannot be removed.'], c.name);
    assert.equal(window.controls[3].text, '\\Quenmoor\\Nestwork', c.name);
    assert.deepEqual(buttons(window), [['Remove', true], ['Close', true]], c.name);
    assert.deepEqual(run.of('pending')[0].operations, [], c.name);
    assert.equal(await cleanupCommand(prefix), null, c.name);
    assert.deepEqual(run.of('lnk').map((l) => l.missing), [false, false], c.name);
    assert.equal(run.of('values')[0].values.length, 9, c.name);
    assert.deepEqual(listTree(prefix.unixPath(folder)), INSTALLED_TREE, c.name);
    assert.equal(fs.existsSync(prefix.unixPath('C:\\Quenmoor')), false, c.name);
  }
});

test('the local app data folder of start-up holds: Windows no longer reporting it at the click changes nothing', async (t) => {
  const { prefix, folder, dir } = await installedPrefix(t);
  const run = await drive(prefix, [
    'start', `${folder}\\Uninstall.exe`, 'sync', 'click', String(ACTION), ...lnkCommands(prefix),
    'values', UNINSTALL_KEY, 'press', String(ACTION),
  ], { onSync: () => hideKnownFolder(prefix, 'Local AppData') });
  assert.deepEqual(run.of('status').map((s) => s.text), [removedText(folder)]);
  assert.deepEqual(run.of('lnk').map((l) => l.missing), [true, true]);
  assert.equal(run.of('values')[0].missing, true);
  assert.equal(fs.existsSync(dir), false);
});
