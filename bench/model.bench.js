'use strict';
// Benchmark of the plan model's renderings and readers on generated plans, beside JSON and three npm
// tree renderers rendering the same tree. Prints medians and per-node times; `make bench` runs it.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const v8 = require('node:v8');
const vm = require('node:vm');
const { execFileSync } = require('node:child_process');
const { Worker } = require('node:worker_threads');
const { performance } = require('node:perf_hooks');
const TM = require('../tests/lib/model.js').TreeModel;
const { APP_DIR, loadScripts } = require('../cli/load-model.js');
const { makePlan, makeDeepPlan, makeWidePlan } = require('./lib/plan.js');
const { toWindowsTree } = require('./lib/windows-tree.js');
const { median } = require('./lib/median.js');
const archy = require('archy');
const treeify = require('treeify');

v8.setFlagsFromString('--expose-gc');
const collectGarbage = vm.runInNewContext('gc');

const SIZES = [10000, 100000, 1000000];
const RUNS = { 10000: 21, 100000: 9, 1000000: 3 };
const TARGET_SIZE = 100000;
const SHAPE_RUNS = 15;
const PACKAGES = ['archy', 'treeify', 'object-treeify'];
const LINE_FORMS = ['toAscii', 'toIndented', 'toMarkdown', 'toPaths'];
// Each rendering with options, beside the same rendering without.
const WITH_OPTIONS = [
  ['toAscii {charset: "ascii"}', 'toAscii'],
  ['toAscii {comments}', 'toAscii'],
  ['toIndented {comments}', 'toIndented'],
  ['toMarkdown {comments}', 'toMarkdown'],
];
const READERS = ['parseTextTree (Windows tree /F text)', 'parseTextTree (GNU --charset=ascii text)', 'parseTextTree (full paths text)'];
const ASCII_READER = 'parseTextTree (ASCII text)';
const COMPARE_RUNS = 15;
// The reading rules added cost at most this much on the bench texts (the quoting of names, on the
// renderings), the whole reader at most 4× JSON.parse of the stored form.
const READER_GROWTH = 1.3;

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

// Runs each case once per round, round after round, so that all cases see the same conditions; each
// round starts one case further on, so that no case always runs at the same point of a round. A text
// made by concatenation is flattened by reading a character, as its first use would.
function measure(cases, runs) {
  const times = cases.map(() => []);
  let sink = 0;
  for (let round = -1; round < runs; round++) {
    cases.forEach((_, k) => {
      const i = (k + Math.max(round, 0)) % cases.length;
      const fn = cases[i][1];
      collectGarbage();
      const start = performance.now();
      const result = fn();
      if (typeof result === 'string') sink += result.charCodeAt(result.length >> 1) || 0;
      const elapsed = performance.now() - start;
      sink += result ? 1 : 0;
      if (round >= 0) times[i].push(elapsed);
    });
  }
  if (sink < 0) console.log(sink);
  return times.map(median);
}

// The line renderings, with and without options, and the npm renderers on the same tree.
function renderingCases(root, objectTreeify) {
  const archyInput = toArchy(root);
  const keyedInput = toKeyed(root);
  const objectTreeifyOptions = { spacerNoNeighbour: '    ', spacerNeighbour: '│   ', keyNoNeighbour: '└── ', keyNeighbour: '├── ' };
  return [
    ['toAscii', () => TM.toAscii(root)],
    ['toIndented', () => TM.toIndented(root)],
    ['toMarkdown', () => TM.toMarkdown(root)],
    ['toPaths', () => TM.toPaths(root)],
    ['toAscii {charset: "ascii"}', () => TM.toAscii(root, { charset: 'ascii' })],
    ['toAscii {comments}', () => TM.toAscii(root, { comments: true })],
    ['toIndented {comments}', () => TM.toIndented(root, undefined, { comments: true })],
    ['toMarkdown {comments}', () => TM.toMarkdown(root, { comments: true })],
    ['archy', () => archy(archyInput)],
    ['treeify', () => treeify.asTree(keyedInput, false)],
    ['object-treeify', () => objectTreeify(keyedInput, objectTreeifyOptions)],
  ];
}

function casesFor(doc, objectTreeify) {
  const root = doc.root;
  const stored = JSON.stringify(doc);
  const storedValue = JSON.parse(stored);
  const ascii = TM.toAscii(root);
  const windows = toWindowsTree(root);
  const stats = TM.countStats(root);
  const gnu = `${TM.toAscii(root, { charset: 'ascii' })}\n\n${stats.folders} directories, ${stats.files} files`;
  const paths = TM.toPaths(root);
  const plainJson = TM.toPlainJson(root);
  const lastId = lastNodeId(root);
  const rendering = renderingCases(root, objectTreeify);
  const lines = rendering.slice(0, 8);
  const packages = rendering.slice(8);
  return [
    ...lines,
    ['toPlainJson', () => TM.toPlainJson(root)],
    [ASCII_READER, () => TM.parseTextTree(ascii)],
    [READERS[0], () => TM.parseTextTree(windows)],
    [READERS[1], () => TM.parseTextTree(gnu)],
    [READERS[2], () => TM.parseTextTree(paths)],
    ['parseDocText (plain JSON text)', () => TM.parseDocText(plainJson)],
    ['normalizeDoc keepIds (stored form)', () => TM.normalizeDoc(storedValue, true)],
    ['countStats', () => TM.countStats(root)],
    ['find (last node)', () => TM.find(root, lastId)],
    ['JSON.stringify (stored form)', () => JSON.stringify(doc)],
    ['JSON.parse (stored form)', () => JSON.parse(stored)],
    ...packages,
  ];
}

// The model as it stands on the base branch (BENCH_BASE, main by default), loaded from git into a
// folder of its own beside this one; null when git cannot give it.
function loadBaseModel() {
  const base = process.env.BENCH_BASE || 'main';
  const root = path.resolve(__dirname, '..');
  const git = (...args) => execFileSync('git', args, { cwd: root, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  let ref = null;
  for (const candidate of [base, `origin/${base}`]) {
    try {
      ref = git('rev-parse', '--verify', '--quiet', `${candidate}^{commit}`).trim();
      break;
    } catch { /* try the next */ }
  }
  if (ref === null) return null;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'nestwork-base-model-'));
  try {
    const files = git('show', `${ref}:tools/page-files.txt`).split('\n').map((line) => line.trim())
      .filter((line) => line.startsWith('model/') && line.endsWith('.js'));
    for (const file of files) {
      fs.mkdirSync(path.join(dir, path.dirname(file)), { recursive: true });
      fs.writeFileSync(path.join(dir, file), git('show', `${ref}:app/${file}`));
    }
    const model = loadScripts(files.map((file) => path.relative(APP_DIR, path.join(dir, file)))).TreeModel;
    return { ref: ref.slice(0, 7), base, TM: model };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The texts a reader meets, as the model writes them and as the tools around it do, at one size.
function readerTexts(doc) {
  const root = doc.root;
  const stats = TM.countStats(root);
  return [
    ['ASCII tree', TM.toAscii(root)],
    ['ASCII tree with comments', TM.toAscii(root, { comments: true })],
    ['indented', TM.toIndented(root)],
    ['Markdown', TM.toMarkdown(root)],
    ['full paths', TM.toPaths(root)],
    ['GNU --charset=ascii', `${TM.toAscii(root, { charset: 'ascii' })}\n\n${stats.folders} directories, ${stats.files} files`],
    ['Windows tree /F', toWindowsTree(root)],
  ];
}

// One run of `fn` in ms, after a collection, its text (if any) flattened within the time.
function timeOnce(fn) {
  collectGarbage();
  const start = performance.now();
  const result = fn();
  if (typeof result === 'string' && result.charCodeAt(result.length >> 1) < 0) console.log(result.length);
  return performance.now() - start;
}

// The base branch's code and this one's on the same input, side by side in each round (the order
// switching every round), with JSON.parse of the stored form beside them: on a machine whose load
// swings, the ratio within a round holds better than either median.
function compareReaders(base, doc) {
  const stored = JSON.stringify(doc);
  const parse = () => JSON.parse(stored);
  const pairs = readerTexts(doc).map(([name, text]) => [name, () => base.TM.parseTextTree(text), () => TM.parseTextTree(text), true]);
  const plain = TM.toPlainJson(doc.root);
  pairs.push(['plain JSON (parseDocText, readText)', () => base.TM.parseDocText(plain), () => TM.readText(plain), true]);
  for (const name of LINE_FORMS) pairs.push([name, () => base.TM[name](doc.root), () => TM[name](doc.root), false]);
  return pairs.map(([name, before, now, reader]) => {
    const times = { before: [], now: [], growth: [], parsed: [] };
    for (let round = -1; round < COMPARE_RUNS; round++) {
      const first = round % 2 === 0 ? before : now;
      const a = timeOnce(first);
      const b = timeOnce(first === before ? now : before);
      const [tb, tn] = first === before ? [a, b] : [b, a];
      const tp = reader ? timeOnce(parse) : 0;
      if (round < 0) continue;
      times.before.push(tb);
      times.now.push(tn);
      times.growth.push(tn / tb);
      if (reader) times.parsed.push(tn / tp);
    }
    return { name, reader, before: median(times.before), now: median(times.now), growth: median(times.growth),
      parsed: reader ? median(times.parsed) : null };
  });
}

// A pasted text of about 10 MB (an ASCII tree with comments), read here and through the worker script
// as the import dialog would run it: posted, read there, the plan answered back as a structured clone.
const PASTE_BYTES = 10e6;
const PASTE_RUNS = 5;
const WORKER_GLOBALS = `
const { parentPort } = require('node:worker_threads');
globalThis.self = globalThis;
globalThis.postMessage = (message) => parentPort.postMessage(message);
parentPort.on('message', (data) => globalThis.onmessage({ data }));
`;

async function measurePaste() {
  let size = 100000;
  let text = '';
  while (Buffer.byteLength(text = TM.toAscii(makePlan(size, 7).root, { comments: true })) < PASTE_BYTES) size = Math.ceil(size * 1.3);
  const worker = new Worker(WORKER_GLOBALS + TM.readerWorkerSource(), { eval: true });
  const viaWorker = (id, preview) => new Promise((resolve) => {
    const start = performance.now();
    let progress = 0;
    const onMessage = (message) => {
      if (message.id !== id) return;
      if (!message.done) {
        progress++;
        return;
      }
      worker.off('message', onMessage);
      resolve({ ms: performance.now() - start, progress, preview: message.preview });
    };
    worker.on('message', onMessage);
    worker.postMessage(preview ? { id, text, preview: 20 } : { id, text });
  });
  const here = [];
  const there = [];
  const previewed = [];
  let last = null;
  for (let run = -1; run < PASTE_RUNS; run++) {
    collectGarbage();
    const start = performance.now();
    TM.readText(text);
    const ms = performance.now() - start;
    const full = await viaWorker(2 * run, false);
    last = await viaWorker(2 * run + 1, true);
    if (run >= 0) {
      here.push(ms);
      there.push(full.ms);
      previewed.push(last.ms);
    }
  }
  await worker.terminate();
  return { bytes: Buffer.byteLength(text), nodes: last.preview.folders + last.preview.files, here: median(here), there: median(there),
    preview: median(previewed), progress: last.progress };
}

function pad(text, width, right) {
  const s = String(text);
  return right ? s.padStart(width) : s.padEnd(width);
}

function formatMs(ms) {
  return ms >= 100 ? ms.toFixed(0) : ms >= 10 ? ms.toFixed(1) : ms.toFixed(2);
}

function printTable(title, columns, names, cell) {
  const nameWidth = Math.max(...names.map((n) => n.length));
  const head = [pad('operation', nameWidth)].concat(columns.map(([h, width]) => pad(h, width, true)));
  console.log(`\n${title}\n`);
  console.log(head.join('  '));
  console.log(head.map((h) => '-'.repeat(h.length)).join('  '));
  names.forEach((name, i) => {
    console.log([pad(name, nameWidth)].concat(columns.map(([, width], c) => pad(cell(i, c), width, true))).join('  '));
  });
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
  printTable('Plan model benchmark: medians, generated plans (seed 42, depth up to 12)',
    SIZES.map((s) => [`${s / 1000}k ms`, 10]).concat(SIZES.map((s) => [`${s / 1000}k ns/node`, 13])),
    names, (i, c) => (c < SIZES.length ? formatMs(results[SIZES[c]][i]) : ((results[SIZES[c - SIZES.length]][i] * 1e6) / SIZES[c - SIZES.length]).toFixed(0)));

  // The line renderings on three plan shapes of about 100,000 nodes.
  const shapes = [
    ['standard', makePlan(TARGET_SIZE, 42)],
    ['deep', makeDeepPlan(TARGET_SIZE, 42)],
    ['wide', makeWidePlan(50, 4, 42)],
  ];
  const shapeResults = {};
  let shapeNames = [];
  for (const [shapeName, doc] of shapes) {
    const stats = TM.countStats(doc.root);
    process.stderr.write(`measuring the ${shapeName} plan (${stats.folders + stats.files} nodes, ${stats.depth} levels), ${SHAPE_RUNS} runs…\n`);
    const cases = renderingCases(doc.root, objectTreeify);
    shapeNames = cases.map(([name]) => name);
    shapeResults[shapeName] = measure(cases, SHAPE_RUNS);
  }
  const shapeStats = shapes.map(([, doc]) => TM.countStats(doc.root));
  printTable('Line renderings on three plan shapes: medians in ms (standard: as above; deep: uneven, down to depth 80; wide: fan-out 50, 4 levels)',
    shapes.map(([shapeName], c) => [`${shapeName} (${shapeStats[c].depth} levels)`, 20]), shapeNames,
    (i, c) => formatMs(shapeResults[shapes[c][0]][i]));

  const at = (name, size = TARGET_SIZE) => results[size][names.indexOf(name)];
  const checks = [];
  for (const [shapeName] of shapes) {
    const value = (name) => shapeResults[shapeName][shapeNames.indexOf(name)];
    const fastest = Math.min(...PACKAGES.map(value));
    for (const name of [...LINE_FORMS, ...WITH_OPTIONS.map(([n]) => n)]) {
      const ratio = fastest / value(name);
      checks.push([`${shapeName}: ${name} at least 2.5× faster than the fastest package`, `${ratio.toFixed(1)}× faster`, ratio >= 2.5]);
    }
    for (const [name, plain] of WITH_OPTIONS) {
      const ratio = value(name) / value(plain);
      checks.push([`${shapeName}: ${name} as fast as ${plain} (within 1.25×)`, `${ratio.toFixed(2)}× its time`, ratio <= 1.25]);
    }
  }
  const asciiRatio = at('toAscii') / at('JSON.stringify (stored form)');
  checks.push(['toAscii within 2× of JSON.stringify', `${asciiRatio.toFixed(2)}× its time`, asciiRatio <= 2]);
  const readRatio = at(ASCII_READER) / at('JSON.parse (stored form)');
  checks.push(['parseTextTree within 4× of JSON.parse', `${readRatio.toFixed(2)}× its time`, readRatio <= 4]);
  for (const name of READERS) {
    const ratio = at(name) / at(ASCII_READER);
    checks.push([`${name} within 2× of the ASCII text`, `${ratio.toFixed(2)}× its time`, ratio <= 2]);
  }
  // Linear: the time per node stays within a small factor from 10,000 to 1,000,000 nodes, as it does for
  // JSON.parse; a step that grew with the input would multiply it by up to 100.
  const perNode = (name, size) => at(name, size) / size;
  for (const name of [ASCII_READER, ...READERS]) {
    const growth = perNode(name, SIZES[SIZES.length - 1]) / perNode(name, SIZES[0]);
    checks.push([`${name} linear: per-node time at 1000k within 3× of 10k`, `${growth.toFixed(2)}×`, growth <= 3]);
  }
  const base = loadBaseModel();
  if (base === null) {
    console.log('\nReader before and after: the base branch is not in this clone; left out.');
  } else {
    process.stderr.write(`measuring the reader of ${base.base} (${base.ref}) beside this one, ${COMPARE_RUNS} runs…\n`);
    const compared = compareReaders(base, makePlan(TARGET_SIZE, 42));
    printTable(`Reader and renderings before (${base.base} at ${base.ref}) and now, ${TARGET_SIZE / 1000}k nodes: medians in ms, ` +
      'and the medians of the ratios within a round', [['before', 10], ['now', 10], ['now/before', 12], ['now/JSON.parse', 16]],
    compared.map((c) => c.name), (i, c) => {
      const row = compared[i];
      if (c === 0) return formatMs(row.before);
      if (c === 1) return formatMs(row.now);
      if (c === 2) return row.growth.toFixed(2);
      return row.reader ? row.parsed.toFixed(2) : '';
    });
    for (const row of compared) {
      if (row.reader) {
        checks.push([`reader on ${row.name} now within ${READER_GROWTH}× of before`, `${row.growth.toFixed(2)}× its time`, row.growth <= READER_GROWTH]);
        checks.push([`reader on ${row.name} within 4× of JSON.parse`, `${row.parsed.toFixed(2)}× its time`, row.parsed <= 4]);
      } else {
        checks.push([`${row.name} now within ${READER_GROWTH}× of before`, `${row.growth.toFixed(2)}× its time`, row.growth <= READER_GROWTH]);
      }
    }
  }
  process.stderr.write(`measuring a pasted text of ${PASTE_BYTES / 1e6} MB, ${PASTE_RUNS} runs…\n`);
  const paste = await measurePaste();
  console.log(`\nA pasted text of ${(paste.bytes / 1e6).toFixed(1)} MB (${paste.nodes} entries): readText ${formatMs(paste.here)} ms here; ` +
    `through the worker script ${formatMs(paste.there)} ms from posting to the plan back, ${formatMs(paste.preview)} ms to a preview ` +
    `(counts and 20 rows), with ${paste.progress} progress messages`);
  console.log(`\nTargets (at ${TARGET_SIZE / 1000}k nodes unless named):`);
  const checkWidth = Math.max(...checks.map(([c]) => c.length));
  for (const [check, value, met] of checks) console.log(`  ${pad(check, checkWidth)}  ${pad(value, 16)}  ${met ? 'met' : 'NOT MET'}`);
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
