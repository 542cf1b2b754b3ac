'use strict';
// The Windows programs measured under Wine: their sizes against their limits, the launcher from its
// start to the browser's start (a stand-in that only notes the moment it runs) against a program that
// does nothing, and a whole install and a whole uninstall through the setup window against their
// sequences plus one window's creation. Wall-clock times as the user would wait for them, Wine's own
// start included; targets are ratios within one run.
//   node bench/windows.bench.js [runs]      (default 5)
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { createPrefix, startXvfb, wineVersion, WIN_BUILD_DIR } = require('../tests/lib/wine.js');
const {
  SETUP_EXE, LAUNCHER_EXE, INSTALLED, drive, removedText, timeOf,
} = require('../tests/setup/lib/setup-wine.js');
const { prepare, runSetupWindow } = require('../tests/e2e/installed.js');
const { SIZE_LIMITS } = require('../tests/lib/size-limits.js');
const { median } = require('./lib/median.js');

const RUNS = Math.max(1, Number(process.argv[2]) || 5);
const TOOLS = path.join(WIN_BUILD_DIR, 'bench', 'tools');
const EMPTY_PROGRAM = path.join(TOOLS, 'empty_program.exe');
// The setup program carrying the page its limits were set for, and a test page of twice that size: the
// room the page has to grow in.
const SIZE_PROBES = ['Nestwork-Setup-earlier-page.exe', 'Nestwork-Setup-double-page.exe'].map((name) => path.join(WIN_BUILD_DIR, 'setup', name));
const ONE_WINDOW = path.join(TOOLS, 'one_window.exe');
const LAUNCH_TARGET = 1.3;
const WHOLE_TARGET = 2;

function importedDlls(file) {
  const headers = execFileSync('x86_64-w64-mingw32-objdump', ['-p', file], { encoding: 'utf8' });
  return [...headers.matchAll(/DLL Name: (\S+)/g)].map((m) => m[1].toLowerCase()).sort();
}

// The floor is fair only when it loads what the launcher loads.
function checkFloor() {
  const [launcher, floor] = [LAUNCHER_EXE, EMPTY_PROGRAM].map(importedDlls);
  if (launcher.join() !== floor.join()) {
    throw new Error(`the empty program imports ${floor.join(', ')}, the launcher ${launcher.join(', ')}`);
  }
}

async function wallClock(prefix, program) {
  const t = performance.now();
  const r = await prefix.run(program, []);
  if (r.code !== 0) throw new Error(`${path.basename(program)} exited with ${r.code}`);
  return performance.now() - t;
}

const verdict = (met) => (met ? 'met' : 'MISSED');

function stats(values) {
  return { min: Math.min(...values), median: median(values), max: Math.max(...values) };
}

function table(title, head, rows) {
  const widths = head.map((h, i) => Math.max(h.length, ...rows.map((r) => String(r[i]).length)));
  const line = (cells) => `| ${cells.map((c, i) => (i === 0 ? String(c).padEnd(widths[i]) : String(c).padStart(widths[i]))).join(' | ')} |`;
  console.log(`\n${title}\n`);
  console.log(line(head));
  console.log(`|${widths.map((w, i) => (i === 0 ? '-'.repeat(w + 2) : `${'-'.repeat(w + 1)}:`)).join('|')}|`);
  for (const r of rows) console.log(line(r));
}

const ms = (v) => v.toFixed(0);

function expectStatus(run, text, what) {
  if (run.statuses[0] !== text) {
    throw new Error(`${what} did not succeed: ${JSON.stringify(run.lines)}`);
  }
}

async function main() {
  checkFloor();
  const sizes = [LAUNCHER_EXE, SETUP_EXE, ...SIZE_PROBES].map((f) => {
    const bytes = fs.statSync(f).size;
    const limit = SIZE_LIMITS[path.basename(f)];
    return [path.basename(f), bytes, (bytes / 1024).toFixed(1), limit, limit - bytes, verdict(bytes <= limit)];
  });
  table('Windows programs: size (the setup programs carry their payload deflated; the probes carry the page the limits were set for, and twice its size)',
    ['program', 'bytes', 'KiB', 'limit', 'room', 'target'], sizes);

  const xvfb = await startXvfb();
  const m = {
    launch: [], empty: [], window: [], shown: [], installSeq: [], install: [], closing: [], uninstallSeq: [], uninstall: [],
  };
  try {
    for (let i = 0; i < RUNS; i++) {
      const prefix = await createPrefix({ display: xvfb });
      try {
        const { where, standin } = prepare(prefix, { browser: false });
        // Wine's server is up and has shown a window before the clock runs (the first window of a new
        // prefix sets up its fonts and display), as on a Windows session that is already running.
        await prefix.run('cmd', ['/c', 'exit']);
        await wallClock(prefix, ONE_WINDOW);

        const inst = await drive(prefix, ['start', where.setupCopy, 'click', '1001', 'press', '1002']);
        expectStatus(inst, INSTALLED, 'install');
        // From the moment the driver starts the setup program, not counting the driver's own start.
        m.shown.push(timeOf(inst, 'started') - timeOf(inst, 'starting'));
        m.installSeq.push(timeOf(inst, 'status') - timeOf(inst, 'started'));
        m.closing.push(timeOf(inst, 'exit') - timeOf(inst, 'status'));
        m.install.push(timeOf(inst, 'exit') - timeOf(inst, 'starting'));

        // Launcher start → stand-in start, with the install folder as working folder (as the shortcuts do),
        // beside the start and end of the empty program and of one window.
        for (let k = 0; k < 3; k++) {
          m.empty.push(await wallClock(prefix, EMPTY_PROGRAM));
          m.window.push(await wallClock(prefix, ONE_WINDOW));
          const before = standin.runs().length;
          const t0 = performance.timeOrigin + performance.now();
          const r = await prefix.run(where.launcher, [], { cwd: prefix.unixPath(where.installFolder) });
          if (r.code !== 0) throw new Error(`launcher exited with ${r.code}`);
          const start = await standin.waitFor(before, 'start');
          m.launch.push(start.time - t0);
        }

        const un = await runSetupWindow(prefix, where.uninstaller);
        expectStatus(un, removedText(where.installFolder), 'uninstall');
        m.uninstallSeq.push(timeOf(un, 'status') - timeOf(un, 'started'));
        m.uninstall.push(timeOf(un, 'exit') - timeOf(un, 'starting'));
      } finally {
        await prefix.dispose();
      }
    }
  } finally {
    xvfb.stop();
  }

  const row = (name, values) => {
    const s = stats(values);
    return [name, values.length, ms(s.min), ms(s.median), ms(s.max)];
  };
  table(`Windows programs under ${wineVersion()}: wall-clock ms, a fresh prefix per run`,
    ['measure', 'runs', 'min', 'median', 'max'], [
      row('launcher start → browser start', m.launch),
      row('(the empty program: start → end)', m.empty),
      row('(one window: start → shown → closed → end)', m.window),
      row('setup program start → window shown', m.shown),
      row('install sequence (Install → success text)', m.installSeq),
      row('setup window Close → program ended', m.closing),
      row('whole install (start, Install, Close, ended)', m.install),
      row('uninstall sequence (Remove → removal text)', m.uninstallSeq),
      row('whole uninstall (start, Remove, Close, ended)', m.uninstall),
    ]);

  const med = Object.fromEntries(Object.entries(m).map(([k, v]) => [k, median(v)]));
  const targets = [
    ['launcher start → browser start, within 1.3× of the empty program', med.launch / med.empty, LAUNCH_TARGET],
    ['whole install, within 2× of its sequence plus one window', med.install / (med.installSeq + med.window), WHOLE_TARGET],
    ['whole uninstall, within 2× of its sequence plus one window', med.uninstall / (med.uninstallSeq + med.window), WHOLE_TARGET],
  ];
  table('Targets (ratios of medians)', ['target', 'ratio', 'limit', ''],
    [...sizes.map(([name, bytes, , limit]) => [`${name} at most ${limit} bytes`, (bytes / limit).toFixed(2), '1.00', verdict(bytes <= limit)]),
      ...targets.map(([name, ratio, limit]) => [name, ratio.toFixed(2), limit.toFixed(2), verdict(ratio <= limit)])]);
  console.log(`\n${os.cpus()[0].model.trim()}, ${os.cpus().length} threads; times include starting the Wine processes.`);
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
