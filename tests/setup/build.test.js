'use strict';
// The built setup program: its size limit, the size probes with the page the limits were set for and with a
// page of twice that size, the payload it carries deflated, and the version that package.json shares with
// the build.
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
const EARLIER = 'Nestwork-Setup-earlier-page';
const probeExe = (name) => path.join(WIN_BUILD_DIR, 'setup', `${name}.exe`);
const REFERENCE = fs.readFileSync(path.join(REPO_ROOT, 'tools/size-reference-page.txt'), 'utf8').split('\n')
  .find((line) => /^[0-9a-f]{40}$/.test(line));
const EARLIER_PAGE = path.join(WIN_BUILD_DIR, 'setup', 'earlier-page', 'page');

const pageBytes = () => Buffer.concat(PAGE_FILES.map((f) => fs.readFileSync(path.join(APP_DIR, f))));
const earlierPageBytes = () => Buffer.concat(fs.readFileSync(path.join(EARLIER_PAGE, 'tools/page-files.txt'), 'utf8')
  .split('\n').filter((line) => line.trim() !== '' && !line.startsWith('#'))
  .map((f) => fs.readFileSync(path.join(EARLIER_PAGE, 'app', f))));

test('the setup program and its probes stay within their size limits: the page now, the page the limits were set for, and twice that page', (t) => {
  assert.ok(fs.existsSync(probeExe(EARLIER)), `no size probes: the build found no commit ${REFERENCE} (tools/size-reference-page.txt); in a shallow clone, git fetch origin ${REFERENCE}`);
  for (const file of [SETUP_EXE, probeExe(EARLIER), probeExe(PROBE)]) {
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

test('the size probes carry the page of the reference commit, and a page of exactly twice its size', () => {
  const launcher = fs.readFileSync(LAUNCHER_EXE);
  const earlier = fs.readFileSync(payloadStream(EARLIER));
  assert.ok(fs.readFileSync(probeExe(EARLIER)).includes(earlier));
  assert.ok(zlib.inflateRawSync(earlier).equals(Buffer.concat([earlierPageBytes(), launcher])));
  const doubled = fs.readFileSync(payloadStream(PROBE));
  assert.ok(fs.readFileSync(probeExe(PROBE)).includes(doubled));
  assert.equal(zlib.inflateRawSync(doubled).length, 2 * earlierPageBytes().length + launcher.length);
});

test('package.json carries the project version of CMakeLists.txt', () => {
  assert.equal(JSON.parse(fs.readFileSync(path.join(REPO_ROOT, 'package.json'), 'utf8')).version, VERSION);
});
