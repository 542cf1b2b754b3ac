'use strict';
// Benchmark of the plan model's renderings and readers on generated plans, beside JSON and three npm
// tree renderers rendering the same tree. Prints medians and per-node times; `make bench` runs it.
const v8 = require('node:v8');
const vm = require('node:vm');
const { performance } = require('node:perf_hooks');
const TM = require('../app/assets/tree-model.js');
const { makePlan } = require('./lib/plan.js');
const { median } = require('./lib/median.js');
const archy = require('archy');
const treeify = require('treeify');

v8.setFlagsFromString('--expose-gc');
const collectGarbage = vm.runInNewContext('gc');

const SIZES = [10000, 100000, 1000000];
const RUNS = { 10000: 21, 100000: 9, 1000000: 3 };
const TARGET_SIZE = 100000;

function label(n) {
  return n.type === 'folder' ? n.name + '/' : n.name;
}

// The same tree in the shapes the npm renderers take (children keyed by label: names are unique per folder).
function toArchy(n) {
  return n.type === 'folder' && n.children.length ? { label: label(n), nodes: n.children.map(toArchy) } : label(n);
}
function toKeyed(n) {
  const out = {};
  for (const c of n.children) out[label(c)] = c.type === 'folder' && c.children.length ? toKeyed(c) : null;
  return { [label(n)]: out };
}

function lastNodeId(root) {
  let id = root.id;
  TM.walk(root, (n) => {
    id = n.id;
  });
  return id;
}

// Runs each case once per round, round after round, so that all cases see the same conditions.
function measure(cases, runs) {
  const times = cases.map(() => []);
  let sink = 0;
  for (let round = -1; round < runs; round++) {
    cases.forEach(([, fn], i) => {
      collectGarbage();
      const start = performance.now();
      const result = fn();
      const elapsed = performance.now() - start;
      sink += typeof result === 'string' ? result.length : result ? 1 : 0;
      if (round >= 0) times[i].push(elapsed);
    });
  }
  if (sink < 0) console.log(sink);
  return times.map(median);
}

function casesFor(doc, objectTreeify) {
  const root = doc.root;
  const stored = JSON.stringify(doc);
  const storedValue = JSON.parse(stored);
  const ascii = TM.toAscii(root);
  const plainJson = TM.toPlainJson(root);
  const lastId = lastNodeId(root);
  const archyInput = toArchy(root);
  const keyedInput = toKeyed(root);
  const objectTreeifyOptions = { spacerNoNeighbour: '    ', spacerNeighbour: '│   ', keyNoNeighbour: '└── ', keyNeighbour: '├── ' };
  return [
    ['toAscii', () => TM.toAscii(root)],
    ['toIndented', () => TM.toIndented(root)],
    ['toMarkdown', () => TM.toMarkdown(root)],
    ['toPaths', () => TM.toPaths(root)],
    ['toPlainJson', () => TM.toPlainJson(root)],
    ['parseTextTree (ASCII text)', () => TM.parseTextTree(ascii)],
    ['parseDocText (plain JSON text)', () => TM.parseDocText(plainJson)],
    ['normalizeDoc keepIds (stored form)', () => TM.normalizeDoc(storedValue, true)],
    ['countStats', () => TM.countStats(root)],
    ['find (last node)', () => TM.find(root, lastId)],
    ['JSON.stringify (stored form)', () => JSON.stringify(doc)],
    ['JSON.parse (stored form)', () => JSON.parse(stored)],
    ['archy', () => archy(archyInput)],
    ['treeify', () => treeify.asTree(keyedInput, false)],
    ['object-treeify', () => objectTreeify(keyedInput, objectTreeifyOptions)],
  ];
}

function pad(text, width, right) {
  const s = String(text);
  return right ? s.padStart(width) : s.padEnd(width);
}

function formatMs(ms) {
  return ms >= 100 ? ms.toFixed(0) : ms >= 10 ? ms.toFixed(1) : ms.toFixed(2);
}

async function main() {
  const { default: objectTreeify } = await import('object-treeify');
  const results = {};
  let names = [];
  for (const size of SIZES) {
    const doc = makePlan(size, 42);
    const stats = TM.countStats(doc.root);
    process.stderr.write(`measuring ${size} nodes (${stats.folders} folders, ${stats.files} files, ${stats.depth} levels), ${RUNS[size]} runs…\n`);
    const cases = casesFor(doc, objectTreeify);
    names = cases.map(([name]) => name);
    results[size] = measure(cases, RUNS[size]);
  }

  const nameWidth = Math.max(...names.map((n) => n.length));
  const head = [pad('operation', nameWidth)]
    .concat(SIZES.map((s) => pad(`${s / 1000}k ms`, 10, true)))
    .concat(SIZES.map((s) => pad(`${s / 1000}k ns/node`, 13, true)));
  console.log('\nPlan model benchmark: medians, generated plans (seed 42, depth up to 12)\n');
  console.log(head.join('  '));
  console.log(head.map((h) => '-'.repeat(h.length)).join('  '));
  names.forEach((name, i) => {
    const row = [pad(name, nameWidth)]
      .concat(SIZES.map((s) => pad(formatMs(results[s][i]), 10, true)))
      .concat(SIZES.map((s) => pad(((results[s][i] * 1e6) / s).toFixed(0), 13, true)));
    console.log(row.join('  '));
  });

  const at = (name) => results[TARGET_SIZE][names.indexOf(name)];
  const fastestPackage = Math.min(at('archy'), at('treeify'), at('object-treeify'));
  const checks = [];
  for (const name of ['toAscii', 'toIndented', 'toMarkdown', 'toPaths']) {
    const ratio = fastestPackage / at(name);
    checks.push([`${name} at least 2× faster than the fastest package`, `${ratio.toFixed(1)}× faster`, ratio >= 2]);
  }
  const asciiRatio = at('toAscii') / at('JSON.stringify (stored form)');
  checks.push(['toAscii within 2× of JSON.stringify', `${asciiRatio.toFixed(2)}× its time`, asciiRatio <= 2]);
  const readRatio = at('parseTextTree (ASCII text)') / at('JSON.parse (stored form)');
  checks.push(['parseTextTree within 4× of JSON.parse', `${readRatio.toFixed(2)}× its time`, readRatio <= 4]);
  console.log(`\nTargets at ${TARGET_SIZE / 1000}k nodes:`);
  const checkWidth = Math.max(...checks.map(([c]) => c.length));
  for (const [check, value, met] of checks) console.log(`  ${pad(check, checkWidth)}  ${pad(value, 16)}  ${met ? 'met' : 'NOT MET'}`);
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
