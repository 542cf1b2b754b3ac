'use strict';
// The ignore matcher held to git itself: a table of git's rules, then random rule sets and paths in a
// real scratch repository, each answer compared with `git check-ignore --no-index` (one git process).
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const fc = require('fast-check');
const TM = require('../lib/model.js').TreeModel;

// No user or system configuration: no global excludes file.
function gitEnv(home) {
  return { PATH: process.env.PATH, HOME: home, XDG_CONFIG_HOME: home, GIT_CONFIG_NOSYSTEM: '1', LC_ALL: 'C' };
}

function makeRepo() {
  const box = fs.mkdtempSync(path.join(os.tmpdir(), 'nestwork-ignore-'));
  const repo = path.join(box, 'repo');
  fs.mkdirSync(repo);
  const env = gitEnv(box);
  const init = spawnSync('git', ['init', '-q', repo], { env });
  assert.equal(init.status, 0, String(init.stderr));
  return { box, repo, env };
}

// The paths git ignores, from one `git check-ignore --no-index --stdin -v -n -z`.
function askGit({ repo, env }, paths) {
  const run = spawnSync('git', ['check-ignore', '--no-index', '--stdin', '-z', '-v', '-n'], {
    cwd: repo, env, input: paths.map((p) => p + '\0').join(''), maxBuffer: 1 << 28,
  });
  assert.ok(run.status === 0 || run.status === 1, String(run.stderr));
  const fields = run.stdout.toString('utf8').split('\0');
  const ignored = new Set();
  for (let i = 0; i + 3 < fields.length; i += 4) {
    const pattern = fields[i + 2];
    if (pattern !== '' && pattern[0] !== '!') ignored.add(fields[i + 3]);
  }
  return ignored;
}

// Writes `entries` ([path, isDir]) and the ignore files ({ base: text }) into the repository.
function lay(repo, entries, ignoreFiles) {
  for (const [p, isDir] of entries) {
    const full = path.join(repo, ...p.split('/'));
    fs.mkdirSync(isDir ? full : path.dirname(full), { recursive: true });
    if (!isDir) fs.writeFileSync(full, '');
  }
  for (const [base, text] of Object.entries(ignoreFiles)) {
    const file = base === '.git/info' ? path.join(repo, '.git', 'info', 'exclude') : path.join(repo, ...base.split('/').filter(Boolean), '.gitignore');
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, text);
  }
}

function modelFiles(ignoreFiles) {
  return Object.entries(ignoreFiles).map(([base, text]) => [base === '.git/info' ? -1 : base.split('/').filter(Boolean).length,
    TM.readIgnoreFile(text, base === '.git/info' ? '' : base)]).sort((a, b) => a[0] - b[0]).map(([, f]) => f);
}

// [rules by folder, path, is a folder, ignored]; each row is checked against git too.
const CASES = [
  [{ '': '*.log' }, 'a/b/debug.log', false, true],
  [{ '': '*.log\n!keep.log' }, 'keep.log', false, false],
  [{ '': '!keep.log\n*.log' }, 'keep.log', false, true],
  [{ '': '/build' }, 'build', true, true],
  [{ '': '/build' }, 'src/build', true, false],
  [{ '': 'build/' }, 'build', false, false],
  [{ '': 'build/' }, 'src/build', true, true],
  [{ '': 'build/' }, 'src/build/x.js', false, true],
  [{ '': 'doc/frotz' }, 'a/doc/frotz', false, false],
  [{ '': 'doc/frotz' }, 'doc/frotz', false, true],
  [{ '': '**/foo' }, 'a/b/foo', false, true],
  [{ '': '**/foo' }, 'foo', false, true],
  [{ '': 'abc/**' }, 'abc', true, false],
  [{ '': 'abc/**' }, 'abc/x/y', false, true],
  [{ '': 'a/**/b' }, 'a/b', false, true],
  [{ '': 'a/**/b' }, 'a/x/y/b', false, true],
  [{ '': 'a**b' }, 'axxb', false, true],
  [{ '': 'a/*' }, 'a/x/y', false, true],
  [{ '': 'a*/b' }, 'ax/y/b', false, false],
  [{ '': 'dir/\n!dir/keep' }, 'dir/keep', false, true],
  [{ '': 'dir/*\n!dir/keep' }, 'dir/keep', false, false],
  [{ '': '\\#hash' }, '#hash', false, true],
  [{ '': '#hash' }, '#hash', false, false],
  [{ '': '\\!bang' }, '!bang', false, true],
  [{ '': 'trail  ' }, 'trail', false, true],
  [{ '': 'trail\\ ' }, 'trail ', false, true],
  [{ '': 'x\\*y' }, 'x*y', false, true],
  [{ '': 'x\\*y' }, 'xay', false, false],
  [{ '': '[a-c]at' }, 'bat', false, true],
  [{ '': '[!a-c]at' }, 'bat', false, false],
  [{ '': '[^a-c]at' }, 'rat', false, true],
  [{ '': '[[:digit:]]x' }, '7x', false, true],
  [{ '': '[]]x' }, ']x', false, true],
  [{ '': '[a' }, '[a', false, false],
  [{ '': '?.txt' }, 'é.txt', false, false],
  [{ '': '??.txt' }, 'é.txt', false, true],
  [{ '': 'line\r\n*.tmp\r\n' }, 'a.tmp', false, true],
  [{ '': '*.log', sub: '!*.log' }, 'sub/a.log', false, false],
  [{ '': '!*.log', sub: '*.log' }, 'sub/a.log', false, true],
  [{ sub: '/x' }, 'sub/x', false, true],
  [{ sub: '/x' }, 'x', false, false],
  [{ '.git/info': 'secret', sub: '!secret' }, 'sub/secret', false, false],
  [{ '.git/info': 'secret' }, 'a/secret', false, true],
  [{ '': 'Build' }, 'build', false, false],
];

test('ignore rules: git\'s cases, and git agrees with each', () => {
  CASES.forEach(([files, p, isDir, expected], i) => {
    const repo = makeRepo();
    try {
      lay(repo.repo, [[p, isDir]], files);
      const label = JSON.stringify([files, p]);
      assert.equal(askGit(repo, [p]).has(p), expected, 'git: ' + label);
      assert.equal(TM.isIgnoredPath(modelFiles(files), p, isDir), expected, 'model: ' + label + ' #' + i);
    } finally {
      fs.rmSync(repo.box, { recursive: true, force: true });
    }
  });
});

test('ignore rules: isIgnoredEntry is the walk\'s step: files from the lowest precedence to the deepest', () => {
  const files = [TM.readIgnoreFile('*.tmp', ''), TM.readIgnoreFile('!keep.tmp\nlocal/', 'src')];
  assert.equal(TM.isIgnoredEntry(files, 'src', 'a.tmp', false), true);
  assert.equal(TM.isIgnoredEntry(files, 'src', 'keep.tmp', false), false);
  assert.equal(TM.isIgnoredEntry(files, 'src', 'local', true), true);
  assert.equal(TM.isIgnoredEntry(files, 'src', 'local', false), false);
  const folded = [TM.readIgnoreFile('Build/\n*.LOG', '', { ignoreCase: true })];
  assert.equal(TM.isIgnoredEntry(folded, '', 'build', true), true, 'as git with core.ignorecase');
  assert.equal(TM.isIgnoredEntry(folded, '', 'x.log', false), true);
  assert.equal(TM.isIgnoredEntry([TM.readIgnoreFile('/src/gen/', '')], 'src', 'gen', true), true, 'a rule with a path');
});

// ---------- random rule sets and paths against git ----------

const NAMES = ['a', 'b', 'ab', 'a.b', '.x', 'A', 'é', 'x*', 'a b', 'c.log', 'ba', '#c', '!d', 'b '];
const SEGMENTS = ['a', 'b', 'ab', '*', '?', '**', 'a*', '*.b', '*.log', '[ab]', '[!a]', '[a-c]*', '\\*', 'x\\*', 'a?', '.x',
  'A', 'é', '?*', '[[:alpha:]]', 'a b', '\\#c', '\\!d', 'b\\ ', '[', '*b'];

const ruleArb = fc.tuple(
  fc.constantFrom('', '', '', '!'),
  fc.constantFrom('', '', '/'),
  fc.array(fc.constantFrom(...SEGMENTS), { minLength: 1, maxLength: 3 }),
  fc.constantFrom('', '', '/', ' ', '  '),
).map(([bang, lead, segments, tail]) => bang + lead + segments.join('/') + tail);
const fileArb = fc.array(fc.oneof({ arbitrary: ruleArb, weight: 8 }, { arbitrary: fc.constantFrom('', '# note', '\\#c'), weight: 1 }),
  { minLength: 1, maxLength: 8 }).map((lines) => lines.join('\n'));
// Each entry into a folder made before it: [folder index, name, is a folder].
const treeArb = fc.array(fc.tuple(fc.nat(), fc.constantFrom(...NAMES), fc.boolean()), { minLength: 4, maxLength: 24 });
const caseArb = fc.record({ top: fileArb, inner: fc.option(fileArb), tree: treeArb }, { noNullPrototype: true });

function entriesOf(tree, base) {
  const folders = [base];
  const entries = new Map();
  for (const [at, name, isDir] of tree) {
    const parent = folders[at % folders.length];
    const p = parent + '/' + name;
    if (entries.has(p)) continue;
    entries.set(p, isDir);
    if (isDir) folders.push(p);
  }
  return [...entries];
}

test('ignore rules: 10,000 random paths under random rule sets answer as git does', () => {
  const CASES_COUNT = 1200;
  const samples = fc.sample(caseArb, { numRuns: CASES_COUNT, seed: 20 });
  const exclude = 'c1*/b\n*.b\n!c2*/*.b';
  const repo = makeRepo();
  try {
    const queries = [];
    samples.forEach((sample, i) => {
      const base = 'c' + i;
      const entries = entriesOf(sample.tree, base);
      const files = { [base]: sample.top };
      const folder = entries.find(([, isDir]) => isDir);
      if (sample.inner !== null && folder) files[folder[0]] = sample.inner;
      fs.mkdirSync(path.join(repo.repo, base));
      lay(repo.repo, entries, files);
      const model = [TM.readIgnoreFile(exclude, ''), ...modelFiles(files)];
      for (const [p, isDir] of entries) queries.push({ p, isDir, model, files });
    });
    lay(repo.repo, [], { '.git/info': exclude });
    assert.ok(queries.length >= 10000, `${queries.length} paths`);
    const ignored = askGit(repo, queries.map((q) => q.p));
    assert.ok(ignored.size > queries.length / 10 && ignored.size < queries.length * 0.9, `${ignored.size} ignored: a mix`);
    const differ = queries.filter((q) => TM.isIgnoredPath(q.model, q.p, q.isDir) !== ignored.has(q.p));
    assert.deepEqual(differ.slice(0, 5).map((q) => [q.p, q.isDir, q.files, ignored.has(q.p)]), []);
  } finally {
    fs.rmSync(repo.box, { recursive: true, force: true });
  }
});
