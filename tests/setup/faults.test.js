'use strict';
// Faults the install and the uninstall must come through without a broken install: a disk full to the
// byte, a disk that runs out during the writes after the free-space check has passed, read-only files
// and a running launcher. Wine runs as a user without root rights here, since a Wine process running as
// root ignores read-only attributes. The disk tests mount a small disk of their own (a tmpfs) on the
// install folder's parent, "Quenmoor"; disposing of the test's prefix unmounts it, whatever happened.
// Setting this up needs root, as CI has.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { startXvfb, waitFor, WIN_BUILD_DIR } = require('../lib/wine.js');
const {
  ACTION, CANCEL, APP_DIR, APP_FILES, INSTALLED, INSTALLED_TREE, LAUNCHER_EXE, PAGE_FILES, RECORDER_EXE, SETUP_EXE,
  UNINSTALL_KEY, cleanupCommand, cleanupFor, drive, foldersOf, installFolder, listTree, lnkCommands, prefixWithSetup, removedText, snapshot,
} = require('./lib/setup-wine.js');

// Any user id without rights of its own; it needs no account.
const USER_ID = 42424;
const SKIP = process.getuid() === 0 ? false : 'needs root: mounts small disks and runs Wine as another user';
const PROBE = path.join(WIN_BUILD_DIR, 'tests', 'launcher', 'tools', 'message_box_probe.exe');

const DISK_BYTES = 4 * 1024 * 1024;
const CLUSTER = 4096;
const onDisk = (bytes) => Math.ceil(bytes / CLUSTER) * CLUSTER;
// What the new files of an install take: the payload and the uninstaller copy, all staged at once.
const NEEDED = [...PAGE_FILES.map((f) => path.join(APP_DIR, f)), LAUNCHER_EXE, SETUP_EXE]
  .reduce((sum, file) => sum + onDisk(fs.statSync(file).size), 0);
const NO_SPACE = 'There is not enough free space on the install folder\'s drive, so Nestwork cannot install: '
  + `it needs ${Math.ceil(NEEDED / 1024)} KB.`;

let xvfb;
test.before(async () => { if (!SKIP) xvfb = await startXvfb(); });
test.after(() => xvfb && xvfb.stop());

// A prefix of the user without root rights with the setup program downloaded, a Temp folder in its local
// app data folder (as Windows has) and, unless `disk` is false, a small disk on the install folder's
// parent. (The uninstaller moves itself to Temp, which lies on the other disk then.)
async function userPrefix(t, { disk = true, inodes = null } = {}) {
  const [prefix, program] = await prefixWithSetup(xvfb, 'Nestwork-Setup.exe', { uid: USER_ID });
  t.after(() => prefix.dispose());
  const temp = prefix.unixPath(`${prefix.localAppData}\\Temp`);
  fs.mkdirSync(temp);
  fs.chownSync(temp, USER_ID, USER_ID);
  const folder = installFolder(prefix);
  const mounted = disk ? prefix.mountDisk(`${prefix.localAppData}\\Quenmoor`, { bytes: DISK_BYTES, inodes }) : null;
  return { prefix, program, folder, dir: prefix.unixPath(folder), disk: mounted };
}

// A stand-in browser where the launcher looks first; returns the file in which it records its start.
function placeBrowser(prefix) {
  const browser = prefix.unixPath(`${prefix.programFilesX86}\\Microsoft\\Edge\\Application\\msedge.exe`);
  fs.mkdirSync(path.dirname(browser), { recursive: true });
  fs.copyFileSync(RECORDER_EXE, browser);
  // It notes its start beside itself, as the user.
  fs.chownSync(path.dirname(browser), USER_ID, USER_ID);
  return `${browser}.start`;
}

const freeBytes = (disk) => {
  const { bavail, bsize } = fs.statfsSync(disk);
  return bavail * bsize;
};

// Fills the disk with one file until exactly `leaveBytes` are free.
function fillDisk(disk, leaveBytes) {
  fs.writeFileSync(path.join(disk, 'filler'), Buffer.alloc(freeBytes(disk) - leaveBytes));
  assert.equal(freeBytes(disk), leaveBytes);
}

// From now on the disk takes only `more` new files or folders.
function allowNewEntries(prefix, disk, more) {
  const { files, ffree } = fs.statfsSync(disk);
  prefix.limitDiskEntries(disk, files - ffree + more);
}

// Page files of an earlier version (other contents, other sizes), owned by the user as installed ones are.
function writeEarlierVersion(dir) {
  for (const file of APP_FILES) {
    const target = path.join(dir, file);
    fs.writeFileSync(target, `earlier version of ${file}\n`.repeat(40));
    fs.chownSync(target, USER_ID, USER_ID);
  }
}

// Install, the driver's `extra` commands, Close.
function install(prefix, program, extra = []) {
  return drive(prefix, ['start', program, 'click', String(ACTION), ...extra, 'press', String(CANCEL)]);
}

// With `profile`, a profile folder beside the files of the install, and the `leftovers` named.
function assertNewVersion(dir, { profile = false, leftovers = [] } = {}) {
  const tree = listTree(dir).filter((f) => !(profile && f.startsWith('profile/')) && !leftovers.includes(f));
  assert.deepEqual(tree, INSTALLED_TREE, 'the files of an install and nothing staged or set aside');
  for (const file of PAGE_FILES) {
    assert.ok(fs.readFileSync(path.join(dir, 'app', file)).equals(fs.readFileSync(path.join(APP_DIR, file))), file);
  }
  assert.ok(fs.readFileSync(path.join(dir, 'Nestwork.exe')).equals(fs.readFileSync(LAUNCHER_EXE)));
  assert.ok(fs.readFileSync(path.join(dir, 'Uninstall.exe')).equals(fs.readFileSync(SETUP_EXE)));
}

test('a first install onto a disk one cluster short is refused with nothing written; exactly enough room installs', { skip: SKIP }, async (t) => {
  const { prefix, program, dir, disk } = await userPrefix(t);
  fillDisk(disk, NEEDED - CLUSTER);
  const refused = await install(prefix, program, [...lnkCommands(prefix), 'values', UNINSTALL_KEY]);
  assert.deepEqual(refused.statuses, [NO_SPACE]);
  assert.deepEqual(listTree(disk), ['filler']);
  assert.deepEqual(refused.of('lnk').map((l) => l.missing), [true, true]);
  assert.equal(refused.of('values')[0].missing, true);

  fs.rmSync(path.join(disk, 'filler'));
  fillDisk(disk, NEEDED);
  const installed = await install(prefix, program);
  assert.deepEqual(installed.statuses, [INSTALLED]);
  assertNewVersion(dir);
  assert.equal(freeBytes(disk), 0, 'the disk is full to the byte');
});

test('an upgrade onto a disk one cluster short of the new files is refused, and the earlier version stays byte for byte', { skip: SKIP }, async (t) => {
  const { prefix, program, dir, disk } = await userPrefix(t);
  assert.deepEqual((await install(prefix, program)).statuses, [INSTALLED]);
  writeEarlierVersion(dir);
  const earlier = snapshot(dir);
  fillDisk(disk, NEEDED - CLUSTER);
  const refused = await install(prefix, program, [...lnkCommands(prefix), 'values', UNINSTALL_KEY]);
  assert.deepEqual(refused.statuses, [NO_SPACE]);
  assert.deepEqual(snapshot(dir), earlier);
  assert.deepEqual(refused.of('lnk').map((l) => l.missing), [false, false], 'the earlier shortcuts stay');
  assert.equal(refused.of('values')[0].values.length, 9, 'the earlier uninstall entry stays');
});

test('a disk that runs out during the writes, after the free-space check: a first install leaves it empty, an upgrade leaves the earlier version byte for byte', { skip: SKIP }, async (t) => {
  // The disk's root, the install folder, the folders that the first three page files go in (each made
  // just before its first file is staged) and two staged files fit; the third staged file does not.
  const folders = 1 + foldersOf(APP_FILES.slice(0, 3)).length;
  const { prefix, program, dir, disk } = await userPrefix(t, { inodes: 1 + folders + 2 });
  const third = `cannot create ${APP_FILES[2]}`;
  const first = await install(prefix, program, [...lnkCommands(prefix), 'values', UNINSTALL_KEY]);
  assert.deepEqual(first.statuses, [third]);
  assert.deepEqual(listTree(disk), [], 'no file and no folder of the install is left');
  assert.deepEqual(first.of('lnk').map((l) => l.missing), [true, true]);
  assert.equal(first.of('values')[0].missing, true);

  allowNewEntries(prefix, disk, 100);
  assert.deepEqual((await install(prefix, program)).statuses, [INSTALLED]);
  writeEarlierVersion(dir);
  const earlier = snapshot(dir);
  allowNewEntries(prefix, disk, 2);
  const upgrade = await install(prefix, program);
  assert.deepEqual(upgrade.statuses, [third]);
  assert.deepEqual(snapshot(dir), earlier);
});

test('read-only files are replaced by an install and removed by an uninstall', { skip: SKIP }, async (t) => {
  const { prefix, program, folder, dir } = await userPrefix(t, { disk: false });
  assert.deepEqual((await install(prefix, program)).statuses, [INSTALLED]);
  const readOnly = [APP_FILES[0], APP_FILES[APP_FILES.length - 1], 'Nestwork.exe', 'Uninstall.exe'];
  const makeReadOnly = () => readOnly.forEach((file) => fs.chmodSync(path.join(dir, file), 0o444));
  writeEarlierVersion(dir);
  makeReadOnly();

  const reinstall = await install(prefix, program, ['pending']);
  assert.deepEqual(reinstall.statuses, [INSTALLED]);
  assertNewVersion(dir);
  assert.deepEqual(reinstall.of('pending')[0].operations, [], 'nothing is left for the next start of Windows');

  makeReadOnly();
  const uninstall = await drive(prefix, [
    'start', `${folder}\\Uninstall.exe`, 'click', String(ACTION), 'pending', 'press', String(ACTION),
  ]);
  assert.deepEqual(uninstall.statuses, [removedText(folder)]);
  assert.equal(fs.existsSync(dir), false, 'the install folder has gone');
  assert.deepEqual(uninstall.of('pending')[0].operations, [], 'nothing relies on the next start of Windows');
  const temp = `${prefix.localAppData}\\Temp\\Nestwork-uninstall.exe`;
  assert.equal(await cleanupCommand(prefix), cleanupFor([temp]), 'only the moved uninstaller is left, for the next sign-in');
  const ran = await drive(prefix, ['runonce']);
  assert.deepEqual(ran.of('ran').map((r) => r.text), ['0']);
  assert.equal(fs.existsSync(prefix.unixPath(temp)), false);
});

// What the install folder holds besides the files of an install.
const extraFiles = (dir) => listTree(dir).filter((f) => !INSTALLED_TREE.includes(f));

test('a running launcher set aside by a reinstall stays as a leftover, which the next launcher start or install deletes', { skip: SKIP }, async (t) => {
  const { prefix, program, folder, dir } = await userPrefix(t, { disk: false });
  const browserRecord = placeBrowser(prefix);
  assert.deepEqual((await install(prefix, program)).statuses, [INSTALLED]);
  const profile = path.join(dir, 'profile');
  fs.mkdirSync(path.join(profile, 'Default'), { recursive: true });
  fs.writeFileSync(path.join(profile, 'Default', 'Preferences'), '{"plans":"kept"}');
  const page = path.join(dir, 'app', 'index.html');
  // Without its page the launcher shows a message box and runs until it is closed.
  const keptPage = fs.readFileSync(page);
  const holdLauncher = async () => {
    fs.rmSync(page);
    const launcher = prefix.start(`${folder}\\Nestwork.exe`, [], { cwd: dir });
    assert.equal((await prefix.run(PROBE, ['find', 'Nestwork'])).code, 0, 'the launcher shows its message box');
    return launcher;
  };
  const endLauncher = async (launcher) => {
    assert.equal((await prefix.run(PROBE, ['close', 'Nestwork'])).code, 0);
    assert.equal((await launcher.exited).code, 1);
  };

  let launcher = await holdLauncher();
  const running = fs.statSync(path.join(dir, 'Nestwork.exe')).ino;
  const reinstall = await install(prefix, program, ['pending']);
  assert.deepEqual(reinstall.statuses, [INSTALLED]);
  const [leftover, ...more] = extraFiles(dir).filter((f) => !f.startsWith('profile/'));
  assert.deepEqual(more, [], 'one file set aside');
  assert.match(leftover, /^old[0-9A-F]{1,4}\.tmp$/i);
  assert.equal(fs.statSync(path.join(dir, leftover)).ino, running, 'the running launcher is the one set aside');
  assert.deepEqual(reinstall.of('pending')[0].operations, [], 'nothing relies on the next start of Windows');
  assertNewVersion(dir, { profile: true, leftovers: [leftover] });
  await endLauncher(launcher);
  const before = snapshot(dir);

  // The next launcher start deletes it, and nothing else.
  const started = await prefix.run(`${folder}\\Nestwork.exe`, [], { cwd: dir });
  assert.equal(started.code, 0);
  await waitFor(() => fs.existsSync(browserRecord), { what: 'the launcher to start the browser' });
  const { [leftover]: gone, ...rest } = before;
  assert.ok(gone);
  assert.deepEqual(snapshot(dir), rest);

  // So does the next install, for one that was left while the launcher was running.
  launcher = await holdLauncher();
  assert.deepEqual((await install(prefix, program)).statuses, [INSTALLED]);
  await endLauncher(launcher);
  assert.equal(extraFiles(dir).filter((f) => !f.startsWith('profile/')).length, 1);
  assert.deepEqual((await install(prefix, program)).statuses, [INSTALLED]);
  assertNewVersion(dir, { profile: true });
  assert.ok(fs.readFileSync(page).equals(keptPage));
  assert.equal(fs.readFileSync(path.join(profile, 'Default', 'Preferences'), 'utf8'), '{"plans":"kept"}');
});

// The earlier install a failed one must leave as it was: its files, shortcuts and uninstall entry.
async function earlierInstallState(prefix, dir) {
  const links = [prefix.programs, prefix.desktop].map((folder) => prefix.unixPath(`${folder}\\Nestwork.lnk`));
  return {
    files: snapshot(dir),
    links: links.map((link) => (fs.existsSync(link) ? fs.readFileSync(link).toString('base64') : null)),
    entry: await prefix.regQuery(`HKCU\\${UNINSTALL_KEY}`),
  };
}

test('a desktop folder that refuses writes fails a reinstall with its step\'s text, and the earlier install stays as it was', { skip: SKIP }, async (t) => {
  const { prefix, program, dir } = await userPrefix(t, { disk: false });
  assert.deepEqual((await install(prefix, program)).statuses, [INSTALLED]);
  writeEarlierVersion(dir);
  await prefix.regAdd(`HKCU\\${UNINSTALL_KEY}`, 'DisplayVersion', '0.0.1');
  const desktop = prefix.unixPath(prefix.desktop);
  fs.rmSync(path.join(desktop, 'Nestwork.lnk'));
  fs.chmodSync(desktop, 0o555);
  const earlier = await earlierInstallState(prefix, dir);

  const refused = await install(prefix, program);
  assert.deepEqual(refused.statuses, ['Could not create the desktop shortcut.']);
  assert.deepEqual(await earlierInstallState(prefix, dir), earlier,
    'the files, the Start-menu shortcut written before the failure, and the entry as they were');

  fs.chmodSync(desktop, 0o755);
  assert.deepEqual((await install(prefix, program)).statuses, [INSTALLED]);
  assertNewVersion(dir);
});

test('an uninstall entry that cannot be written fails a first install, and nothing of it is left', { skip: SKIP }, async (t) => {
  const { prefix, program, dir } = await userPrefix(t, { disk: false });
  const parent = UNINSTALL_KEY.slice(0, UNINSTALL_KEY.lastIndexOf('\\'));
  const users = snapshot(prefix.unixPath('C:\\users'));
  // Below a volatile key Windows refuses to make one that lasts, as the uninstall entry is.
  const refused = await drive(prefix, [
    'volatile', parent, 'start', program, 'click', String(ACTION), ...lnkCommands(prefix), 'values', UNINSTALL_KEY,
    'press', String(CANCEL),
  ]);
  assert.deepEqual(refused.statuses, ['Could not register the uninstaller.']);
  assert.deepEqual(refused.of('lnk').map((l) => l.missing), [true, true], 'the shortcuts written before are gone');
  assert.equal(refused.of('values')[0].missing, true);
  assert.equal(fs.existsSync(dir), false, 'no install folder');
  assert.deepEqual(snapshot(prefix.unixPath('C:\\users')), users, 'the profile as it was');

  await prefix.regDeleteKey(`HKCU\\${parent}`);
  assert.deepEqual((await install(prefix, program)).statuses, [INSTALLED]);
  assertNewVersion(dir);
});
