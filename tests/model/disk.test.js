'use strict';
// The plan as folders and files on disk: the Windows name check, the entry list that the zip is made
// from, and the shell script, which is also run for real under bash and dash.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync, spawnSync } = require('node:child_process');
const fc = require('fast-check');
const { TreeModel: TM, Planner } = require('../lib/model.js');
const { exportFileName } = Planner.need('disk');
const { build, EDIT_OPS, runEdit } = require('./tree.js');

const DEVICE = (name) => `“${name}” is a device name on Windows`;
const CHAR = (c) => `Windows does not allow “${c}” in a name`;
const CONTROL = 'Windows does not allow control characters in a name';
const TRAILING = 'Windows drops a dot or space at the end of a name';
const SAME = 'Another entry in this folder has the same name';
const LONG = 'Longer than 255 bytes in UTF-8: too long for most file systems';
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
  // 255 bytes of UTF-8 at most, whatever the characters: 1, 2, 3 or 4 bytes each; a lone surrogate as U+FFFD
  ['a'.repeat(255), ''], ['a'.repeat(256), LONG], ['é'.repeat(127) + 'a', ''], ['é'.repeat(128), LONG],
  ['名'.repeat(85), ''], ['名'.repeat(85) + 'a', LONG], ['😀'.repeat(63) + 'abc', ''], ['😀'.repeat(64), LONG],
  ['\ud800'.repeat(85), ''], ['\udc00'.repeat(86), LONG], ['a:' + 'b'.repeat(300), CHAR(':')],
];

test('names check: each name alone', async (t) => {
  for (const [name, reason] of NAMES) {
    const title = name.length > 40 ? `${JSON.stringify(name.slice(0, 6))}… (${Buffer.byteLength(name)} bytes)` : JSON.stringify(name);
    await t.test(title, () => {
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

test('names check: a root folder named "." is the folder the plan goes into, not a name; a file "." is one', () => {
  const root = build({ './': ['.', '..', { 'src/': ['.'] }] }, TM);
  const problems = TM.findWindowsNameProblems(root);
  assert.deepEqual([...problems.values()], [TRAILING, TRAILING, TRAILING]);
  assert.equal(problems.has(root.id), false);
  assert.equal(TM.findWindowsNameProblems(TM.node('.', TM.FILE)).size, 1);
  assert.equal(TM.findWindowsNameProblems(TM.node('..', TM.FOLDER)).size, 1);
  // Renamed to "." and back, and made a file: the updated check follows.
  const top = build({ 'web/': [] }, TM);
  const found = TM.findWindowsNameProblems(top);
  for (const edit of [() => TM.renameNode(top, top.id, '.'), () => TM.setType(top, top.id, TM.FILE),
    () => TM.setType(top, top.id, TM.FOLDER), () => TM.renameNode(top, top.id, 'web')]) {
    const result = edit();
    assert.equal(TM.updateWindowsNameProblems(found, top, result.undo), true);
    assert.deepEqual([...found], [...TM.findWindowsNameProblems(top)]);
  }
});

test('names check: a root file, and a plan without problems', () => {
  assert.equal(TM.findWindowsNameProblems(TM.node('notes.', TM.FILE)).size, 1);
  assert.equal(TM.findWindowsNameProblems(TM.starterDoc().root).size, 0);
});

// Names that clash in letter case or are refused on their own, so that most edits change a mark.
const CLASHING = ['a', 'A', 'b', 'con', 'x.', 'B', '.', 'ü'.repeat(128)];

test('names check: after any edit, undo and redo, the updated check equals a whole check', () => {
  const step = fc.record({
    op: fc.constantFrom(...EDIT_OPS, 'undo', 'redo'),
    a: fc.nat(), b: fc.nat(), c: fc.nat(),
  });
  const entries = (map) => [...map].sort((x, y) => (x[0] < y[0] ? -1 : 1));
  fc.assert(fc.property(fc.array(step, { maxLength: 40 }), fc.constantFrom('con/', './'), (steps, top) => {
    const root = build({ [top]: ['a', { 'A/': ['b', 'B'] }, { 'b/': [] }, 'x.'] }, TM);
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

const LEFT = {
  dot: '“.” stands for the folder itself', up: '“..” stands for the folder above', slash: 'a name cannot hold “/”',
  backslash: 'a name cannot hold “\\”', nul: 'a name cannot hold a NUL', colon: '“:” names a drive or a stream on Windows',
  long: LONG, file: 'a file of the same name comes before it', folder: 'a folder of the same name comes before it',
  path: 'the path is longer than the 65,535 bytes a zip can hold',
};
const out = (path, type, reason, inside = 0) => ({ path, type, reason: LEFT[reason], inside });

test('entry list: paths in pre-order; an entry that cannot be made is left out with what is inside, and why', () => {
  const long = 'x'.repeat(256);
  const root = build({ 'web/': [{ 'src/': ['main.ts', { '../': ['evil', { 'deeper/': ['e'] }] }] }, '.', 'a/b', 'c\\d',
    'nul\u0000x', 'C:', 'a:b', { [`${long}/`]: ['in'] }, 'CON', '...', 'ok.txt', 'ok.txt', { 'ok.txt/': ['x'] },
    { 'src/': ['util.ts', 'main.ts'] }, 'src', 'lone\ud800', 'lone\udc00', { 'pair\ud800/': ['a'] }, { 'pair\udbff/': ['a', 'b'] }] }, TM);
  const { entries, leftOut } = TM.listEntries(root);
  assert.deepEqual(entries, [
    { path: 'web', type: 'folder' }, { path: 'web/src', type: 'folder' }, { path: 'web/src/main.ts', type: 'file' },
    { path: 'web/CON', type: 'file' }, { path: 'web/...', type: 'file' }, { path: 'web/ok.txt', type: 'file' },
    { path: 'web/src/util.ts', type: 'file' }, { path: 'web/lone\ud800', type: 'file' },
    { path: 'web/pair\ud800', type: 'folder' }, { path: 'web/pair\ud800/a', type: 'file' }, { path: 'web/pair\udbff/b', type: 'file' },
  ]);
  assert.deepEqual(leftOut, [
    out('web/src/..', 'folder', 'up', 3), out('web/.', 'file', 'dot'), out('web/a/b', 'file', 'slash'),
    out('web/c\\d', 'file', 'backslash'), out('web/nul\u0000x', 'file', 'nul'), out('web/C:', 'file', 'colon'),
    out('web/a:b', 'file', 'colon'), out(`web/${long}`, 'folder', 'long', 1), out('web/ok.txt', 'file', 'file'),
    out('web/ok.txt', 'folder', 'file', 1), out('web/src/main.ts', 'file', 'file'), out('web/src', 'file', 'folder'),
    out('web/lone\udc00', 'file', 'file'), out('web/pair\udbff/a', 'file', 'file'),
  ]);
  assert.deepEqual(TM.listEntries(TM.node('README.md', TM.FILE)).entries, [{ path: 'README.md', type: 'file' }]);
  assert.deepEqual(TM.listEntries(TM.node('..', TM.FOLDER)), { entries: [], leftOut: [out('..', 'folder', 'up')], patterns: 0 });
});

test('entry list: repeats are found among many siblings too, in a folder and in one merged into it', () => {
  const many = Array.from({ length: 40 }, (_, i) => `f${i}`);
  const root = build({ 'web/': [{ 'big/': many }, { 'big/': ['f39', { 'f7/': [] }, 'new'] }, ...many.slice(0, 20), 'f3'] }, TM);
  const { entries, leftOut } = TM.listEntries(root);
  assert.equal(entries.length, 1 + 1 + 40 + 1 + 20);
  assert.deepEqual(leftOut, [out('web/big/f39', 'file', 'file'), out('web/big/f7', 'folder', 'file'), out('web/f3', 'file', 'file')]);
});

test('entry list: a root folder named "." gives its entries at the top; a root file "." is left out', () => {
  const root = build({ './': [{ 'src/': ['main.ts'] }, 'README.md', '.', 'a:b'] }, TM);
  assert.deepEqual(TM.listEntries(root), {
    entries: [{ path: 'src', type: 'folder' }, { path: 'src/main.ts', type: 'file' }, { path: 'README.md', type: 'file' }],
    leftOut: [out('.', 'file', 'dot'), out('a:b', 'file', 'colon')], patterns: 0,
  });
  assert.deepEqual(TM.listEntries(TM.node('.', TM.FILE)), { entries: [], leftOut: [out('.', 'file', 'dot')], patterns: 0 });
});

// Folders of 254-byte names, `levels` deep, around what `inner` gives: a path of k levels has 255·k - 1 bytes.
function deepPlan(levels, inner) {
  let kids = inner;
  for (let i = levels; i >= 1; i--) kids = [TM.node(String(i).padStart(3, '0') + 'é'.repeat(125) + 'x', TM.FOLDER, kids)];
  return kids[0];
}

test('entry list: a path longer than a zip holds (65,535 bytes, a folder\'s with its "/") is left out with what is inside', () => {
  const bytes = (e) => Buffer.byteLength(e.path) + (e.type === TM.FOLDER ? 1 : 0);
  const deep = TM.listEntries(deepPlan(258, [TM.node('leaf.txt', TM.FILE)]));
  assert.equal(deep.entries.length, 257);
  assert.equal(bytes(deep.entries[256]), 65535, 'the deepest folder made is exactly at the limit');
  assert.deepEqual(deep.leftOut.map((e) => [e.type, e.reason, e.inside, bytes(e)]), [[TM.FOLDER, LEFT.path, 1, 65790]]);
  const files = TM.listEntries(deepPlan(256, [TM.node('f'.repeat(255), TM.FILE), TM.node('g'.repeat(254), TM.FOLDER,
    [TM.node('h', TM.FILE)])]));
  assert.deepEqual(files.entries.slice(256).map(bytes), [65535, 65535], 'a file and a folder exactly at the limit');
  assert.deepEqual(files.leftOut.map((e) => [e.type, bytes(e)]), [[TM.FILE, 65536]]);
});

test('shell script: the example, line by line', () => {
  const root = build({ 'web/': [{ 'src/': ['main.ts', { 'util/': [] }] }, "it's.md"] }, TM);
  assert.equal(TM.toShellScript(root), [
    '#!/bin/sh',
    'set -eu',
    '# Makes the planned folders and empty files here; anything already there is left as it is.',
    '# It stops at a symbolic link where a folder is planned: nothing is made through one.',
    'set -C',
    'new_dir() {',
    '  if [ -L "$1" ]; then printf \'%s\\n\' "Stopped: $1 is a symbolic link; nothing was made through it" >&2; exit 1; fi',
    '  [ -d "$1" ] || mkdir "$1"',
    '}',
    'new_file() { [ -e "$1" ] || [ -L "$1" ] || : > "$1"; }',
    "new_dir './web'",
    "new_dir './web/src'",
    "new_dir './web/src/util'",
    "new_file './web/src/main.ts'",
    "new_file './web/it'\\''s.md'",
  ].join('\n'));
  assert.equal(TM.toShellScript(TM.node('-rf', TM.FILE)).split('\n').pop(), "new_file './-rf'");
  assert.deepEqual(TM.toShellScript(build({ './': [{ 'src/': ['a.ts'] }, 'b:c'] }, TM)).split('\n').slice(-2),
    ["new_dir './src'", "new_file './src/a.ts'"], 'a root "." is the folder it runs in');
});

test('export file names: the root name in lower case, other runs as "-"; "nestwork" for nothing or only dots', () => {
  for (const [name, ext, file] of [['My Project', 'zip', 'my-project-nestwork.zip'], ['web_app.v2', 'sh', 'web_app.v2-nestwork.sh'],
    ['.', 'zip', 'nestwork-nestwork.zip'], ['..', 'txt', 'nestwork-nestwork.txt'], ['', 'json', 'nestwork-nestwork.json'],
    ['.github', 'md', '.github-nestwork.md'], ['Проект', 'txt', '--nestwork.txt'], ['My Project!', 'txt', 'my-project--nestwork.txt']]) {
    assert.equal(exportFileName(name, ext), file, JSON.stringify(name));
  }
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

// A scratch folder holding `work` (where the script runs) and `outside` beside it.
function inScratch(label, body) {
  const box = fs.mkdtempSync(path.join(os.tmpdir(), `nestwork-sh-${label}-`));
  try {
    fs.mkdirSync(path.join(box, 'work'));
    fs.mkdirSync(path.join(box, 'outside'));
    return body(path.join(box, 'work'), path.join(box, 'outside'), box);
  } finally {
    fs.rmSync(box, { recursive: true, force: true });
  }
}

// Every path under `dir`, sorted; a link as "path -> target", never followed.
function listPaths(dir) {
  const out = [];
  (function visit(at) {
    for (const entry of fs.readdirSync(at, { withFileTypes: true })) {
      const full = path.join(at, entry.name);
      const rel = path.relative(dir, full);
      if (entry.isSymbolicLink()) out.push(`${rel} -> ${fs.readlinkSync(full)}`);
      else out.push(rel);
      if (entry.isDirectory()) visit(full);
    }
  })(dir);
  return out.sort();
}

// Runs the plan's script in `work`: its exit status, what it said and what is in `work` afterwards.
function runScript(shell, root, work) {
  const script = path.join(work, '..', 'plan.sh');
  fs.writeFileSync(script, TM.toShellScript(root));
  const run = spawnSync(shell, [script], { cwd: work, encoding: 'utf8' });
  return { status: run.status, stderr: run.stderr, made: listPaths(work) };
}

const LINKED = { 'proj/': [{ 'a/': ['a.txt'] }, { 'r/': ['inside.txt', { 'deep/': ['d.txt'] }] }, 'z.txt'] };
const STOPPED = (at) => `Stopped: ${at} is a symbolic link; nothing was made through it\n`;

// Where the link stands, what it points to, the plan, and where the script stops.
const LINK_CASES = [
  ['a link to a folder outside, where a folder is planned', 'proj/r', '../../outside', LINKED, './proj/r'],
  ['a link to a folder inside the plan', 'proj/r', 'a', LINKED, './proj/r'],
  ['a dangling link', 'proj/r', '../../outside/none', LINKED, './proj/r'],
  ['the plan\'s top folder a link', 'proj', '../outside', LINKED, './proj'],
  ['a link at the top of a root "."', 'r', '../outside', { './': [{ 'r/': ['x'] }] }, './r'],
];

for (const shell of ['bash', 'dash']) {
  test(`shell script under ${shell}: a link where a folder is planned stops it with a message; nothing lands through it`, async (t) => {
    for (const [label, at, target, outline, stop] of LINK_CASES) {
      await t.test(label, () => inScratch('link', (work, outside) => {
        fs.mkdirSync(path.join(work, 'proj'), { recursive: true });
        if (at !== 'proj') fs.mkdirSync(path.join(work, 'proj', 'a'));
        else fs.rmdirSync(path.join(work, 'proj'));
        fs.symlinkSync(target, path.join(work, at));
        const before = listPaths(work);
        const run = runScript(shell, build(outline, TM), work);
        assert.equal(run.status, 1);
        assert.equal(run.stderr, STOPPED(stop));
        assert.deepEqual(fs.readdirSync(outside), [], 'nothing outside');
        assert.deepEqual(run.made, before, 'nothing new: the folders before the link were there, and files come last');
      }));
    }
  });

  test(`shell script under ${shell}: a link where a file is planned is left as it is, and nothing is written through it`, () => inScratch('file-link', (work, outside) => {
    fs.writeFileSync(path.join(outside, 'kept.txt'), 'outside');
    fs.mkdirSync(path.join(work, 'proj'));
    fs.symlinkSync('../../outside/kept.txt', path.join(work, 'proj', 'z.txt'));
    fs.symlinkSync('../../outside/new.txt', path.join(work, 'proj', 'a.txt'));
    const run = runScript(shell, build({ 'proj/': ['a.txt', 'z.txt', 'b.txt'] }, TM), work);
    assert.deepEqual([run.status, run.stderr], [0, '']);
    assert.deepEqual(fs.readdirSync(outside), ['kept.txt']);
    assert.equal(fs.readFileSync(path.join(outside, 'kept.txt'), 'utf8'), 'outside');
    assert.ok(fs.statSync(path.join(work, 'proj', 'b.txt')).isFile());
  }));

  test(`shell script under ${shell}: names over 255 bytes and names with ":" are left out, and every other entry is made`, () => inScratch('long', (work) => {
    const fits = 'ü'.repeat(126) + '.md'; // 255 bytes
    const root = build({ './': [{ 'web/': ['a'.repeat(256), { [`${'b'.repeat(300)}/`]: ['x'] }, 'a:b', 'C:', fits,
      { 'src/': ['main.ts'] }] }, 'z-last.txt'] }, TM);
    const run = runScript(shell, root, work);
    assert.deepEqual([run.status, run.stderr], [0, '']);
    assert.deepEqual(run.made, ['web', `web/${fits}`, 'web/src', 'web/src/main.ts', 'z-last.txt'].sort());
  }));
}
