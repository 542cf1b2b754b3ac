'use strict';
// The plan as folders and files on disk: the Windows name check, the entry list that the zip is made
// from, and the shell script, which is also run for real under bash and dash.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const fc = require('fast-check');
const TM = require('../lib/model.js').TreeModel;
const { build, EDIT_OPS, runEdit } = require('./tree.js');

const DEVICE = (name) => `“${name}” is a device name on Windows`;
const CHAR = (c) => `Windows does not allow “${c}” in a name`;
const CONTROL = 'Windows does not allow control characters in a name';
const TRAILING = 'Windows drops a dot or space at the end of a name';
const SAME = 'Another entry in this folder has the same name';
const CASE = (other) => `Windows sees this as the same name as “${other}”`;

// Each name alone in a folder: what the check says about it ('' for a name Windows takes).
const NAMES = [
  ['README.md', ''], ['con', DEVICE('con')], ['CON', DEVICE('CON')], ['Prn', DEVICE('Prn')], ['aux', DEVICE('aux')],
  ['NUL', DEVICE('NUL')], ['nul.txt', DEVICE('nul')], ['con.tar.gz', DEVICE('con')], ['COM1', DEVICE('COM1')],
  ['com9.log', DEVICE('com9')], ['LPT1', DEVICE('LPT1')], ['lpt9', DEVICE('lpt9')], ['COM¹', DEVICE('COM¹')],
  ['com³.txt', DEVICE('com³')], ['LPT²', DEVICE('LPT²')], ['COM0', ''], ['COM10', ''], ['LPT', ''], ['console', ''],
  ['nul-device', ''], ['con_', ''], ['auxiliary.txt', ''], ['my.con', ''],
  ['a<b', CHAR('<')], ['a>b', CHAR('>')], ['a:b', CHAR(':')], ['say "hi"', CHAR('"')], ['a|b', CHAR('|')],
  ['why?', ''], ['*.log', ''], ['{PascalCase}.tsx', ''], ['a\\b', CHAR('\\')], ['a/b', CHAR('/')], ['tab\there', CONTROL],
  ['line\nbreak', CONTROL], ['nul\u0000byte', CONTROL], ['bell\u0007', CONTROL], ['del\u007f', ''],
  ['ends.', TRAILING], ['ends ', TRAILING], ['.', TRAILING], ['..', TRAILING], ['...', TRAILING],
  ['.gitignore', ''], ['$(touch pwned)', ''], ["'; rm -rf ~ '", ''], ['`id`', ''], ['-rf', ''], ['~x', ''],
  ['Проект', ''], ['名前.txt', ''], ['a b', ''],
];

test('names check: each name alone', async (t) => {
  for (const [name, reason] of NAMES) {
    await t.test(JSON.stringify(name), () => {
      const child = TM.node(name, TM.FILE);
      const root = TM.node('root', TM.FOLDER, [child]);
      const problems = TM.findWindowsNameProblems(root);
      assert.equal(problems.get(child.id) || '', reason);
      assert.equal(problems.size, reason ? 1 : 0);
    });
  }
});

test('names check: siblings equal when letter case is ignored are all warned, in every folder', () => {
  const root = build({ 'web/': ['README.md', 'readme.md', 'Readme.MD', 'main.ts', 'src', { 'src/': ['a', 'A', 'b'] },
    { 'lib/': ['x', 'x'] }] }, TM);
  const [upper, lower, mixed, main, srcFile, srcFolder, lib] = root.children;
  const problems = TM.findWindowsNameProblems(root);
  assert.equal(problems.get(upper.id), CASE('Readme.MD'));
  assert.equal(problems.get(lower.id), CASE('README.md'));
  assert.equal(problems.get(mixed.id), CASE('README.md'));
  assert.equal(problems.get(srcFile.id), SAME, 'a file and a folder of one name');
  assert.equal(problems.get(srcFolder.id), SAME);
  assert.equal(problems.get(srcFolder.children[0].id), CASE('A'));
  assert.equal(problems.get(srcFolder.children[1].id), CASE('a'));
  assert.equal(problems.get(lib.children[0].id), SAME);
  assert.equal(problems.get(lib.children[1].id), SAME);
  assert.equal(problems.has(main.id), false);
  assert.equal(problems.has(srcFolder.children[2].id), false);
  assert.equal(problems.size, 9);
});

test('names check: a name\'s own problem comes before its clash; the root and deep entries are checked', () => {
  const root = build({ 'CON/': ['a:b', 'A:B', { 'deep/': [{ 'deeper/': ['nul.txt'] }] }] }, TM);
  const problems = TM.findWindowsNameProblems(root);
  assert.equal(problems.get(root.id), DEVICE('CON'));
  assert.equal(problems.get(root.children[0].id), CHAR(':'));
  assert.equal(problems.get(root.children[1].id), CHAR(':'));
  assert.equal(problems.get(root.children[2].children[0].children[0].id), DEVICE('nul'));
  assert.equal(problems.size, 4);
});

test('names check: a root file, and a plan without problems', () => {
  assert.equal(TM.findWindowsNameProblems(TM.node('notes.', TM.FILE)).size, 1);
  assert.equal(TM.findWindowsNameProblems(TM.starterDoc().root).size, 0);
});

// Names that clash in letter case or are refused on their own, so that most edits change a mark.
const CLASHING = ['a', 'A', 'b', 'con', 'x.', 'B'];

test('names check: after any edit, undo and redo, the updated check equals a whole check', () => {
  const step = fc.record({
    op: fc.constantFrom(...EDIT_OPS, 'undo', 'redo'),
    a: fc.nat(), b: fc.nat(), c: fc.nat(),
  });
  const entries = (map) => [...map].sort((x, y) => (x[0] < y[0] ? -1 : 1));
  fc.assert(fc.property(fc.array(step, { maxLength: 40 }), (steps) => {
    const root = build({ 'con/': ['a', { 'A/': ['b', 'B'] }, { 'b/': [] }, 'x.'] }, TM);
    const problems = TM.findWindowsNameProblems(root);
    const undos = [];
    const redos = [];
    for (const s of steps) {
      const name = CLASHING[s.c % CLASHING.length];
      let result;
      if (s.op === 'undo' || s.op === 'redo') {
        const [from, to] = s.op === 'undo' ? [undos, redos] : [redos, undos];
        if (!from.length) continue;
        result = TM.applyChange(root, from.pop());
        assert.equal(result.done, true);
        to.push(result.undo);
      } else {
        const inner = TM.node(CLASHING[s.b % CLASHING.length], TM.FILE);
        const child = s.c % 2 ? TM.node(name, TM.FILE) : TM.node(name, TM.FOLDER, [inner]);
        result = runEdit(TM, root, s, child, name);
      }
      if (!result.done) continue;
      if (s.op !== 'undo' && s.op !== 'redo') {
        undos.push(result.undo);
        redos.length = 0;
      }
      assert.equal(TM.updateWindowsNameProblems(problems, root, result.undo), true, s.op);
      assert.deepEqual(entries(problems), entries(TM.findWindowsNameProblems(root)), s.op);
    }
  }), { numRuns: 400 });
});

test('names check: a record it cannot place asks for a whole check', () => {
  const root = build({ 'web/': ['a', 'A'] }, TM);
  const problems = TM.findWindowsNameProblems(root);
  for (const record of [null, { op: 'doc', doc: {} }, { op: 'rename', id: 'gone' }, { op: 'remove', id: root.id },
    { op: 'insert', parentId: 'gone', node: TM.node('x', TM.FILE) }, { op: 'order', orders: [{ id: 'gone' }] }]) {
    assert.equal(TM.updateWindowsNameProblems(problems, root, record), false, JSON.stringify(record));
  }
});

test('entry list: paths in pre-order; names that are no single segment left out with what is inside', () => {
  const root = build({ 'web/': [{ 'src/': ['main.ts', { '../': ['evil'] }] }, '.', 'a/b', 'c\\d', 'nul\u0000x',
    'CON', '...', 'ok.txt'] }, TM);
  const { entries, leftOut } = TM.listEntries(root);
  assert.deepEqual(entries, [
    { path: 'web', type: 'folder' }, { path: 'web/src', type: 'folder' }, { path: 'web/src/main.ts', type: 'file' },
    { path: 'web/CON', type: 'file' }, { path: 'web/...', type: 'file' }, { path: 'web/ok.txt', type: 'file' },
  ]);
  assert.equal(leftOut, 6);
  assert.deepEqual(TM.listEntries(TM.node('README.md', TM.FILE)).entries, [{ path: 'README.md', type: 'file' }]);
  assert.deepEqual(TM.listEntries(TM.node('..', TM.FOLDER)), { entries: [], leftOut: 1, patterns: 0 });
});

test('shell script: the example, line by line', () => {
  const root = build({ 'web/': [{ 'src/': ['main.ts', { 'util/': [] }] }, "it's.md"] }, TM);
  assert.equal(TM.toShellScript(root), [
    '#!/bin/sh',
    'set -eu',
    '# Makes the planned folders and empty files here; anything already there is left as it is.',
    'set -C',
    'new_file() { [ -e "$1" ] || [ -L "$1" ] || : > "$1"; }',
    "mkdir -p './web'",
    "mkdir -p './web/src'",
    "mkdir -p './web/src/util'",
    "new_file './web/src/main.ts'",
    "new_file './web/it'\\''s.md'",
  ].join('\n'));
  assert.equal(TM.toShellScript(TM.node('-rf', TM.FILE)).split('\n').pop(), "new_file './-rf'");
});

// ---------- the script run for real ----------

const HOSTILE = ['$(touch pwned)', '`touch pwned2`', "'; rm -rf ~ '", '-rf', '*', '~x', '$HOME', '"quoted"',
  'semi;colon', 'a\nnewline', '&& touch pwned3', '|| touch pwned4', '> out', 'tab\there', 'ünï cödé'];

function hostilePlan() {
  const kids = HOSTILE.map((name) => TM.node(name, TM.FILE));
  const folder = TM.node('$(touch pwned-dir)', TM.FOLDER, [TM.node('inner *', TM.FILE), TM.node('-p', TM.FOLDER)]);
  return TM.node('-my project', TM.FOLDER, [folder, ...kids, TM.node('keep.txt', TM.FILE),
    TM.node('..', TM.FOLDER, [TM.node('escaped', TM.FILE)]), TM.node('..\\..\\back', TM.FILE)]);
}

// Every path under `dir` with its kind, bytes and modification time.
function snapshot(dir) {
  const out = {};
  (function visit(at) {
    for (const entry of fs.readdirSync(at, { withFileTypes: true })) {
      const full = path.join(at, entry.name);
      const stat = fs.statSync(full);
      out[path.relative(dir, full)] = entry.isDirectory() ? ['dir', stat.mtimeMs] : ['file', fs.readFileSync(full, 'latin1'), stat.mtimeMs];
      if (entry.isDirectory()) visit(full);
    }
  })(dir);
  return out;
}

for (const shell of ['bash', 'dash']) {
  test(`shell script under ${shell}: hostile names made as they are, nothing run, nothing existing changed, twice the same`, () => {
    const box = fs.mkdtempSync(path.join(os.tmpdir(), `nestwork-sh-${shell}-`));
    const work = path.join(box, 'work');
    const home = path.join(box, 'home');
    try {
      fs.mkdirSync(work);
      fs.mkdirSync(home);
      fs.writeFileSync(path.join(home, 'precious'), 'home file');
      const root = hostilePlan();
      const script = path.join(box, 'plan.sh');
      fs.writeFileSync(script, TM.toShellScript(root));
      // A file of the plan is there already, with its own bytes and an old time.
      fs.mkdirSync(path.join(work, '-my project'));
      const kept = path.join(work, '-my project', 'keep.txt');
      fs.writeFileSync(kept, 'do not touch');
      fs.utimesSync(kept, new Date('2020-01-02T03:04:05Z'), new Date('2020-01-02T03:04:05Z'));
      const env = { PATH: process.env.PATH, HOME: home };
      execFileSync(shell, [script], { cwd: work, env, stdio: 'pipe' });

      const made = snapshot(work);
      // Names with * are patterns, left out.
      const literal = HOSTILE.filter((n) => !n.includes('*'));
      const expected = ['-my project', '-my project/$(touch pwned-dir)', '-my project/$(touch pwned-dir)/-p',
        ...literal.map((n) => `-my project/${n}`), '-my project/keep.txt'];
      assert.deepEqual(Object.keys(made).sort(), expected.sort());
      assert.deepEqual(made['-my project/keep.txt'], ['file', 'do not touch', Date.parse('2020-01-02T03:04:05Z')]);
      for (const name of literal) assert.equal(made[`-my project/${name}`][1], '', `${JSON.stringify(name)} is an empty file`);
      assert.deepEqual(fs.readdirSync(box).sort(), ['home', 'plan.sh', 'work'], 'nothing beside the working folder');
      assert.deepEqual(fs.readdirSync(home), ['precious'], 'nothing ran in the home folder');

      execFileSync(shell, [script], { cwd: work, env, stdio: 'pipe' });
      assert.deepEqual(snapshot(work), made, 'a second run changes nothing');
    } finally {
      fs.rmSync(box, { recursive: true, force: true });
    }
  });
}

test('shell script: a file where a folder is planned stops the script without changing that file', () => {
  const box = fs.mkdtempSync(path.join(os.tmpdir(), 'nestwork-sh-clash-'));
  try {
    const root = build({ 'web/': [{ 'src/': ['main.ts'] }] }, TM);
    fs.writeFileSync(path.join(box, 'plan.sh'), TM.toShellScript(root));
    fs.mkdirSync(path.join(box, 'web'));
    fs.writeFileSync(path.join(box, 'web', 'src'), 'a file');
    assert.throws(() => execFileSync('dash', ['plan.sh'], { cwd: box, stdio: 'pipe' }));
    assert.equal(fs.readFileSync(path.join(box, 'web', 'src'), 'utf8'), 'a file');
  } finally {
    fs.rmSync(box, { recursive: true, force: true });
  }
});
