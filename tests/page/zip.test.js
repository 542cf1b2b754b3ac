'use strict';
// The page's zip writer on its own, held to Info-ZIP's unzip and zipinfo and to Python's zipfile:
// stored entries with their CRC-32, UTF-8 names, folders, times, and the Zip64 records of an archive
// with more entries than the plain end record can count.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { crc32, buildZip } = require('../lib/model.js').Planner.need('zip');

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
