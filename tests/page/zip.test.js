'use strict';
// The page's zip writer on its own, held to Info-ZIP's unzip and zipinfo, Python's zipfile and
// libarchive's bsdtar: stored entries with their CRC-32, UTF-8 names, folders, times, the Zip64 records
// of an archive with more entries than the plain end record can count, the names it refuses, and the
// plan's zip, which leaves out what no archive should carry.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const fc = require('fast-check');
const { TreeModel: TM, Planner } = require('../lib/model.js');
const { build } = require('../model/tree.js');

const { crc32, buildZip, buildPlanZip } = Planner.need('zip');
// bsdtar writes names in the locale's encoding. Listings of long names pass a megabyte.
const BIG = { encoding: 'utf8', maxBuffer: 64 << 20 };
const bsdtar = (...args) => execFileSync('bsdtar', args, { ...BIG, env: { PATH: process.env.PATH, LC_ALL: 'C.UTF-8' } });
const lines = (text) => text.split('\n').filter(Boolean);

const PY_READ = `import json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print(json.dumps({'bad': z.testzip(), 'entries': [[i.filename, i.date_time, i.file_size, i.CRC, i.flag_bits,
  i.create_system, i.create_version, i.external_attr >> 16] for i in z.infolist()],
  'data': {i.filename: z.read(i).decode('utf8') for i in z.infolist() if i.file_size}}))`;

function inBox(body) {
  const box = fs.mkdtempSync(path.join(os.tmpdir(), 'nestwork-zip-'));
  try {
    return body(box);
  } finally {
    fs.rmSync(box, { recursive: true, force: true });
  }
}

test('crc32 gives the standard check value', () => {
  assert.equal(crc32(Buffer.from('123456789')), 0xcbf43926);
  assert.equal(crc32(new Uint8Array(0)), 0);
});

test('folders, empty files and files with content, as unzip, zipinfo and zipfile read them', () => inBox((box) => {
  const file = path.join(box, 'a.zip');
  const when = new Date(2024, 4, 3, 10, 20, 31);
  fs.writeFileSync(file, buildZip([
    { name: 'proj/' }, { name: 'proj/Проект.txt' }, { name: 'proj/d/' },
    { name: 'proj/d/hello.txt', data: Buffer.from('hello, zip\n') }, { name: 'proj/名前 $(x).md', data: Buffer.from('ü') },
  ], when));
  assert.match(execFileSync('unzip', ['-t', file], { encoding: 'utf8' }), /No errors detected in compressed data/);
  assert.deepEqual(execFileSync('zipinfo', ['-1', file], { encoding: 'utf8' }).trimEnd().split('\n'),
    ['proj/', 'proj/Проект.txt', 'proj/d/', 'proj/d/hello.txt', 'proj/名前 $(x).md']);
  const read = JSON.parse(execFileSync('python3', ['-c', PY_READ, file], { encoding: 'utf8' }));
  assert.equal(read.bad, null);
  const stamp = [2024, 5, 3, 10, 20, 30]; // two-second steps
  assert.deepEqual(read.entries, [
    ['proj/', stamp, 0, 0, 0x800, 3, 30, 0o40755],
    ['proj/Проект.txt', stamp, 0, 0, 0x800, 3, 30, 0o100644],
    ['proj/d/', stamp, 0, 0, 0x800, 3, 30, 0o40755],
    ['proj/d/hello.txt', stamp, 11, crc32(Buffer.from('hello, zip\n')), 0x800, 3, 30, 0o100644],
    ['proj/名前 $(x).md', stamp, 2, crc32(Buffer.from('ü')), 0x800, 3, 30, 0o100644],
  ]);
  assert.deepEqual(read.data, { 'proj/d/hello.txt': 'hello, zip\n', 'proj/名前 $(x).md': 'ü' });
  const out = path.join(box, 'out');
  execFileSync('unzip', ['-q', file, '-d', out]);
  assert.equal(fs.readFileSync(path.join(out, 'proj/d/hello.txt'), 'utf8'), 'hello, zip\n');
  assert.ok(fs.statSync(path.join(out, 'proj/Проект.txt')).isFile());
  assert.deepEqual(lines(bsdtar('-tf', file)), read.entries.map((e) => e[0]));
  const tarOut = path.join(box, 'tar');
  fs.mkdirSync(tarOut);
  bsdtar('-xf', file, '-C', tarOut);
  assert.equal(fs.readFileSync(path.join(tarOut, 'proj/名前 $(x).md'), 'utf8'), 'ü');
}));

test('an empty archive, and a date before 1980, are still read', () => inBox((box) => {
  const file = path.join(box, 'e.zip');
  fs.writeFileSync(file, buildZip([]));
  assert.equal(JSON.parse(execFileSync('python3', ['-c', PY_READ, file], { encoding: 'utf8' })).entries.length, 0);
  fs.writeFileSync(file, buildZip([{ name: 'old/' }], new Date(1970, 0, 1)));
  assert.deepEqual(JSON.parse(execFileSync('python3', ['-c', PY_READ, file], { encoding: 'utf8' })).entries[0][1], [1980, 1, 1, 0, 0, 0]);
}));

test('70,000 entries: Zip64 end records, and every entry listed by unzip and zipfile', () => inBox((box) => {
  const file = path.join(box, 'big.zip');
  const entries = [{ name: 'big/' }, ...Array.from({ length: 69999 }, (_, i) => ({ name: `big/f${i}` }))];
  const bytes = Buffer.from(buildZip(entries));
  fs.writeFileSync(file, bytes);
  // The classic end record's counts overflow, so readers must find the Zip64 record and its locator.
  const end = bytes.length - 22;
  assert.equal(bytes.readUInt32LE(end), 0x06054b50);
  assert.deepEqual([bytes.readUInt16LE(end + 8), bytes.readUInt16LE(end + 10)], [0xffff, 0xffff]);
  assert.equal(bytes.readUInt32LE(end - 20), 0x07064b50);
  assert.equal(bytes.readUInt32LE(end - 76), 0x06064b50);
  assert.equal(Number(bytes.readBigUInt64LE(end - 76 + 32)), 70000);
  assert.match(execFileSync('unzip', ['-tq', file], { encoding: 'utf8' }), /No errors detected/);
  const count = execFileSync('python3', ['-c', 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); '
    + 'assert z.testzip() is None; n = z.namelist(); print(len(n), n[0], n[-1])', file], { encoding: 'utf8' });
  assert.equal(count.trim(), '70000 big/ big/f69998');
}));

// The names as unzip's test, zipinfo, zipfile and bsdtar each list them, after each found no fault.
function readBack(file) {
  assert.match(execFileSync('unzip', ['-t', file], { encoding: 'utf8' }), /No errors detected in compressed data/);
  const py = JSON.parse(execFileSync('python3', ['-c', PY_READ, file], { encoding: 'utf8' }));
  assert.equal(py.bad, null);
  const names = py.entries.map((e) => e[0]);
  assert.deepEqual(lines(execFileSync('zipinfo', ['-1', file], { encoding: 'utf8' })), names, 'zipinfo');
  assert.deepEqual(lines(bsdtar('-tf', file)), names, 'bsdtar');
  return names;
}

// Every path under `dir`, folders with a trailing "/", sorted.
function extracted(dir) {
  return fs.readdirSync(dir, { recursive: true, withFileTypes: true })
    .map((e) => path.relative(dir, path.join(e.parentPath || e.path, e.name)) + (e.isDirectory() ? '/' : '')).sort();
}

// Extracted by unzip and by bsdtar: the same entries, and no error from either.
function extractBoth(file, box) {
  const byUnzip = path.join(box, 'by-unzip');
  const byTar = path.join(box, 'by-bsdtar');
  fs.mkdirSync(byTar);
  execFileSync('unzip', ['-q', file, '-d', byUnzip]);
  bsdtar('-xf', file, '-C', byTar);
  const made = extracted(byUnzip);
  assert.deepEqual(extracted(byTar), made);
  return made;
}

const REFUSED = [
  ['a name of 65,536 bytes', [{ name: 'a'.repeat(65536) }]],
  ['a folder of 65,535 bytes and its "/"', [{ name: 'é'.repeat(32767) + 'a/' }]],
  ['the same file twice', [{ name: 'a' }, { name: 'b' }, { name: 'a' }]],
  ['the same folder twice', [{ name: 'd/' }, { name: 'd/' }]],
  ['two names written alike (lone surrogates become U+FFFD)', [{ name: 'a\ud800' }, { name: 'a\udc00' }]],
  ['a file, then a folder of its name', [{ name: 'a' }, { name: 'a/' }]],
  ['a folder, then a file of its name', [{ name: 'a/' }, { name: 'a' }]],
  ['a file, then a name inside it', [{ name: 'a' }, { name: 'a/x' }]],
  ['a name inside a file that comes later', [{ name: 'a/b/x' }, { name: 'a' }]],
  ['a file, then a name two levels inside it', [{ name: 'a' }, { name: 'a/b/c' }]],
];

test('the writer refuses what would corrupt an archive or stop its extraction: no archive at all', () => {
  for (const [label, entries] of REFUSED) assert.equal(buildZip(entries), null, label);
});

test('what the writer takes: a folder after a name inside it, a lone surrogate as U+FFFD, a name of 65,535 bytes', () => inBox((box) => {
  const file = path.join(box, 'ok.zip');
  fs.writeFileSync(file, buildZip([{ name: 'a/b/x' }, { name: 'a/' }, { name: 'a/b/' }, { name: 'a/b/y\ud800' }, { name: 'c/' }]));
  assert.deepEqual(readBack(file), ['a/b/x', 'a/', 'a/b/', 'a/b/y\ufffd', 'c/']);
  assert.deepEqual(extractBoth(file, box), ['a/', 'a/b/', 'a/b/x', 'a/b/y\ufffd', 'c/']);
  // unzip and zipinfo cut names at their own 4,096 bytes; zipfile and bsdtar read the whole name.
  const longest = 'é'.repeat(32767) + 'a';
  fs.writeFileSync(file, buildZip([{ name: longest }]));
  assert.deepEqual(JSON.parse(execFileSync('python3', ['-c', PY_READ, file], { encoding: 'utf8' })).entries.map((e) => e[0]), [longest]);
  assert.deepEqual(lines(bsdtar('-tf', file)), [longest]);
}));

// What the plan's entry list gives, as the zip's names.
const zipNames = (root) => TM.listEntries(root).entries.map((e) => (e.type === TM.FOLDER ? e.path + '/' : e.path));

test('the plan\'s zip: repeats, clashes, names with ":" or over 255 bytes left out; what stays extracts whole', () => inBox((box) => {
  const root = build({ 'web/': [{ 'src/': ['main.ts', 'a:b'] }, { 'src/': ['main.ts', 'util.ts'] }, 'src', 'C:', 'x'.repeat(256),
    { 'lib/': ['index.js'] }, { 'lib.js/': [] }, 'lib.js', 'same\ud800', 'same\udfff', 'Проект.md'] }, TM);
  const file = path.join(box, 'plan.zip');
  fs.writeFileSync(file, buildPlanZip(root, new Date(2024, 0, 2)));
  const names = ['web/', 'web/src/', 'web/src/main.ts', 'web/src/util.ts', 'web/lib/', 'web/lib/index.js', 'web/lib.js/',
    'web/same\ufffd', 'web/Проект.md'];
  assert.deepEqual(readBack(file), names);
  assert.deepEqual(zipNames(root).map((n) => n.toWellFormed()), names);
  assert.deepEqual(extractBoth(file, box), [...names].sort());
}));

// Names that repeat, clash, cannot be made, or are written alike.
const POOL = ['a', 'A', 'src', 'src', '.', '..', 'a:b', 'x/y', 'p\ud800', 'p\udc00', 'q'.repeat(256), 'é'];

test('whatever the plan, the entries its zip is made from are ones the writer takes', () => {
  const step = fc.record({ parent: fc.nat(), name: fc.constantFrom(...POOL), folder: fc.boolean() });
  fc.assert(fc.property(fc.constantFrom('r', '.'), fc.array(step, { maxLength: 40 }), (top, steps) => {
    const root = TM.node(top, TM.FOLDER);
    const folders = [root];
    for (const s of steps) {
      const child = TM.node(s.name, s.folder ? TM.FOLDER : TM.FILE);
      folders[s.parent % folders.length].children.push(child);
      if (s.folder) folders.push(child);
    }
    const names = zipNames(root);
    assert.notEqual(buildZip(names.map((name) => ({ name }))), null, JSON.stringify(names));
    assert.equal(new Set(names.map((n) => n.toWellFormed())).size, names.length);
  }), { numRuns: 500 });
});

test('the plan\'s zip of a root "." has its entries at the top', () => inBox((box) => {
  const file = path.join(box, 'here.zip');
  fs.writeFileSync(file, buildPlanZip(build({ './': [{ 'src/': ['main.ts'] }, 'README.md'] }, TM)));
  assert.deepEqual(readBack(file), ['src/', 'src/main.ts', 'README.md']);
  assert.deepEqual(extractBoth(file, box), ['README.md', 'src/', 'src/main.ts']);
}));

test('the plan\'s zip of paths past 65,535 bytes: the entries that fit, read whole by zipfile and bsdtar', () => inBox((box) => {
  let kids = [TM.node('leaf.txt', TM.FILE)];
  for (let i = 258; i >= 1; i--) kids = [TM.node(String(i).padStart(3, '0') + 'é'.repeat(125) + 'x', TM.FOLDER, kids)];
  const file = path.join(box, 'deep.zip');
  fs.writeFileSync(file, buildPlanZip(kids[0]));
  const py = JSON.parse(execFileSync('python3', ['-c', PY_READ, file], BIG));
  assert.equal(py.bad, null);
  assert.deepEqual(py.entries.map((e) => e[0]), zipNames(kids[0]));
  assert.equal(py.entries.length, 257);
  assert.equal(Buffer.byteLength(py.entries[256][0]), 65535);
  assert.deepEqual(lines(bsdtar('-tf', file)), zipNames(kids[0]));
}));
