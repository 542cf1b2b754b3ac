'use strict';
// A Linux stand-in for Edge or Chrome that Wine starts when the launcher calls CreateProcessW on it.
// Wine hands it the launcher's command line split into argv. It records that argv, maps the page URL and
// the profile folder to Linux paths and runs the system chromium on them, so a test can drive the
// installed page over the DevTools protocol.
//
// Usage (through the wrapper script that makeStandin writes): standin-browser.js CONFIG.json ARGS…
// CONFIG: { log, chromium, headless, flags, browser }; with browser false it only records its start.
// The log gets one JSON record per line:
//   start    { time, argv, cwd, pid }            as soon as the process runs (time in ms since 1970)
//   mapped   { page, profile, pageUrl }          Linux paths of --app and --user-data-dir
//   chromium { chromiumPid }                     chromium has been started
//   devtools { ws, chromiumPid }                 the browser is ready for connectOverCDP
//   exit     { code, signal }                    chromium has ended
//   error    { message }                         the stand-in could not do its job
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync, spawn } = require('node:child_process');
const { pathToFileURL } = require('node:url');

// Milliseconds since 1970: when the wrapper script ran, else when this script started.
const started = Number(process.env.NESTWORK_STANDIN_STARTED);
const startTime = Number.isFinite(started) && started > 0 ? started / 1e6 : performance.timeOrigin + performance.now();
const [configPath, ...argv] = process.argv.slice(2);
const config = JSON.parse(fs.readFileSync(configPath, 'utf8'));

function record(event, fields) {
  fs.appendFileSync(config.log, JSON.stringify({ event, ...fields }) + '\n');
}

record('start', { time: startTime, argv, cwd: process.cwd(), pid: process.pid });
if (config.browser === false) process.exit(0);

const WINE = process.env.NESTWORK_WINE || '/usr/lib/wine/wine64';

// winepath -u cuts long answers near 260 characters, so long paths map only their drive through it.
function toLinuxPath(windowsPath) {
  const winepath = (p) => execFileSync(WINE, ['winepath', '-u', p], { encoding: 'utf8' }).replace(/\n$/, '');
  if (windowsPath.length < 240) return winepath(windowsPath);
  const m = /^([A-Za-z]:)\\(.*)$/.exec(windowsPath);
  if (!m) throw new Error(`cannot map ${windowsPath}`);
  return path.join(winepath(m[1] + '\\'), ...m[2].split('\\'));
}

function realpathOr(p) {
  try { return fs.realpathSync(p); } catch { return p; }
}

function switchValue(name) {
  const prefix = `--${name}=`;
  const arg = argv.find((a) => a.startsWith(prefix));
  return arg === undefined ? undefined : arg.slice(prefix.length);
}

function main() {
  const app = switchValue('app');
  const userDataDir = switchValue('user-data-dir');
  if (!app || !userDataDir) throw new Error('missing --app or --user-data-dir');
  const url = new URL(app);
  if (url.protocol !== 'file:') throw new Error(`--app is not a file URL: ${app}`);
  // file:///C%3A/users/… → C:\users\…
  const windowsPage = decodeURIComponent(url.pathname.replace(/^\//, '')).replace(/\//g, '\\');
  const page = realpathOr(toLinuxPath(windowsPage));
  const profile = realpathOr(toLinuxPath(userDataDir));
  // The query the launcher adds goes to the page as it came.
  const pageUrl = pathToFileURL(page).href + url.search;
  record('mapped', { page, profile, pageUrl });

  const windowSize = switchValue('window-size');
  const args = [
    ...(config.headless ? ['--headless=new'] : [`--app=${pageUrl}`]),
    // chromium refuses to run as root with its sandbox; --test-type drops the warning bar about it.
    ...(process.getuid() === 0 ? ['--no-sandbox', '--test-type'] : []),
    '--remote-debugging-port=0', `--user-data-dir=${profile}`,
    '--no-first-run', '--no-default-browser-check',
    ...(windowSize ? [`--window-size=${windowSize}`] : []),
    ...(config.flags || []),
    ...(config.headless ? [pageUrl] : []),
  ];
  const child = spawn(config.chromium, args, { stdio: ['ignore', 'ignore', 'pipe'] });
  if (child.pid) record('chromium', { chromiumPid: child.pid });
  let pending = '';
  let announced = false;
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (chunk) => {
    process.stderr.write(chunk); // into standin.out, for failure messages
    if (announced) return;
    pending += chunk;
    const m = /DevTools listening on (ws:\/\/\S+)/.exec(pending);
    if (m) {
      announced = true;
      pending = '';
      record('devtools', { ws: m[1], chromiumPid: child.pid });
    }
  });
  child.on('error', (err) => record('error', { message: `chromium: ${err.message}` }));
  child.on('exit', (code, signal) => record('exit', { code, signal }));
}

try {
  main();
} catch (err) {
  record('error', { message: err.message });
  process.exitCode = 1;
}
