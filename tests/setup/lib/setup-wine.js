'use strict';
// Runs the real Nestwork-Setup.exe under Wine through the test driver (tests/setup/tools/setup_driver.cpp)
// and reads back what the tests look at: the driver's report, installed files, the screen. Used by the
// setup tests, the end-to-end test, the Windows benchmarks, the demo and the screenshots.
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const os = require('node:os');
const { spawn } = require('node:child_process');
const { createPrefix, screenPixels, sleep, DIST_DIR, WIN_BUILD_DIR, REPO_ROOT, WINE } = require('../../lib/wine.js');

// NESTWORK_SETUP_EXE runs the tests against another build (e.g. a deliberately broken one).
const SETUP_EXE = process.env.NESTWORK_SETUP_EXE || path.join(DIST_DIR, 'Nestwork-Setup.exe');
const LAUNCHER_EXE = path.join(DIST_DIR, 'Nestwork.exe');
const DRIVER_EXE = path.join(WIN_BUILD_DIR, 'tests', 'setup', 'tools', 'setup_driver.exe');
// A stand-in browser that records its working folder and command line in "<own path>.start".
const RECORDER_EXE = path.join(WIN_BUILD_DIR, 'tests', 'launcher', 'tools', 'record_start.exe');
const APP_DIR = path.join(REPO_ROOT, 'app');

// The deflated payload stream that the build embedded in a setup program (of this build).
function payloadStream(program = 'Nestwork-Setup') {
  return path.join(WIN_BUILD_DIR, 'setup', `${program}-payload.deflate`);
}

// The page files as the payload lists them, relative to app/.
const { PAGE_FILES } = require('../../lib/page-files.js');
const UNINSTALL_KEY = 'Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Nestwork';
const SHELL_FOLDERS_KEY = 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders';
const RUN_ONCE_KEY = 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce';
const DRIVER_LIMIT_MS = 4 * 60 * 1000;
const SCREEN_LIMIT_MS = 20000;

const INSTALLED = 'Installed. Start it from the Start menu, or open it now.';
// The uninstaller's closing text for an install in `folder` (a Windows path).
function removedText(folder) {
  return `Nestwork has been removed. Your saved plans were kept in the app folder: ${folder}\\profile`;
}

// Every folder on the way to each file (relative paths with "/"), each ending with "/".
function foldersOf(files) {
  const folders = new Set();
  for (const file of files) {
    const pieces = file.split('/');
    for (let i = 1; i < pieces.length; i++) folders.add(`${pieces.slice(0, i).join('/')}/`);
  }
  return [...folders];
}

// The install folder after an install, as listTree gives it.
const APP_FILES = PAGE_FILES.map((f) => `app/${f}`);
const INSTALLED_TREE = ['Nestwork.exe', 'Uninstall.exe', ...foldersOf(APP_FILES), ...APP_FILES].sort();

const ACTION = 1001;
const CANCEL = 1002;

const COLOURS = {
  background: [8, 13, 21],
  title: [114, 228, 224],
  normal: [226, 238, 245],
  muted: [140, 160, 176],
};

function unescapeText(text) {
  return text.replace(/\\(.)/g, (_, c) => (c === 'n' ? '\n' : c === 'r' ? '\r' : c));
}

const CONTROL_LINE = /^control (\d+) class=(\S+) id=(-?\d+) x=(-?\d+) y=(-?\d+) w=(\d+) h=(\d+) style=0x([0-9A-F]+) enabled=([01]) text=(.*)$/;

// The driver's lines as a list of events, in order.
function parseReport(lines) {
  const events = [];
  let current = null;
  for (const line of lines) {
    const [word, ...rest] = line.split(' ');
    const tail = rest.join(' ');
    if (word === 'title') {
      current = { kind: 'window', title: unescapeText(tail), controls: [] };
      events.push(current);
    } else if (word === 'style' && current) {
      current.style = parseInt(tail, 16);
    } else if (word === 'client' && current) {
      const [w, h] = rest.map(Number);
      current.client = { width: w, height: h };
    } else if (word === 'origin' && current) {
      const [x, y] = rest.map(Number);
      current.origin = { x, y };
    } else if (word === 'focus' && current) {
      current.focus = tail === 'none' ? null : Number(tail);
    } else if (word === 'control' && current) {
      const m = CONTROL_LINE.exec(line);
      if (!m) throw new Error(`driver line not understood: ${line}`);
      current.controls.push({
        className: m[2], id: Number(m[3]), x: Number(m[4]), y: Number(m[5]), width: Number(m[6]),
        height: Number(m[7]), style: parseInt(m[8], 16), enabled: m[9] === '1', text: unescapeText(m[10]),
      });
    } else if (word.startsWith('lnk.')) {
      let link = events[events.length - 1];
      if (!link || link.kind !== 'lnk' || word === 'lnk.target') {
        link = { kind: 'lnk', missing: false };
        events.push(link);
      }
      link[word.slice(4)] = unescapeText(tail);
    } else if (line === 'lnk missing') {
      events.push({ kind: 'lnk', missing: true });
    } else if (word === 'value' || line.startsWith('values ')) {
      let block = events[events.length - 1];
      if (!block || block.kind !== 'values' || block.done) {
        block = { kind: 'values', values: [], missing: false, done: false };
        events.push(block);
      }
      if (line === 'values missing') Object.assign(block, { missing: true, values: null, done: true });
      else if (line === 'values end') block.done = true;
      else {
        const m = /^value (\S+) type=(\d+) size=(\d+) data=(.*)$/.exec(line);
        block.values.push({ name: m[1], type: Number(m[2]), size: Number(m[3]), data: unescapeText(m[4]) });
      }
    } else if (word === 'pending') {
      let block = events[events.length - 1];
      if (!block || block.kind !== 'pending' || block.done) {
        block = { kind: 'pending', operations: [], done: false };
        events.push(block);
      }
      if (tail === 'end') block.done = true;
      else {
        const [source, target] = unescapeText(tail).split(' -> ');
        block.operations.push({ source, target });
      }
    } else if (word === 'status') {
      events.push({ kind: 'status', text: unescapeText(tail) });
    } else if (word === 'exit') {
      events.push({ kind: 'exit', code: Number(tail) });
    } else {
      events.push({ kind: word, text: unescapeText(tail) });
    }
  }
  return events;
}

// Runs the driver with `commands` and resolves, once it has ended, with { code, lines, times, events,
// of(kind), statuses, exit }: `times` says when each line appeared (ms after the driver started, for the
// benchmarks), `statuses` holds the status texts and `exit` the setup program's exit code (null when it
// did not end). At each "sync" line the driver waits until `onSync(eventsSoFar)` has finished. Rejects
// when the driver reports an error or does not end its report with "done". The report goes through a
// file that is read as it grows: Wine's session processes inherit the driver's output handles and would
// hold a pipe open long after the driver ended.
function drive(prefix, commands, { onSync = async () => {}, timeoutMs = DRIVER_LIMIT_MS } = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'nestwork-drive-'));
  const outPath = path.join(dir, 'stdout');
  const errPath = path.join(dir, 'stderr');
  const outFd = fs.openSync(outPath, 'w');
  const errFd = fs.openSync(errPath, 'w');
  const readFd = fs.openSync(outPath, 'r');
  const t0 = performance.now();
  const lines = [];
  const times = [];
  let pending = '';
  let syncs = Promise.resolve();
  let failure = null;
  let child;
  const chunk = Buffer.alloc(64 * 1024);
  // Takes the complete lines written so far; answers each "sync" once `onSync` is done.
  const take = () => {
    let n;
    while ((n = fs.readSync(readFd, chunk, 0, chunk.length, null)) > 0) pending += chunk.toString('utf8', 0, n);
    let nl;
    while ((nl = pending.indexOf('\n')) >= 0) {
      const line = pending.slice(0, nl).replace(/\r$/, '');
      pending = pending.slice(nl + 1);
      lines.push(line);
      times.push(performance.now() - t0);
      if (line === 'sync') {
        const soFar = parseReport(lines);
        syncs = syncs.then(() => onSync(soFar)).then(() => child.stdin.write('\n'), (err) => {
          failure = failure || err;
          child.kill('SIGKILL');
        });
      }
    }
  };
  return new Promise((resolve, reject) => {
    // Started in C:\ of the prefix: a program that wrongly wrote to the root of the current drive
    // would write there, not into the root of the Linux file system (Z:\).
    try {
      const [program, args] = prefix.command(WINE, [prefix.programFor(DRIVER_EXE), ...commands]);
      child = spawn(program, args, {
        env: prefix.env(), cwd: prefix.unixPath('C:\\'), stdio: ['pipe', outFd, errFd],
      });
    } finally {
      fs.closeSync(outFd);
      fs.closeSync(errFd);
    }
    child.stdin.on('error', () => { /* the driver may end without reading its input */ });
    const poll = setInterval(take, 5);
    const timer = setTimeout(() => child.kill('SIGKILL'), timeoutMs);
    let ended = false;
    const finish = async (code, err) => {
      if (ended) return;
      ended = true;
      clearInterval(poll);
      clearTimeout(timer);
      if (!err) take();
      await syncs;
      const stderr = fs.readFileSync(errPath, 'utf8');
      fs.closeSync(readFd);
      fs.rmSync(dir, { recursive: true, force: true });
      if (err) return reject(err);
      if (pending) lines.push(pending);
      if (failure) return reject(failure);
      const events = parseReport(lines);
      const errors = events.filter((e) => e.kind === 'error');
      if (errors.length || lines[lines.length - 1] !== 'done') {
        return reject(new Error(`driver (code ${code}): ${errors.map((e) => e.text).join('; ')}\n${lines.join('\n')}\n${stderr}`));
      }
      const of = (kind) => events.filter((e) => e.kind === kind);
      const [exit] = of('exit');
      return resolve({
        code, lines, times, events, of, statuses: of('status').map((e) => e.text), exit: exit ? exit.code : null,
      });
    };
    child.on('error', (err) => finish(null, err));
    child.on('exit', (code) => finish(code, null));
  });
}

// When the first report line starting with `word` appeared, in ms after the driver started.
function timeOf(run, word) {
  const i = run.lines.findIndex((l) => l === word || l.startsWith(`${word} `));
  return i < 0 ? NaN : run.times[i];
}

// A prefix with the setup program copied in as C:\dl\<name>; returns [prefix, Windows path of the copy].
// `uid` as for createPrefix.
async function prefixWithSetup(display, name = 'Nestwork-Setup.exe', { uid = null } = {}) {
  const prefix = await createPrefix({ display, uid });
  const windowsPath = `C:\\dl\\${name}`;
  const unix = prefix.unixPath(windowsPath);
  try {
    fs.mkdirSync(path.dirname(unix), { recursive: true });
    fs.copyFileSync(SETUP_EXE, unix);
  } catch (err) {
    await prefix.dispose();
    throw err;
  }
  return [prefix, windowsPath];
}

function installFolder(prefix) {
  return `${prefix.localAppData}\\Quenmoor\\Nestwork`;
}

// Every file and folder below `dir` with its size and modification time; missing folders give {}.
function snapshotTree(dir) {
  const result = {};
  const walk = (sub) => {
    let entries;
    try {
      entries = fs.readdirSync(path.join(dir, sub), { withFileTypes: true });
    } catch {
      return;
    }
    for (const entry of entries) {
      const rel = path.join(sub, entry.name);
      const stat = fs.lstatSync(path.join(dir, rel));
      result[rel] = entry.isDirectory() ? 'folder' : `${stat.size} ${stat.mtimeMs}`;
      if (entry.isDirectory()) walk(rel);
    }
  };
  walk('');
  return result;
}

// Every entry under a folder: relative path → size and SHA-256 of files, target of links, 'dir' for folders.
function snapshot(dir) {
  const entries = {};
  const walk = (abs, rel) => {
    for (const entry of fs.readdirSync(abs, { withFileTypes: true })) {
      const full = path.join(abs, entry.name);
      const key = rel ? `${rel}/${entry.name}` : entry.name;
      if (entry.isSymbolicLink()) entries[key] = `link ${fs.readlinkSync(full)}`;
      else if (entry.isDirectory()) {
        entries[key] = 'dir';
        walk(full, key);
      } else {
        const bytes = fs.readFileSync(full);
        entries[key] = `${bytes.length} ${crypto.createHash('sha256').update(bytes).digest('hex')}`;
      }
    }
  };
  walk(dir, '');
  return entries;
}

// Relative paths of the files below `dir` (folders end with "/"), sorted.
function listTree(dir) {
  return Object.entries(snapshotTree(dir))
    .map(([rel, kind]) => (kind === 'folder' ? `${rel.split(path.sep).join('/')}/` : rel.split(path.sep).join('/')))
    .sort();
}

// The pixels of one control on the screen, as rows of [r, g, b].
function screenRows(display, window, controlIndex) {
  const control = window.controls[controlIndex];
  const left = window.origin.x + control.x;
  const top = window.origin.y + control.y;
  const { width, height, rgb } = screenPixels(display, [left, top, left + control.width, top + control.height]);
  const rows = [];
  for (let y = 0; y < height; y++) {
    const row = [];
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 3;
      row.push([rgb[i], rgb[i + 1], rgb[i + 2]]);
    }
    rows.push(row);
  }
  return rows;
}

// Reads a control's pixels until `ready(rows)` holds, at most `timeoutMs`; returns the last rows read.
// A control is repainted only after its program has gone back to its message loop, and Wine hands the
// new pixels to the X server a little later still: a program that has answered may not be on the screen.
async function settledRows(display, window, controlIndex, ready, { timeoutMs = SCREEN_LIMIT_MS } = {}) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const rows = screenRows(display, window, controlIndex);
    if (ready(rows) || Date.now() >= deadline) return rows;
    await sleep(100);
  }
}

// The colour of a label's text (its brightest pixel) once the screen shows `expected`, or the colour it
// still shows when it does not within the limit.
async function textColour(display, window, controlIndex, expected) {
  const brightest = (rows) => {
    let best = null;
    for (const row of rows) {
      for (const pixel of row) {
        if (!best || pixel[0] + pixel[1] + pixel[2] > best[0] + best[1] + best[2]) best = pixel;
      }
    }
    return best;
  };
  return brightest(await settledRows(display, window, controlIndex, (rows) => brightest(rows).join() === expected.join()));
}

const statusTextColour = (display, window, expected) => textColour(display, window, 2, expected);

// Driver commands that read both shortcuts.
function lnkCommands(prefix, { programs = prefix.programs } = {}) {
  return ['lnk', `${programs}\\Nestwork.lnk`, 'lnk', `${prefix.desktop}\\Nestwork.lnk`];
}

// Text and enabled state of the action and the cancel button.
function buttons(window) {
  return window.controls.slice(4).map((c) => [c.text, c.enabled]);
}

// The cleanup command that an uninstall left in the account's RunOnce value, or null when there is none.
async function cleanupCommand(prefix) {
  const values = await prefix.regQuery(RUN_ONCE_KEY);
  return values && values.Nestwork ? values.Nestwork.data : null;
}

// The cleanup command for these leftovers (Windows paths), as the uninstaller writes it.
function cleanupFor(files, folders = []) {
  const steps = [...files.map((f) => `del /f /q "${f}"`), ...folders.map((f) => `rmdir "${f}"`)];
  return `"C:\\windows\\system32\\cmd.exe" /d /v:off /c ${steps.join(' & ')}`;
}

// Makes Windows report no folder for a known folder: Wine answers only for folders that exist.
async function hideKnownFolder(prefix, valueName) {
  await prefix.regAdd(SHELL_FOLDERS_KEY, valueName, 'C:\\missing-known-folder', 'REG_EXPAND_SZ');
}

module.exports = {
  ACTION,
  CANCEL,
  APP_DIR,
  APP_FILES,
  COLOURS,
  DRIVER_EXE,
  INSTALLED,
  INSTALLED_TREE,
  LAUNCHER_EXE,
  PAGE_FILES,
  RECORDER_EXE,
  SETUP_EXE,
  SHELL_FOLDERS_KEY,
  UNINSTALL_KEY,
  buttons,
  cleanupCommand,
  cleanupFor,
  drive,
  foldersOf,
  hideKnownFolder,
  installFolder,
  listTree,
  lnkCommands,
  payloadStream,
  prefixWithSetup,
  removedText,
  settledRows,
  snapshot,
  snapshotTree,
  statusTextColour,
  textColour,
  timeOf,
};
