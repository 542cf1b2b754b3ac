'use strict';
// The program as a process, on folders the tests lay out in temporary folders.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const PROGRAM = path.resolve(__dirname, '../../cli/nestwork.js');

// { status, stdout, stderr }; `as` runs it as another user through setpriv.
function runNestwork(args, { cwd, env = {}, as = null } = {}) {
  const command = as ? 'setpriv' : process.execPath;
  const argv = as ? ['--reuid=' + as, '--regid=' + as, '--clear-groups', process.execPath, PROGRAM, ...args] : [PROGRAM, ...args];
  const run = spawnSync(command, argv, { cwd, env: Object.assign({ PATH: process.env.PATH }, env), encoding: 'utf8' });
  return { status: run.status, stdout: run.stdout, stderr: run.stderr };
}

// A temporary folder laid out from { 'src/': { 'a.ts': '' }, 'link@': 'target' }: "/" folders, "@" links.
function layout(tree, dir = fs.mkdtempSync(path.join(os.tmpdir(), 'nestwork-cli-'))) {
  for (const [key, value] of Object.entries(tree)) {
    if (key.endsWith('@')) {
      fs.symlinkSync(value, path.join(dir, key.slice(0, -1)));
    } else if (key.endsWith('/')) {
      fs.mkdirSync(path.join(dir, key.slice(0, -1)), { recursive: true });
      layout(value, path.join(dir, key.slice(0, -1)));
    } else {
      fs.writeFileSync(path.join(dir, key), value);
    }
  }
  return dir;
}

function remove(dir) {
  fs.rmSync(dir, { recursive: true, force: true });
}

module.exports = { PROGRAM, runNestwork, layout, remove };
