'use strict';
// Benchmark of `nestwork check`, as ratios measured in one run: the whole program on a mirror of /usr
// and on a generated project of about 200,000 entries, against a bare recursive fs.readdir walk of the
// same folder (the floor: the fastest of a sync, an async and a 64-at-once walk) and against ls-lint 2.3.1 checking the same rule (every .ts file under src/
// kebab-case); time per entry from 10,000 to 1,000,000 entries and the peak memory there; and the
// comparison alone at 100,000 entries against JSON.parse of the listing's JSON.
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { performance } = require('node:perf_hooks');
const TM = require('../tests/lib/model.js').TreeModel;
const { readListing } = require('../cli/walk.js');
const { ROOT, mirror, generate } = require('./lib/folders.js');
const { median } = require('./lib/median.js');

const PROGRAM = path.resolve(__dirname, '../cli/nestwork.js');
const WALK = path.resolve(__dirname, 'lib/readdir-walk.js');
const RSS = path.resolve(__dirname, 'lib/report-rss.js');
const LS_LINT = path.resolve(__dirname, '../node_modules/@ls-lint/ls-lint/bin/ls-lint-linux-amd64');
const TARGETS = { walkRatio: 1.3, lsLintRatio: 1, perEntryRatio: 1.5, peakMiB: 1024, compareRatio: 1 };
const RUNS = 7;
const BIG_RUNS = 3;
const COMPARE_RUNS = 9;

// The rule of both tools: .ts files under src/, at any depth, kebab-case; anything else may be there.
const PLAN = 'project/\n└── src/\n    └── **/\n        ├── {kebab-case}.ts\n        └── *\n';
const LS_LINT_CONFIG = 'ls:\n  src:\n    .ts: kebab-case\n';

function timed(command, args, options = {}) {
  const start = performance.now();
  const run = spawnSync(command, args, Object.assign({ encoding: 'utf8', maxBuffer: 1 << 28 }, options));
  const ms = performance.now() - start;
  if (run.error) throw run.error;
  return { ms, run };
}

function checkArgs(dir, planFile) {
  return [PROGRAM, 'check', dir, '--plan', planFile, '--skip', ''];
}

function fmt(ms) {
  return ms.toFixed(0).padStart(6) + ' ms';
}

// Interleaved runs, so a busy moment of the machine falls on every command alike.
function measureFolder(label, dir, planFile, lsConfig) {
  const commands = {
    walkSync: () => timed(process.execPath, [WALK, 'sync', dir]),
    walkAsync: () => timed(process.execPath, [WALK, 'async', dir]),
    walkPool: () => timed(process.execPath, [WALK, 'pool', dir]),
    check: () => timed(process.execPath, checkArgs(dir, planFile)),
    lsLint: () => timed(LS_LINT, ['-config', lsConfig, '-workdir', dir]),
  };
  const times = { walkSync: [], walkAsync: [], walkPool: [], check: [], lsLint: [] };
  let entries = 0;
  let findings = '';
  let lsFindings = 0;
  for (let i = 0; i < RUNS; i++) {
    for (const [name, run] of Object.entries(commands)) {
      const { ms, run: out } = run();
      times[name].push(ms);
      if (name === 'walkSync') entries = Number(out.stdout.trim());
      if (name === 'check') findings = out.stdout.trimEnd().split('\n').pop();
      if (name === 'lsLint') lsFindings = ((out.stdout + out.stderr).match(/ failed for /g) || []).length;
    }
  }
  const m = Object.fromEntries(Object.entries(times).map(([k, v]) => [k, median(v)]));
  const floor = Math.min(m.walkSync, m.walkAsync, m.walkPool);
  console.log(`\n${label}: ${entries} entries (median of ${RUNS} runs each, whole processes)`);
  console.log(`  readdir walk, sync         ${fmt(m.walkSync)}`);
  console.log(`  readdir walk, async        ${fmt(m.walkAsync)}`);
  console.log(`  readdir walk, 64 at once   ${fmt(m.walkPool)}`);
  console.log(`  nestwork check             ${fmt(m.check)}   ${(m.check / floor).toFixed(2)}× the fastest walk (target ≤ ${TARGETS.walkRatio}×)`);
  console.log(`  ls-lint 2.3.1              ${fmt(m.lsLint)}   check is ${(m.check / m.lsLint).toFixed(2)}× ls-lint (target < ${TARGETS.lsLintRatio}×)`);
  console.log(`  check says: ${findings}`);
  console.log(`  ls-lint reports ${lsFindings} names`);
}

// Whole runs minus the program's start (loading Node and the model), per entry.
function measureScale(planFile) {
  const start = median(Array.from({ length: RUNS }, () => timed(process.execPath, [PROGRAM, '--version']).ms));
  const rows = [];
  for (const [count, runs] of [[10000, RUNS], [1000000, BIG_RUNS]]) {
    const dir = generate(path.join(ROOT, 'gen-' + count), count);
    const ms = [];
    let peak = 0;
    for (let i = 0; i < runs; i++) {
      const { ms: t, run } = timed(process.execPath, ['-r', RSS, ...checkArgs(dir, planFile)], { stdio: ['ignore', 'pipe', 'pipe', 'pipe'] });
      ms.push(t);
      peak = Math.max(peak, Number(run.output[3] || 0));
    }
    rows.push({ count, ms: median(ms), peakMiB: peak / 1024 });
  }
  console.log(`\nscale: generated projects; the program's start (--version) takes ${start.toFixed(0)} ms`);
  for (const r of rows) {
    console.log(`  ${String(r.count).padStart(8)} entries  ${fmt(r.ms)}  ${(((r.ms - start) * 1e6) / r.count).toFixed(0).padStart(6)} ns/entry after the start  peak ${r.peakMiB.toFixed(0)} MiB`);
  }
  const [small, big] = rows.map((r) => (r.ms - start) / r.count);
  console.log(`  per entry at 1,000,000: ${(big / small).toFixed(2)}× that at 10,000 (target ≤ ${TARGETS.perEntryRatio}×)`);
  console.log(`  peak memory at 1,000,000: ${rows[1].peakMiB.toFixed(0)} MiB (target < ${TARGETS.peakMiB} MiB)`);
}

// The listing of a generated 100,000-entry project in memory, compared with the plan; JSON.parse of
// the same listing's JSON beside it.
async function measureCompare(planFile) {
  const dir = generate(path.join(ROOT, 'gen-100000'), 100000);
  const listing = (await readListing(TM, dir, { skip: [] })).root;
  const plan = TM.parseDocText(fs.readFileSync(planFile, 'utf8')).root;
  const json = JSON.stringify(listing);
  const compareMs = [];
  const parseMs = [];
  let found = 0;
  for (let i = 0; i < COMPARE_RUNS; i++) {
    let t = performance.now();
    found = TM.compare(plan, listing).findings.length;
    compareMs.push(performance.now() - t);
    t = performance.now();
    JSON.parse(json);
    parseMs.push(performance.now() - t);
  }
  const c = median(compareMs);
  const p = median(parseMs);
  console.log(`\ncompare alone, 100,000 entries in memory (median of ${COMPARE_RUNS}): ${c.toFixed(1)} ms, ${found} findings`);
  console.log(`  JSON.parse of the listing's JSON (${(json.length / 1e6).toFixed(1)} MB): ${p.toFixed(1)} ms`);
  console.log(`  compare is ${(c / p).toFixed(2)}× JSON.parse (target ≤ ${TARGETS.compareRatio}×)`);
}

async function main() {
  fs.mkdirSync(ROOT, { recursive: true });
  const planFile = path.join(ROOT, 'plan.txt');
  const lsConfig = path.join(ROOT, 'ls-lint.yml');
  fs.writeFileSync(planFile, PLAN);
  fs.writeFileSync(lsConfig, LS_LINT_CONFIG);
  // `node bench/check.bench.js folders` (or scale, compare) runs one part.
  const only = process.argv[2];
  console.log('nestwork check (folders made once under build/bench/check/)');
  if (only && only !== 'folders') return only === 'scale' ? measureScale(planFile) : measureCompare(planFile);
  measureFolder('mirror of /usr, /etc and /var/lib', mirror(['/usr', '/etc', '/var/lib'], path.join(ROOT, 'real-200000'), 200000), planFile, lsConfig);
  measureFolder('generated project', generate(path.join(ROOT, 'gen-200000'), 200000), planFile, lsConfig);
  if (only === 'folders') return undefined;
  measureScale(planFile);
  await measureCompare(planFile);
}

main();
