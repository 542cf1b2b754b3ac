'use strict';
// The Windows programs measured under Wine: their sizes, the launcher from its start to the browser's
// start (a stand-in that only notes the moment it runs), and a whole install and a whole uninstall
// through the setup window. Wall-clock times as the user would wait for them, Wine's own start included.
//   node bench/windows.bench.js [runs]      (default 5)
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { createPrefix, startXvfb, wineVersion } = require('../tests/lib/wine.js');
const {
  SETUP_EXE, LAUNCHER_EXE, DRIVER_EXE, INSTALLED, drive, timeOf,
} = require('../tests/setup/lib/setup-wine.js');
const { prepare, runSetupWindow } = require('../tests/e2e/installed.js');
const { median } = require('./lib/median.js');

const RUNS = Math.max(1, Number(process.argv[2]) || 5);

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
  const sizes = [LAUNCHER_EXE, SETUP_EXE].map((f) => {
    const bytes = fs.statSync(f).size;
    return [path.basename(f), bytes, (bytes / 1024).toFixed(1)];
  });
  table('Windows programs: size', ['program', 'bytes', 'KiB'], sizes);

  const xvfb = await startXvfb();
  const m = {
    launch: [], empty: [], shown: [], installSeq: [], install: [], closing: [], uninstallSeq: [], uninstall: [],
  };
  try {
    for (let i = 0; i < RUNS; i++) {
      const prefix = await createPrefix({ display: xvfb });
      try {
        const { where, standin } = prepare(prefix, { browser: false });
        // Wine's server is up before the clock runs, as on a Windows session that is already running.
        await prefix.run('cmd', ['/c', 'exit']);

        const inst = await drive(prefix, ['start', where.setupCopy, 'click', '1001', 'press', '1002']);
        expectStatus(inst, INSTALLED, 'install');
        m.shown.push(timeOf(inst, 'started'));
        m.installSeq.push(timeOf(inst, 'status') - timeOf(inst, 'started'));
        m.closing.push(timeOf(inst, 'exit') - timeOf(inst, 'status'));
        m.install.push(timeOf(inst, 'exit'));

        // Launcher start → stand-in start, with the install folder as working folder (as the shortcuts do),
        // beside the start and end of a console program that does nothing (the driver without commands).
        for (let k = 0; k < 3; k++) {
          const t = performance.now();
          await prefix.run(DRIVER_EXE, []);
          m.empty.push(performance.now() - t);
          const before = standin.runs().length;
          const t0 = performance.timeOrigin + performance.now();
          const r = await prefix.run(where.launcher, [], { cwd: prefix.unixPath(where.installFolder) });
          if (r.code !== 0) throw new Error(`launcher exited with ${r.code}`);
          const start = await standin.waitFor(before, 'start');
          m.launch.push(start.time - t0);
        }

        const un = await runSetupWindow(prefix, where.uninstaller);
        expectStatus(un, `Nestwork has been removed. Your saved plans were kept in the app folder: ${where.profile}`,
          'uninstall');
        m.uninstallSeq.push(timeOf(un, 'status') - timeOf(un, 'started'));
        m.uninstall.push(timeOf(un, 'exit'));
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
      row('(an empty console program: start → end)', m.empty),
      row('setup program start → window shown', m.shown),
      row('install sequence (Install → success text)', m.installSeq),
      row('setup window Close → program ended', m.closing),
      row('whole install (start, Install, Close, ended)', m.install),
      row('uninstall sequence (Remove → removal text)', m.uninstallSeq),
      row('whole uninstall (start, Remove, Close, ended)', m.uninstall),
    ]);
  console.log(`\n${os.cpus()[0].model.trim()}, ${os.cpus().length} threads; times include starting the Wine processes.`);
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
