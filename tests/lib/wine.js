'use strict';
// Runs the real Windows programs under Wine for the tests.
//
// A template prefix is made once per Wine version under build/wine-template (under a lock, so
// that test files running in parallel do not race) and copied for every test: its large system
// binaries are hard-linked, everything else (registry, user folders, ini files) is copied.
// Each prefix gets its own scratch HOME with a Desktop folder, so Wine never touches the real home.
// A prefix can belong to a user without root rights (createPrefix({ uid })): a Wine process running
// as root ignores read-only attributes, so only such a prefix behaves as Windows does for them.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn, execFileSync } = require('node:child_process');

const REPO_ROOT = path.resolve(__dirname, '../..');
const BUILD_DIR = path.join(REPO_ROOT, 'build');
const TEMPLATE_ROOT = path.join(BUILD_DIR, 'wine-template');
const SCRATCH_ROOT = path.join(BUILD_DIR, 'wine-scratch');
const WIN_BUILD_DIR = path.join(BUILD_DIR, 'win');
const DIST_DIR = path.join(BUILD_DIR, 'dist');

const WINE = process.env.NESTWORK_WINE || '/usr/lib/wine/wine64';
const WINESERVER = process.env.NESTWORK_WINESERVER || '/usr/lib/wine/wineserver';

// Menu integration writes under $HOME; the Mono and Gecko installers can pop up a dialog.
const DLL_OVERRIDES = 'winemenubuilder.exe=d;mscoree=;mshtml=';
const READY_MARK = '.nestwork-template-ready';
// What the template holds besides Wine's defaults (see buildTemplate); a new revision makes a new template.
const TEMPLATE_REVISION = 2;
// Without a window manager, Wine's X11 driver waits about two seconds whenever a window that it
// manages goes away (measured: setup window Close to program end 2,019 ms, with this setting 11 ms;
// a whole install 2,754 ms, then 743 ms). Xvfb runs no window manager, so the template has Wine
// manage no windows.
const X11_DRIVER_KEY = 'HKCU\\Software\\Wine\\X11 Driver';
const KEPT_MARK = '.kept';
const TEMPLATE_LOCK_LIMIT_MS = 10 * 60 * 1000;
const DEFAULT_RUN_LIMIT_MS = 120 * 1000;
// How long a test prefix's Wine session outlives its last program. Far longer than any pause between
// the steps of a test, and still bounded, so that a test run that was killed leaves no Wine session
// behind for long.
const SESSION_LINGER_S = 120;

// System binaries of the template are never written while tests run; hard links save ~650 MB per copy.
const LINKED_EXTENSIONS = new Set([
  '.dll', '.exe', '.drv', '.sys', '.ocx', '.cpl', '.acm', '.tlb', '.ax', '.ds', '.nls', '.com', '.msstyles',
]);

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let cachedVersion = null;
function wineVersion() {
  if (!cachedVersion) cachedVersion = execFileSync(WINE, ['--version'], { encoding: 'utf8' }).trim();
  return cachedVersion;
}

// Polls `check` until it returns a truthy value (which is returned), at most `timeoutMs`.
async function waitFor(check, { timeoutMs = 20000, intervalMs = 100, what = 'a condition' } = {}) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() >= deadline) throw new Error(`gave up waiting for ${what} after ${timeoutMs} ms`);
    await sleep(intervalMs);
  }
}

function scratchHome(dir) {
  const home = path.join(dir, 'home');
  fs.mkdirSync(path.join(home, 'Desktop'), { recursive: true });
  return home;
}

// The environment of every Wine process: the prefix, a scratch home, no debug output, no display
// unless one is given.
function wineEnv({ prefixDir, home, display = null, extra = {} }) {
  const env = { ...process.env };
  for (const name of ['DISPLAY', 'WAYLAND_DISPLAY', 'WINEARCH', 'WINELOADER', 'WINESERVER']) delete env[name];
  Object.assign(env, {
    WINEPREFIX: prefixDir,
    HOME: home,
    XDG_CONFIG_HOME: path.join(home, '.config'),
    XDG_DATA_HOME: path.join(home, '.local', 'share'),
    XDG_CACHE_HOME: path.join(home, '.cache'),
    WINEDEBUG: '-all',
    WINEDLLOVERRIDES: DLL_OVERRIDES,
  });
  if (display) env.DISPLAY = display;
  return { ...env, ...extra };
}

// Runs a program to its end; resolves with its exit code and output (never rejects on a nonzero
// code). Output goes through files, not pipes: Wine's background processes (wineserver, services)
// inherit the program's output handles and would hold pipes open long after the program exited.
function runProcess(file, args, { env, cwd, timeoutMs = DEFAULT_RUN_LIMIT_MS } = {}) {
  const outDir = fs.mkdtempSync(path.join(os.tmpdir(), 'nestwork-run-'));
  const outPath = path.join(outDir, 'stdout');
  const errPath = path.join(outDir, 'stderr');
  const outFd = fs.openSync(outPath, 'w');
  const errFd = fs.openSync(errPath, 'w');
  const collect = () => {
    const result = { stdout: fs.readFileSync(outPath, 'utf8'), stderr: fs.readFileSync(errPath, 'utf8') };
    fs.rmSync(outDir, { recursive: true, force: true });
    return result;
  };
  return new Promise((resolve, reject) => {
    let child;
    try {
      child = spawn(file, args, { env, cwd, stdio: ['ignore', outFd, errFd] });
    } finally {
      fs.closeSync(outFd);
      fs.closeSync(errFd);
    }
    let timedOut = false;
    const timer = setTimeout(() => {
      timedOut = true;
      child.kill('SIGKILL');
    }, timeoutMs);
    child.on('error', (err) => {
      clearTimeout(timer);
      collect();
      reject(err);
    });
    child.on('exit', (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal, timedOut, ...collect() });
    });
  });
}

// ---------------------------------------------------------------------------------------------
// Template prefix

function templateDir() {
  const key = wineVersion().replace(/[^A-Za-z0-9.]+/g, '-').replace(/^-+|-+$/g, '');
  return path.join(TEMPLATE_ROOT, `${key}-r${TEMPLATE_REVISION}`);
}

function processAlive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch (err) {
    return err.code === 'EPERM';
  }
}

// mkdir is atomic: whoever creates the lock folder builds the template; the others wait.
async function withLock(lockDir, work) {
  const deadline = Date.now() + TEMPLATE_LOCK_LIMIT_MS;
  for (;;) {
    try {
      fs.mkdirSync(lockDir);
      fs.writeFileSync(path.join(lockDir, 'pid'), String(process.pid));
      break;
    } catch (err) {
      if (err.code !== 'EEXIST') throw err;
      let owner = NaN;
      try {
        owner = Number(fs.readFileSync(path.join(lockDir, 'pid'), 'utf8'));
      } catch { /* the owner has not written its pid yet */ }
      if (Number.isInteger(owner) && owner > 0 && !processAlive(owner)) {
        fs.rmSync(lockDir, { recursive: true, force: true });
        continue;
      }
      if (Date.now() >= deadline) throw new Error(`wine template lock ${lockDir} still held after waiting`);
      await sleep(250);
    }
  }
  try {
    return await work();
  } finally {
    fs.rmSync(lockDir, { recursive: true, force: true });
  }
}

// Wine links the user's Desktop, Documents, … to folders under $HOME; a template must not point
// outside itself, so those links become real, empty folders.
function detachUserFolders(prefixDir) {
  const usersDir = path.join(prefixDir, 'drive_c', 'users');
  const walk = (dir, depth) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      if (entry.isSymbolicLink()) {
        fs.unlinkSync(full);
        fs.mkdirSync(full);
      } else if (entry.isDirectory() && depth < 6) {
        walk(full, depth + 1);
      }
    }
  };
  walk(usersDir, 0);
}

// Ends the Wine session of a prefix that an interrupted run left behind, before its folder goes.
function endSession(prefixDir) {
  if (!fs.existsSync(path.join(prefixDir, 'system.reg'))) return;
  try {
    execFileSync(WINESERVER, ['-k'], {
      env: wineEnv({ prefixDir, home: os.tmpdir() }), stdio: 'ignore', timeout: 30000,
    });
  } catch { /* no session was running */ }
}

// Unmounts whatever is mounted below `dir` (a test's small disks), innermost first; lazily, so that a
// process still holding a file there does not keep the mount.
function unmountBelow(dir) {
  let mounts = [];
  try {
    mounts = fs.readFileSync('/proc/self/mounts', 'utf8').split('\n').map((line) => line.split(' ')[1]).filter(Boolean)
      // /proc/self/mounts writes spaces and other special characters as octal escapes.
      .map((point) => point.replace(/\\([0-7]{3})/g, (_, octal) => String.fromCharCode(parseInt(octal, 8))));
  } catch {
    return;
  }
  const below = mounts.filter((point) => point.startsWith(`${dir}${path.sep}`)).sort((a, b) => b.length - a.length);
  for (const point of below) execFileSync('umount', ['-l', point], { stdio: 'ignore' });
}

// Folders named "<prefix><pid>…" whose process has ended: left behind by an interrupted run.
function removeAbandoned(parent, prefix, { keepMarked = null } = {}) {
  let names = [];
  try {
    names = fs.readdirSync(parent);
  } catch {
    return;
  }
  const literal = prefix.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  const pattern = new RegExp(`^${literal}(\\d+)`);
  for (const name of names) {
    const m = pattern.exec(name);
    if (!m || Number(m[1]) === process.pid || processAlive(Number(m[1]))) continue;
    const full = path.join(parent, name);
    if (keepMarked && fs.existsSync(path.join(full, keepMarked))) continue;
    endSession(path.join(full, 'prefix'));
    unmountBelow(full);
    fs.rmSync(full, { recursive: true, force: true });
  }
}

async function buildTemplate(finalDir) {
  const work = `${finalDir}.tmp-${process.pid}`;
  removeAbandoned(path.dirname(finalDir), `${path.basename(finalDir)}.tmp-`);
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(work, { recursive: true });
  const prefixDir = path.join(work, 'prefix');
  const home = scratchHome(work);
  const env = wineEnv({ prefixDir, home });
  const boot = await runProcess(WINE, ['wineboot', '-i'], { env, timeoutMs: 5 * 60 * 1000 });
  const managed = await runProcess(WINE, ['reg', 'add', X11_DRIVER_KEY, '/v', 'Managed', '/t', 'REG_SZ', '/d', 'N', '/f'], { env });
  await runProcess(WINESERVER, ['-w'], { env, timeoutMs: 5 * 60 * 1000 });
  if (!fs.existsSync(path.join(prefixDir, 'system.reg'))) {
    throw new Error(`wineboot did not create a prefix (code ${boot.code}): ${boot.stderr}`);
  }
  if (managed.code !== 0) throw new Error(`cannot set ${X11_DRIVER_KEY}: ${managed.stdout}${managed.stderr}`);
  detachUserFolders(prefixDir);
  fs.rmSync(path.join(work, 'home'), { recursive: true, force: true });
  fs.writeFileSync(path.join(work, READY_MARK), wineVersion());
  fs.renameSync(work, finalDir);
}

// The template prefix for this Wine version, made on first use.
async function ensureTemplate() {
  const dir = templateDir();
  if (fs.existsSync(path.join(dir, READY_MARK))) return path.join(dir, 'prefix');
  fs.mkdirSync(TEMPLATE_ROOT, { recursive: true });
  await withLock(`${dir}.lock`, async () => {
    if (!fs.existsSync(path.join(dir, READY_MARK))) {
      fs.rmSync(dir, { recursive: true, force: true });
      await buildTemplate(dir);
    }
  });
  return path.join(dir, 'prefix');
}

function copyTree(from, to, linkFiles) {
  fs.mkdirSync(to, { recursive: true });
  for (const entry of fs.readdirSync(from, { withFileTypes: true })) {
    const src = path.join(from, entry.name);
    const dst = path.join(to, entry.name);
    if (entry.isSymbolicLink()) {
      fs.symlinkSync(fs.readlinkSync(src), dst);
    } else if (entry.isDirectory()) {
      copyTree(src, dst, linkFiles || (from.endsWith(`${path.sep}drive_c`) && entry.name === 'windows'));
    } else if (linkFiles && LINKED_EXTENSIONS.has(path.extname(entry.name).toLowerCase())) {
      try {
        fs.linkSync(src, dst);
      } catch {
        fs.copyFileSync(src, dst);
      }
    } else {
      fs.copyFileSync(src, dst);
      fs.chmodSync(dst, fs.statSync(src).mode);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// A prefix of one test

let prefixCounter = 0;

class WinePrefix {
  constructor(dir, prefixDir, home, { uid = null } = {}) {
    this.dir = dir; // scratch folder holding the prefix and the home
    this.prefixDir = prefixDir; // WINEPREFIX
    this.home = home;
    this.display = null;
    this.uid = uid; // the user every Wine process of this prefix runs as; null for the caller
    this.user = fs.readdirSync(path.join(prefixDir, 'drive_c', 'users')).find((n) => n !== 'Public');
    // Known folders of the prefix (Windows paths).
    this.userProfile = `C:\\users\\${this.user}`;
    this.localAppData = `${this.userProfile}\\AppData\\Local`;
    this.roamingAppData = `${this.userProfile}\\AppData\\Roaming`;
    this.programs = `${this.roamingAppData}\\Microsoft\\Windows\\Start Menu\\Programs`;
    this.desktop = `${this.userProfile}\\Desktop`;
    this.programFiles = 'C:\\Program Files';
    this.programFilesX86 = 'C:\\Program Files (x86)';
  }

  // Window-creating programs need a display (see startXvfb).
  useDisplay(display) {
    this.display = typeof display === 'string' ? display : display.display;
    return this;
  }

  // Wine names the user's folders after $USER, so a prefix run as another uid keeps the template's.
  env(extra = {}) {
    return wineEnv({ prefixDir: this.prefixDir, home: this.home, display: this.display, extra: { USER: this.user, ...extra } });
  }

  // [file, args] that run a Wine program as this prefix's user.
  command(file, args) {
    if (this.uid === null) return [file, args];
    return ['setpriv', [`--reuid=${this.uid}`, `--regid=${this.uid}`, '--clear-groups', file, ...args]];
  }

  // The prefix's environment unless `options` bring one of their own.
  runWine(file, args, { env = this.env(), ...options } = {}) {
    const [program, programArgs] = this.command(file, args);
    return runProcess(program, programArgs, { env, ...options });
  }

  // Windows path (C:\… or Z:\…) → Linux path, without Wine and without any length limit.
  unixPath(winPath) {
    const m = /^([A-Za-z]):[\\/]?(.*)$/.exec(winPath);
    if (!m) throw new Error(`not an absolute Windows path: ${winPath}`);
    const rest = m[2].split(/[\\/]+/).filter(Boolean);
    const drive = m[1].toLowerCase();
    if (drive === 'c') return path.join(this.prefixDir, 'drive_c', ...rest);
    if (drive === 'z') return path.join('/', ...rest);
    throw new Error(`drive ${drive}: is not mapped in test prefixes`);
  }

  // A program given by its Linux path, for this prefix's Wine: as it is, or, in a prefix of another user,
  // a copy inside the prefix, since the build folder can be closed to that user.
  programFor(file) {
    if (this.uid === null || !path.isAbsolute(file) || !fs.existsSync(file)) return file;
    const copy = path.join(this.prefixDir, 'drive_c', 'nestwork-tools', path.basename(file));
    if (!fs.existsSync(copy)) {
      fs.mkdirSync(path.dirname(copy), { recursive: true });
      fs.copyFileSync(file, copy);
    }
    return copy;
  }

  // Runs a program (a Linux path, a Windows path, or a built-in such as `reg`) to its end.
  run(program, args = [], { env = {}, cwd, timeoutMs } = {}) {
    return this.runWine(WINE, [this.programFor(program), ...args], { env: this.env(env), cwd, timeoutMs });
  }

  // Starts a program and returns at once; `exited` resolves like run().
  start(program, args = [], options = {}) {
    return { exited: this.run(program, args, options) };
  }

  // Runs a program through cmd with some variables removed from its environment (Wine sets
  // ProgramFiles and the like afresh in every process it starts from Linux, so they cannot be
  // removed from the Linux side). Each piece is its own argument: cmd cannot read the quotes
  // that Wine would put into a single one.
  runWithoutVariables(program, names, { cwd, timeoutMs } = {}) {
    const args = ['cmd', '/c'];
    for (const name of names) args.push('set', `${name}=&&`);
    args.push(program);
    return this.runWine(WINE, args, { cwd, timeoutMs });
  }

  // --- registry (wine's reg.exe) ---

  reg(args) {
    return this.run('reg', args);
  }

  // Sets a value; `name` null is the key's default value.
  async regAdd(key, name, data, type = 'REG_SZ') {
    const args = ['add', key];
    if (name === null) args.push('/ve');
    else args.push('/v', name);
    args.push('/t', type, '/d', String(data), '/f');
    const r = await this.reg(args);
    if (r.code !== 0) throw new Error(`reg add ${key} failed: ${r.stdout}${r.stderr}`);
  }

  // Deletes a key with all its values and subkeys; a missing key is fine.
  async regDeleteKey(key) {
    await this.reg(['delete', key, '/f']);
  }

  // The values of a key as { name: { type, data } } ('(Default)' for the default value), or
  // null when the key does not exist. DWORDs come back as numbers.
  async regQuery(key) {
    const r = await this.reg(['query', key]);
    if (r.code !== 0) return null;
    const values = {};
    let section = 0; // 0 before the key's header line, 1 in its values, 2 past them
    for (const line of r.stdout.split(/\r?\n/)) {
      if (!line.trim()) continue;
      if (!line.startsWith('    ')) {
        section += 1;
        continue;
      }
      if (section !== 1) continue;
      const m = /^ {4}(.*?) {4}(REG_[A-Z_]+)(?: {4}(.*))?$/.exec(line);
      if (!m) continue;
      let data = m[3] === undefined ? '' : m[3];
      if (m[2] === 'REG_DWORD' || m[2] === 'REG_QWORD') data = Number(data);
      values[m[1]] = { type: m[2], data };
    }
    return values;
  }

  // Keeps the prefix's wineserver (and so its Wine session) running between programs until dispose or
  // restartSession (or SESSION_LINGER_S after the last program): each program then starts in ~0.2 s
  // instead of booting a session (~1 s).
  async startServer() {
    await this.runWine(WINESERVER, [`-p${SESSION_LINGER_S}`], { timeoutMs: 30000 });
  }

  // Ends every Wine process of this prefix.
  async endSession() {
    await this.runWine(WINESERVER, ['-k'], { timeoutMs: 30000 }).catch(() => {});
  }

  // Ends the Wine session (every process of the prefix) and starts a new one; what Wine does at a
  // session start (e.g. renames delayed "until reboot") happens at the next program start.
  async restartSession() {
    await this.endSession();
    await this.runWine(WINESERVER, ['-w'], { timeoutMs: 30000 });
    await this.startServer();
  }

  // Mounts a small disk of its own (a tmpfs owned by this prefix's user) on a folder of the prefix, with
  // `bytes` of room and at most `inodes` files and folders (its root included); returns its Linux path.
  // dispose() unmounts it. Needs root.
  mountDisk(winPath, { bytes, inodes = null }) {
    const dir = this.unixPath(winPath);
    fs.mkdirSync(dir, { recursive: true });
    const owner = this.uid === null ? process.getuid() : this.uid;
    const options = [`size=${bytes}`, `uid=${owner}`, `gid=${owner}`, 'mode=755'];
    if (inodes !== null) options.push(`nr_inodes=${inodes}`);
    execFileSync('mount', ['-t', 'tmpfs', '-o', options.join(','), 'tmpfs', dir]);
    return dir;
  }

  // Limits a disk of mountDisk to `inodes` files and folders from now on (at least those it holds).
  limitDiskEntries(dir, inodes) {
    execFileSync('mount', ['-o', `remount,nr_inodes=${inodes}`, dir]);
  }

  // Ends every Wine process of this prefix, unmounts its disks and removes it (kept when
  // NESTWORK_KEEP_PREFIX is set).
  async dispose() {
    await this.endSession();
    unmountBelow(this.dir);
    if (process.env.NESTWORK_KEEP_PREFIX) fs.writeFileSync(path.join(this.dir, KEPT_MARK), '');
    else fs.rmSync(this.dir, { recursive: true, force: true });
  }
}

// Gives the copied prefix and its home to `uid`. Hard-linked files are the template's system binaries,
// which the user only reads; they stay root's. The copied "wineserver" file names the folder of the
// template's own sessions, which another user cannot enter: without it Wine makes one for the user.
function handOver(dir, prefixDir, uid) {
  fs.rmSync(path.join(prefixDir, 'wineserver'), { force: true });
  const walk = (folder) => {
    fs.lchownSync(folder, uid, uid);
    for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
      const full = path.join(folder, entry.name);
      if (entry.isDirectory()) walk(full);
      else if (entry.isSymbolicLink() || fs.lstatSync(full).nlink === 1) fs.lchownSync(full, uid, uid);
    }
  };
  walk(dir);
}

function reachableBy(uid, dir) {
  try {
    execFileSync('setpriv', [`--reuid=${uid}`, `--regid=${uid}`, '--clear-groups', 'test', '-x', dir], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

// Where the prefixes of one test run go. A prefix given to another user must lie where that user can
// reach it: the build folder can lie below a folder closed to others (such as root's home), and then
// those prefixes go below the system's temporary folder.
const scratchRoots = new Set();
function scratchRootFor(uid) {
  fs.mkdirSync(SCRATCH_ROOT, { recursive: true });
  const root = uid === null || reachableBy(uid, SCRATCH_ROOT) ? SCRATCH_ROOT : path.join(os.tmpdir(), 'nestwork-wine-scratch');
  if (!scratchRoots.has(root)) {
    fs.mkdirSync(root, { recursive: true, mode: 0o755 });
    removeAbandoned(root, 'p', { keepMarked: KEPT_MARK });
    scratchRoots.add(root);
  }
  return root;
}

// A fresh prefix for one test, copied from the template; with `uid`, every Wine process of it runs as
// that user (needs root).
async function createPrefix({ display = null, uid = null } = {}) {
  const template = await ensureTemplate();
  const dir = fs.mkdtempSync(path.join(scratchRootFor(uid), `p${process.pid}-${++prefixCounter}-`));
  const prefixDir = path.join(dir, 'prefix');
  copyTree(template, prefixDir, false);
  const home = scratchHome(dir);
  if (uid !== null) handOver(dir, prefixDir, uid);
  const prefix = new WinePrefix(dir, prefixDir, home, { uid });
  if (display) prefix.useDisplay(display);
  await prefix.startServer();
  return prefix;
}

// ---------------------------------------------------------------------------------------------
// Display

// Starts Xvfb on a free display; resolves with { display: ':N', stop() }.
function startXvfb({ size = '1280x1024x24' } = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', size, '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
    });
    let answer = '';
    let stderr = '';
    child.stderr.on('data', (chunk) => { stderr += chunk; });
    child.on('error', reject);
    child.on('exit', (code) => reject(new Error(`Xvfb exited (${code}) before reporting a display: ${stderr}`)));
    child.stdio[3].on('data', (chunk) => {
      answer += chunk;
      if (!answer.includes('\n')) return;
      const display = `:${answer.trim()}`;
      resolve({
        display,
        pid: child.pid,
        stop() {
          if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
        },
      });
    });
  });
}

// Screenshots the display and returns the pixels of one rectangle ([left, top, right, bottom],
// screen coordinates) as { width, height, rgb: Buffer } with three bytes per pixel.
// `keepAs` also keeps the whole screenshot as a PNG file (useful when a check fails).
function screenPixels(display, [left, top, right, bottom], { keepAs = null } = {}) {
  const shot = keepAs || path.join(os.tmpdir(), `nestwork-shot-${process.pid}-${Date.now()}.png`);
  execFileSync('import', ['-display', display, '-window', 'root', shot]);
  const width = right - left;
  const height = bottom - top;
  const rgb = execFileSync('convert', [shot, '-crop', `${width}x${height}+${left}+${top}`, '+repage', '-depth', '8', 'rgb:-'],
    { maxBuffer: 64 * 1024 * 1024 });
  if (!keepAs) fs.rmSync(shot, { force: true });
  return { width, height, rgb };
}

module.exports = {
  REPO_ROOT,
  BUILD_DIR,
  WIN_BUILD_DIR,
  DIST_DIR,
  WINE,
  WINESERVER,
  wineVersion,
  waitFor,
  sleep,
  ensureTemplate,
  createPrefix,
  startXvfb,
  screenPixels,
  runProcess,
  unmountBelow,
  WinePrefix,
};
