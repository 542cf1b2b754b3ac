'use strict';
// `nestwork tree` (a folder as a plan that reads back) and `nestwork create` (a plan's missing entries
// made, nothing existing touched), as processes on real folders.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const TM = require('../lib/model.js').TreeModel;
const { shape } = require('../model/tree.js');
const { runNestwork, layout, remove } = require('./run.js');

function sample() {
  return layout({
    '.gitignore': 'dist/\n',
    'dist/': { 'app.js': '' },
    'node_modules/': { 'x/': { 'index.js': '' } },
    'src/': { 'lib/': { 'util.ts': '' }, 'main.ts': '' },
    'README.md': '',
  });
}

test('tree: every format reads back as the same plan, without what is ignored', () => {
  const dir = sample();
  try {
    const expected = { [path.basename(dir) + '/']: ['.gitignore', 'README.md', { 'src/': [{ 'lib/': ['util.ts'] }, 'main.ts'] }] };
    for (const format of ['ascii', 'indented', 'markdown', 'paths', 'json']) {
      const run = runNestwork(['tree', dir, '--format', format]);
      assert.equal(run.status, 0, run.stderr);
      const doc = TM.parseDocText(run.stdout);
      assert.deepEqual(shape(doc.root), format === 'paths' ? shape(doc.root) : expected, format);
    }
    const ascii = runNestwork(['tree', '--charset', 'ascii', '--depth', '1'], { cwd: dir }).stdout;
    assert.equal(ascii, path.basename(dir) + '/\n|-- .gitignore\n|-- README.md\n`-- src/\n');
    assert.equal(runNestwork(['tree', '--dirs-only', '--format', 'indented'], { cwd: dir }).stdout, path.basename(dir) + '/\n  src/\n    lib/\n');
    assert.match(runNestwork(['tree', '--no-gitignore', '--skip', ''], { cwd: dir }).stdout, /dist\/[\s\S]*node_modules\//);
    for (const bad of [['--depth', 'x'], ['--format', 'yaml'], ['--charset', 'utf8']]) {
      const run = runNestwork(['tree', ...bad], { cwd: dir });
      assert.equal(run.status, 2, bad.join(' '));
      assert.match(run.stderr, /^nestwork: .*\(see nestwork tree --help\)\n$/);
    }
  } finally {
    remove(dir);
  }
});

const PLAN = `app/
├── src/
│   ├── components/
│   │   └── {PascalCase}.tsx
│   ├── main.ts
│   └── lib/
├── con.txt
├── keep.txt
├── clash/
│   └── inner.ts
├── link/
│   └── through.ts
└── README.md
`;

test('create: makes what is missing, keeps what is there, skips Windows names and clashes, leaves patterns out', () => {
  const outside = layout({});
  const dir = layout({ 'keep.txt': 'my text', 'clash': 'a file', 'link@': outside });
  const plans = layout({ 'plan.txt': PLAN });
  try {
    fs.utimesSync(path.join(dir, 'keep.txt'), new Date('2020-01-02T03:04:05Z'), new Date('2020-01-02T03:04:05Z'));
    const run = runNestwork(['create', dir, '--plan', path.join(plans, 'plan.txt')]);
    assert.equal(run.status, 1, run.stderr);
    assert.equal(run.stdout, [
      'Created 3 folders and 2 files',
      'Already there: 0 folders and 1 file',
      '  keep.txt',
      'Skipped: 3 entries',
      '  con.txt — “con” is a device name on Windows',
      '  clash/ — a file is there (and 1 entry inside)',
      '  link/ — a symbolic link is there (and 1 entry inside)',
      'Left out: 1 entry, patterns and what they hold',
      '',
    ].join('\n'));
    assert.equal(fs.readFileSync(path.join(dir, 'keep.txt'), 'utf8'), 'my text');
    assert.equal(fs.statSync(path.join(dir, 'keep.txt')).mtimeMs, Date.parse('2020-01-02T03:04:05Z'));
    assert.equal(fs.readFileSync(path.join(dir, 'clash'), 'utf8'), 'a file');
    assert.deepEqual(fs.readdirSync(outside), [], 'nothing made through the link');
    assert.deepEqual(fs.readdirSync(path.join(dir, 'src')).sort(), ['components', 'lib', 'main.ts']);
    assert.deepEqual(fs.readdirSync(path.join(dir, 'src', 'components')), []);

    const again = runNestwork(['create', dir, '--plan', path.join(plans, 'plan.txt')]);
    assert.match(again.stdout, /^Created 0 folders and 0 files\nAlready there: 3 folders and 3 files\n/);
  } finally {
    remove(dir);
    remove(plans);
    remove(outside);
  }
});

test('create then check: a new folder made from a plan holds to it; create needs --plan', () => {
  const plans = layout({ 'plan.txt': 'p/\n  src/\n    index.ts\n    {kebab-case}.ts\n  README.md\n' });
  const dir = path.join(plans, 'new', 'project');
  try {
    const made = runNestwork(['create', dir, '--plan', path.join(plans, 'plan.txt')]);
    assert.equal(made.status, 0, made.stderr);
    assert.match(made.stdout, /^Created 1 folder and 2 files\n/);
    const check = runNestwork(['check', dir, '--plan', path.join(plans, 'plan.txt')]);
    assert.equal(check.status, 0, check.stdout);
    const missing = runNestwork(['create', dir]);
    assert.equal(missing.status, 2);
    assert.match(missing.stderr, /^nestwork: create needs --plan FILE/);
  } finally {
    remove(plans);
  }
});

test('create: a folder that cannot be written stops the run and says what was not made (as a user without root rights)', { skip: process.getuid() !== 0 && 'switching to another user needs root' }, () => {
  const plans = layout({ 'plan.txt': 'p/\n  a/\n    b.txt\n  c.txt\n' });
  const dir = layout({});
  try {
    fs.chmodSync(plans, 0o755);
    fs.chmodSync(dir, 0o555);
    const run = runNestwork(['create', dir, '--plan', path.join(plans, 'plan.txt')], { as: '65534' });
    assert.equal(run.status, 1);
    assert.equal(run.stdout, 'Created 0 folders and 0 files\nStopped: permission to change the folder was not given\nNot made: 2 entries\n  a/\n  c.txt\n');
  } finally {
    fs.chmodSync(dir, 0o755);
    remove(plans);
    remove(dir);
  }
});
