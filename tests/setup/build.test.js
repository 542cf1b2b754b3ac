'use strict';
// The built setup program: its size limit with the page as it is, the room for a page of twice its size
// (the size probe), the payload it carries deflated, and the version that package.json shares with the build.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { APP_DIR, LAUNCHER_EXE, PAGE_FILES, SETUP_EXE, payloadStream } = require('./lib/setup-wine.js');
const { SIZE_LIMITS } = require('../lib/size-limits.js');
const { VERSION } = require('../lib/version.js');
const { REPO_ROOT, WIN_BUILD_DIR } = require('../lib/wine.js');

const PROBE = 'Nestwork-Setup-double-page';
const PROBE_EXE = path.join(WIN_BUILD_DIR, 'setup', `${PROBE}.exe`);

const pageBytes = () => Buffer.concat(PAGE_FILES.map((f) => fs.readFileSync(path.join(APP_DIR, f))));

test('both setup programs stay within their size limits: the page as it is, and a page of twice its size', (t) => {
  for (const file of [SETUP_EXE, PROBE_EXE]) {
    const name = path.basename(file);
    const size = fs.statSync(file).size;
    t.diagnostic(`${name}: ${size} bytes of ${SIZE_LIMITS[name]}; ${SIZE_LIMITS[name] - size} bytes of room left`);
    assert.ok(size <= SIZE_LIMITS[name], `${name}: ${size} bytes is more than ${SIZE_LIMITS[name]}`);
  }
});

test('Nestwork-Setup.exe carries one deflated stream of every page file and the launcher, in payload order', () => {
  const stream = fs.readFileSync(payloadStream());
  assert.ok(fs.readFileSync(SETUP_EXE).includes(stream), 'the stream is embedded as the build made it');
  const expected = Buffer.concat([pageBytes(), fs.readFileSync(LAUNCHER_EXE)]);
  assert.ok(zlib.inflateRawSync(stream).equals(expected));
  assert.ok(stream.length < expected.length / 3, `${stream.length} of ${expected.length} bytes`);
});

test('the size probe carries a page of exactly twice the page\'s size', () => {
  const stream = fs.readFileSync(payloadStream(PROBE));
  assert.ok(fs.readFileSync(PROBE_EXE).includes(stream));
  assert.equal(zlib.inflateRawSync(stream).length, 2 * pageBytes().length + fs.statSync(LAUNCHER_EXE).size);
});

test('package.json carries the project version of CMakeLists.txt', () => {
  assert.equal(JSON.parse(fs.readFileSync(path.join(REPO_ROOT, 'package.json'), 'utf8')).version, VERSION);
});
