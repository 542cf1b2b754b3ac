'use strict';
// The built setup program: its size limit, with the whole payload inside it, and the version that
// package.json shares with the build.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { APP_DIR, LAUNCHER_EXE, PAGE_FILES, SETUP_EXE } = require('./lib/setup-wine.js');
const { SIZE_LIMITS } = require('../lib/size-limits.js');
const { VERSION } = require('../lib/version.js');
const { REPO_ROOT } = require('../lib/wine.js');

test('Nestwork-Setup.exe stays within its size limit and carries every payload file as it is', (t) => {
  const program = fs.readFileSync(SETUP_EXE);
  const limit = SIZE_LIMITS['Nestwork-Setup.exe'];
  t.diagnostic(`Nestwork-Setup.exe: ${program.length} bytes of ${limit}; ${limit - program.length} bytes of room left for the payload`);
  assert.ok(program.length <= limit, `${program.length} bytes is more than ${limit}`);
  for (const file of [...PAGE_FILES.map((f) => path.join(APP_DIR, f)), LAUNCHER_EXE]) {
    assert.ok(program.includes(fs.readFileSync(file)), `${path.relative(APP_DIR, file)} is not embedded as it is`);
  }
});

test('package.json carries the project version of CMakeLists.txt', () => {
  assert.equal(JSON.parse(fs.readFileSync(path.join(REPO_ROOT, 'package.json'), 'utf8')).version, VERSION);
});
