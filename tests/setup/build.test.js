'use strict';
// The built setup program: its size budget, with the whole payload inside it.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { APP_DIR, LAUNCHER_EXE, PAGE_FILES, SETUP_EXE } = require('./lib/setup-wine.js');

const SIZE_BUDGET = 1.5 * 1024 * 1024;

test('Nestwork-Setup.exe stays under 1.5 MiB and carries every payload file', () => {
  const program = fs.readFileSync(SETUP_EXE);
  assert.ok(program.length < SIZE_BUDGET, `${program.length} bytes is not under ${SIZE_BUDGET}`);
  for (const file of [...PAGE_FILES.map((f) => path.join(APP_DIR, f)), LAUNCHER_EXE]) {
    assert.ok(program.includes(fs.readFileSync(file)), `${path.relative(APP_DIR, file)} is not embedded as it is`);
  }
});
