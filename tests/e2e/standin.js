'use strict';
// Writes a stand-in browser that Wine can start (an executable shell script with its own config) and
// reads what it records. See standin-browser.js for the records.
const fs = require('node:fs');
const path = require('node:path');
const { findChromium, QUIET_FLAGS } = require('../lib/browser.js');

const SCRIPT = path.join(__dirname, 'standin-browser.js');

function shellQuote(s) {
  return `'${String(s).replace(/'/g, `'\\''`)}'`;
}

// Writes the stand-in as `file` (for example a candidate path inside a prefix) with its config and log
// in `dir`. Returns the log reader. With `browser` false it records its start and ends, without chromium.
function makeStandin(file, dir, { headless = true, flags = [], browser = true } = {}) {
  fs.mkdirSync(dir, { recursive: true });
  fs.mkdirSync(path.dirname(file), { recursive: true });
  const log = path.join(dir, 'standin.log');
  const config = path.join(dir, 'standin.json');
  fs.writeFileSync(config, JSON.stringify({
    log, chromium: findChromium(), headless, browser, flags: [...QUIET_FLAGS, ...flags],
  }));
  // The wrapper notes the moment it runs (before Node starts), and sends its output to a file, so it
  // holds none of the launcher's pipes open.
  const out = path.join(dir, 'standin.out');
  fs.writeFileSync(file, [
    '#!/bin/sh',
    'NESTWORK_STANDIN_STARTED=$(date +%s%N)',
    'export NESTWORK_STANDIN_STARTED',
    `exec ${shellQuote(process.execPath)} ${shellQuote(SCRIPT)} ${shellQuote(config)} "$@" </dev/null >>${shellQuote(out)} 2>&1`,
    '',
  ].join('\n'));
  fs.chmodSync(file, 0o755);
  return new StandinLog(log);
}

class StandinLog {
  constructor(file) {
    this.file = file;
  }

  records() {
    let text;
    try { text = fs.readFileSync(this.file, 'utf8'); } catch { return []; }
    return text.split('\n').filter(Boolean).map((line) => JSON.parse(line));
  }

  // Runs of the stand-in, one list of records per start.
  runs() {
    const runs = [];
    for (const r of this.records()) {
      if (r.event === 'start') runs.push([]);
      if (runs.length) runs[runs.length - 1].push(r);
    }
    return runs;
  }

  // Waits (bounded) until run number `run` (0-based) has recorded `event`; an error record, or chromium
  // ending before the event, fails at once.
  async waitFor(run, event, { timeout = 60000 } = {}) {
    const deadline = Date.now() + timeout;
    for (;;) {
      const records = this.runs()[run] || [];
      const found = records.find((r) => r.event === event);
      if (found) return found;
      const error = records.find((r) => r.event === 'error');
      if (error) throw new Error(`stand-in browser failed: ${error.message}\n${this.output()}`);
      const exit = records.find((r) => r.event === 'exit');
      if (exit) throw new Error(`chromium ended (${exit.code ?? exit.signal}) before ${event}\n${this.output()}`);
      if (Date.now() > deadline) {
        throw new Error(`stand-in run ${run} recorded no ${event} within ${timeout} ms: ${JSON.stringify(records)}`);
      }
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }

  // The end of what the stand-in and chromium printed, for failure messages.
  output() {
    try {
      return fs.readFileSync(path.join(path.dirname(this.file), 'standin.out'), 'utf8').slice(-2000);
    } catch {
      return '';
    }
  }

  // Kills every chromium the stand-in started that is still running, also one that never got ready.
  killAll() {
    for (const run of this.runs()) {
      const started = run.find((r) => r.event === 'chromium');
      if (!started || run.some((r) => r.event === 'exit')) continue;
      try { process.kill(started.chromiumPid, 'SIGKILL'); } catch { /* already gone */ }
    }
  }
}

module.exports = { makeStandin, StandinLog };
