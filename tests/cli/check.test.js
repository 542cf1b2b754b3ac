'use strict';
// `nestwork check` as a process on real folders: findings and exit codes, plans in every form,
// .gitignore at several levels, links, unreadable folders, and the output formats (SARIF validated).
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const Ajv = require('ajv-draft-04');
const addFormats = require('ajv-formats');
const { runNestwork, layout, remove } = require('./run.js');

const SARIF_SCHEMA = require('@microsoft/jest-sarif/lib/schemas/sarif-2.1.0-rtm.5.json');

const README = `# Demo app

A line of prose.

\`\`\`sh
npm install
\`\`\`

## Project structure

\`\`\`
demo/
├── src/
│   ├── components/
│   │   └── {PascalCase}.tsx
│   └── index.ts
├── package.json
└── README.md
\`\`\`

## Other layout

- docs/
  - guide.md
`;

function project(extra = {}) {
  return layout(Object.assign({
    'README.md': README,
    'package.json': '{}',
    'src/': { 'index.ts': '', 'components/': { 'Button.tsx': '', 'Card.tsx': '' } },
  }, extra));
}

test('check: a folder that holds to its README\'s tree exits 0; each difference is a line and exit 1', () => {
  const dir = project();
  try {
    const ok = runNestwork(['check'], { cwd: dir });
    assert.equal(ok.status, 0, ok.stderr);
    assert.match(ok.stdout, /^The folder holds to the plan · 7 entries read in \d+\.\d\d s\n$/);
    assert.equal(ok.stderr, '');

    fs.writeFileSync(path.join(dir, 'src', 'components', 'text-field.tsx'), '');
    fs.rmSync(path.join(dir, 'package.json'));
    fs.mkdirSync(path.join(dir, 'src', 'index.ts.d'));
    const bad = runNestwork(['check', dir]);
    assert.equal(bad.status, 1);
    const lines = bad.stdout.trimEnd().split('\n');
    assert.deepEqual(lines.slice(0, -1), [
      'src/components/text-field.tsx: unplanned — expected {PascalCase}.tsx',
      'src/index.ts.d/: unplanned',
      './: missing — package.json',
    ]);
    assert.match(lines.at(-1), /^3 findings: 1 missing, 2 unplanned · 8 entries read in /);
  } finally {
    remove(dir);
  }
});

test('check: plans in every form, a heading picked by its anchor, and the default files', () => {
  const dir = project({ 'docs/': { 'guide.md': '' } });
  try {
    const plans = layout({
      'plan.txt': 'x/\n  src/\n    components/\n      Button.tsx\n      Card.tsx\n    index.ts\n  docs/\n    guide.md\n  package.json\n  README.md\n',
      'plan.json': JSON.stringify({ version: 1, root: { name: 'x', children: [
        { name: 'src', children: [{ name: 'components', children: [{ name: '*.tsx', type: 'file' }] }, { name: 'index.ts', type: 'file' }] },
        { name: 'docs', children: [{ name: 'guide.md', type: 'file' }] }, { name: 'package.json', type: 'file' },
        { name: 'README.md', type: 'file' }, { name: 'more.md', type: 'file' }] } }),
      'paths.txt': 'src/\nsrc/index.ts\nREADME.md\n',
    });
    const plan = (name) => path.join(plans, name);
    const cases = [
      [['--plan', plan('plan.txt')], 0, ''],
      [['--plan', plan('plan.json')], 1, './: missing — more.md'],
      [['--plan', plan('paths.txt')], 1, 'src/components/: unplanned'],
      [['--plan', path.join(dir, 'README.md') + '#other-layout'], 1, './: missing — guide.md'],
      [['--plan', path.join(dir, 'README.md') + '#project-structure'], 1, 'docs/: unplanned'],
    ];
    for (const [args, status, first] of cases) {
      const run = runNestwork(['check', dir, ...args]);
      assert.equal(run.status, status, args.join(' ') + ': ' + run.stderr + run.stdout);
      if (first) assert.equal(run.stdout.split('\n')[0], first, args.join(' '));
    }
    fs.writeFileSync(path.join(dir, 'nestwork.json'), fs.readFileSync(plan('plan.json')));
    assert.equal(runNestwork(['check', dir]).stdout.split('\n')[0], './: missing — more.md', 'nestwork.json before README.md');
  } finally {
    remove(dir);
  }
});

test('check: what cannot be used exits 2 with one line on stderr and nothing on stdout', () => {
  const dir = project({ 'blank.txt': '\n  \n' });
  try {
    const cases = [
      [['check', '--plan', path.join(dir, 'none.txt')], /^nestwork: cannot read the plan .*none\.txt: no such file\n$/],
      [['check', path.join(dir, 'nowhere')], /^nestwork: cannot read the folder .*nowhere: no such folder\n$/],
      [['check', path.join(dir, 'package.json'), '--plan', path.join(dir, 'README.md')], /^nestwork: cannot read the folder .*: not a folder\n$/],
      [['check', path.join(dir, 'src')], /^nestwork: no plan: give --plan FILE, or keep nestwork\.json or README\.md in the folder\n$/],
      [['check', dir, '--plan', path.join(dir, 'README.md') + '#no-such'], /^nestwork: no heading #no-such in .*README\.md#no-such\n$/],
      [['check', dir, '--plan', path.join(dir, 'blank.txt')], /^nestwork: no plan in .*blank\.txt: it reads as no tree\n$/],
      [['check', '--format', 'xml'], /^nestwork: unknown format "xml": text, json, sarif or github \(see nestwork check --help\)\n$/],
      [['check', '--frobnicate'], /^nestwork: Unknown option '--frobnicate' \(see nestwork check --help\)\n$/],
      [['check', 'a', 'b'], /^nestwork: one folder at most, not 2/],
      [['scan'], /^nestwork: unknown command "scan": check, tree or create \(see nestwork --help\)\n$/],
    ];
    for (const [args, message] of cases) {
      const run = runNestwork(args, { cwd: dir });
      assert.equal(run.status, 2, args.join(' '));
      assert.match(run.stderr, message);
      assert.equal(run.stdout, '', args.join(' '));
    }
  } finally {
    remove(dir);
  }
});

test('check: --help for each command, exit 0', () => {
  for (const command of ['check', 'tree', 'create']) {
    const run = runNestwork([command, '--help']);
    assert.equal(run.status, 0);
    assert.match(run.stdout, new RegExp('^Usage: nestwork ' + command + ' '));
  }
  assert.match(runNestwork(['--help']).stdout, /^Usage: nestwork <command>/);
  assert.match(runNestwork(['--version']).stdout, /^\d+\.\d+\.\d+\n$/);
  const bare = runNestwork([]);
  assert.equal(bare.status, 2);
  assert.match(bare.stderr, /^Usage: nestwork <command>/);
});

test('check: .gitignore at several levels with negations, info/exclude and the skip list leave entries out', () => {
  const dir = layout({
    '.gitignore': '*.log\n/tmp/\n',
    'a.log': '', 'tmp/': { 'x': '' }, 'node_modules/': { 'pkg/': { 'index.js': '' } },
    'src/': { '.gitignore': '!keep.log\ngen/\n', 'keep.log': '', 'drop.log': '', 'gen/': { 'big.ts': '' }, 'main.ts': '' },
    'secret.key': '',
  });
  try {
    spawnSync('git', ['init', '-q', dir]);
    fs.writeFileSync(path.join(dir, '.git', 'info', 'exclude'), 'secret.key\n');
    const plan = layout({ 'plan.txt': 'p/\n  .gitignore\n  src/\n    .gitignore\n    keep.log\n    main.ts\n' });
    const run = runNestwork(['check', dir, '--plan', path.join(plan, 'plan.txt')]);
    assert.equal(run.stdout.split('\n')[0], 'The folder holds to the plan · 11 entries read in ' + run.stdout.split(' in ')[1].split('\n')[0]);
    assert.equal(run.status, 0, run.stdout);
    const all = runNestwork(['check', dir, '--plan', path.join(plan, 'plan.txt'), '--no-gitignore', '--skip', '']);
    assert.deepEqual(all.stdout.trimEnd().split('\n').slice(0, -1), [
      'src/drop.log: unplanned', 'src/gen/: unplanned', 'a.log: unplanned', 'node_modules/: unplanned', 'secret.key: unplanned', 'tmp/: unplanned',
    ]);
    // Checked from a folder inside the repository, the upper .gitignore still applies.
    const inner = runNestwork(['check', path.join(dir, 'src'), '--plan', path.join(plan, 'plan.txt') + '.none'], {});
    assert.equal(inner.status, 2);
    fs.writeFileSync(path.join(plan, 'src.txt'), 's/\n  .gitignore\n  keep.log\n  main.ts\n');
    assert.equal(runNestwork(['check', path.join(dir, 'src'), '--plan', path.join(plan, 'src.txt')]).status, 0);
    remove(plan);
  } finally {
    remove(dir);
  }
});

test('check: symbolic links are entries of their own and never followed', () => {
  const outside = layout({ 'a.ts': '', 'b.ts': '' });
  const dir = layout({ 'src/': { 'index.ts': '' }, 'shared@': outside, 'dangling@': '/no/such/target', 'loop@': '.' });
  try {
    const plan = layout({ 'plan.txt': 'p/\n  src/\n    index.ts\n  shared/\n    only.ts\n  dangling\n  loop/\n' });
    const run = runNestwork(['check', dir, '--plan', path.join(plan, 'plan.txt')]);
    assert.equal(run.status, 0, run.stdout);
    assert.match(run.stdout, /· 5 entries read/);
    remove(plan);
  } finally {
    remove(dir);
    remove(outside);
  }
});

test('check: an unreadable folder is a finding, not a crash (run as a user without root rights)', { skip: process.getuid() !== 0 && 'switching to another user needs root' }, () => {
  const dir = layout({ 'open/': { 'a.ts': '' }, 'closed/': { 'b.ts': '' }, 'plan.txt': 'p/\n  open/\n    a.ts\n  closed/\n    b.ts\n  plan.txt\n' });
  try {
    fs.chmodSync(dir, 0o755);
    fs.chmodSync(path.join(dir, 'closed'), 0o000);
    const run = runNestwork(['check', '.', '--plan', 'plan.txt'], { cwd: dir, as: '65534' });
    assert.equal(run.status, 1, run.stderr);
    assert.equal(run.stdout.split('\n')[0], 'closed/: unreadable — permission denied');
    const json = JSON.parse(runNestwork(['check', '.', '--plan', 'plan.txt', '--format', 'json'], { cwd: dir, as: '65534' }).stdout);
    assert.deepEqual(json.findings.map((f) => [f.kind, f.path, f.reason]), [['unreadable', 'closed', 'permission denied']]);
    fs.chmodSync(dir, 0o700);
    const top = runNestwork(['check', '.', '--plan', '/dev/null'], { cwd: '/', as: '65534' });
    assert.equal(top.status, 2);
  } finally {
    fs.chmodSync(path.join(dir, 'closed'), 0o755);
    remove(dir);
  }
});

test('check --format json: the documented schema, version 1', () => {
  const dir = project({ 'extra.txt': '' });
  try {
    const run = runNestwork(['check', '--format', 'json'], { cwd: dir });
    assert.equal(run.status, 1);
    const value = JSON.parse(run.stdout);
    assert.deepEqual(Object.keys(value), ['schema', 'version', 'folder', 'plan', 'ok', 'summary', 'findings']);
    assert.equal(value.schema, 'nestwork-check');
    assert.equal(value.version, 1);
    assert.equal(value.ok, false);
    assert.equal(value.plan, 'README.md');
    assert.deepEqual(Object.keys(value.summary), ['findings', 'missing', 'typeClash', 'unplanned', 'nameCase', 'unreadable', 'entries', 'ms']);
    assert.deepEqual(value.findings, [{ kind: 'unplanned', path: 'extra.txt', type: 'file', location: 'extra.txt',
      message: 'extra.txt: unplanned', expected: [] }]);
  } finally {
    remove(dir);
  }
});

test('check --format sarif: valid SARIF 2.1.0 against the official schema, a rule per kind of finding', () => {
  const dir = project({ 'Src/': {}, 'odd name%,:.txt': '', 'README.md': README.replace('└── README.md', '├── README.md\n└── LICENSE') });
  try {
    const run = runNestwork(['check', '--format', 'sarif'], { cwd: dir });
    assert.equal(run.status, 1);
    const log = JSON.parse(run.stdout);
    const ajv = new Ajv({ allErrors: true, strict: false, unicodeRegExp: false });
    addFormats(ajv);
    const validate = ajv.compile(SARIF_SCHEMA);
    assert.ok(validate(log), JSON.stringify(validate.errors, null, 2));
    const [sarifRun] = log.runs;
    assert.deepEqual(sarifRun.tool.driver.rules.map((r) => r.id), ['missing', 'type-clash', 'unplanned', 'name-case', 'unreadable']);
    assert.deepEqual(sarifRun.results.map((r) => [r.ruleId, r.locations[0].physicalLocation.artifactLocation.uri]), [
      ['missing', '.'], ['unplanned', 'Src/'], ['unplanned', 'odd%20name%25%2C%3A.txt'],
    ]);
    for (const r of sarifRun.results) assert.equal(sarifRun.tool.driver.rules[r.ruleIndex].id, r.ruleId);
    assert.equal(sarifRun.originalUriBaseIds.PROJECTROOT.uri, 'file://' + encodeURI(fs.realpathSync(dir)) + '/');
  } finally {
    remove(dir);
  }
});

test('check --format github: workflow commands with escaped properties, missing entries at their folder', () => {
  const dir = project({ 'a,b:c%.txt': '' });
  try {
    fs.rmSync(path.join(dir, 'src', 'index.ts'));
    const run = runNestwork(['check', '--format', 'github'], { cwd: dir, env: { GITHUB_WORKSPACE: path.dirname(dir) } });
    assert.equal(run.status, 1);
    const base = path.basename(dir);
    assert.deepEqual(run.stdout.trimEnd().split('\n').slice(0, -1), [
      `::error file=${base}/src,title=nestwork%3A missing::src/: missing — index.ts`,
      `::error file=${base}/a%2Cb%3Ac%25.txt,title=nestwork%3A unplanned::a,b:c%25.txt: unplanned`,
    ]);
  } finally {
    remove(dir);
  }
});

test('check: no progress on stderr when it is no terminal', () => {
  const dir = project();
  try {
    const run = runNestwork(['check'], { cwd: dir });
    assert.equal(run.stderr, '');
  } finally {
    remove(dir);
  }
});
