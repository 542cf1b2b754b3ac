'use strict';
// The rule language and the comparison of a plan with a folder's listing: tables of cases, then
// properties over random plans.
const test = require('node:test');
const assert = require('node:assert/strict');
const fc = require('fast-check');
const TM = require('../lib/model.js').TreeModel;
const { plan, listing, check } = require('./rules-outline.js');

test('isPatternName: * and ? anywhere, the six placeholders; other braces and brackets are names', () => {
  const cases = [
    ['*.test.ts', true], ['?.md', true], ['**', true], ['{kebab-case}.ts', true], ['{camelCase}', true],
    ['{PascalCase}.tsx', true], ['{snake_case}.py', true], ['{SCREAMING_SNAKE_CASE}.env', true], ['{parent}.module.css', true],
    ['[id].tsx', false], ['[...slug].tsx', false], ['{id}.tsx', false], ['{Kebab-Case}', false], ['{kebab-case', false],
    ['(group)', false], ['README.md', false], ['...', false], ['{}', false],
  ];
  for (const [name, expected] of cases) assert.equal(TM.isPatternName(name), expected, name);
});

test('patterns: what each form matches, as the only entry of a folder', () => {
  // [pattern, real file name, matches]; the real folder is "pkg".
  const cases = [
    ['*.test.ts', 'button.test.ts', true], ['*.test.ts', '.test.ts', true], ['*.test.ts', 'button.ts', false],
    ['*', '.env', true], ['*', 'anything at all', true], ['a?c', 'abc', true], ['a?c', 'ac', false], ['a?c', 'aéc', true],
    ['{kebab-case}.ts', 'date-utils.ts', true], ['{kebab-case}.ts', 'utils2.ts', true], ['{kebab-case}.ts', 'DateUtils.ts', false],
    ['{kebab-case}.ts', 'date--utils.ts', false], ['{kebab-case}.ts', '-date.ts', false], ['{kebab-case}.ts', 'date_utils.ts', false],
    ['{camelCase}.js', 'dateUtils.js', true], ['{camelCase}.js', 'date.js', true], ['{camelCase}.js', 'DateUtils.js', false],
    ['{camelCase}.js', '2date.js', false], ['{PascalCase}.tsx', 'Button.tsx', true], ['{PascalCase}.tsx', 'HTTPClient.tsx', true],
    ['{PascalCase}.tsx', 'button.tsx', false], ['{PascalCase}.tsx', 'Button.test.tsx', false],
    ['{snake_case}.py', 'date_utils.py', true], ['{snake_case}.py', 'date__utils.py', false], ['{snake_case}.py', 'Date_utils.py', false],
    ['{SCREAMING_SNAKE_CASE}', 'MAX_SIZE', true], ['{SCREAMING_SNAKE_CASE}', 'Max_SIZE', false],
    ['{parent}.module.css', 'pkg.module.css', true], ['{parent}.module.css', 'other.module.css', false],
    ['{parent}.module.css', 'PKG.module.css', false], ['{PascalCase}.{kebab-case}.ts', 'Button.story-book.ts', true],
    ['[id].tsx', '[id].tsx', true], ['[id].tsx', 'i.tsx', false], ['a.b', 'aXb', false], ['{id}.ts', '{id}.ts', true],
    ['(a)+.ts', '(a)+.ts', true], ['(a)+.ts', 'aa.ts', false],
  ];
  for (const [pattern, name, matches] of cases) {
    const lines = check([pattern + ' (optional)'], [name]);
    assert.deepEqual(lines, matches ? [] : [lines[0]], `${pattern} ~ ${name}`);
    if (!matches) assert.match(lines[0], /^.+: unplanned/, `${pattern} ~ ${name}`);
  }
});

// [title, plan, folder, report lines].
const COMPARISONS = [
  ['a folder holding to the plan', ['src/', 'README.md'], [{ 'src/': [] }, 'README.md'], []],
  ['a required entry missing points at its folder', [{ 'src/': ['index.ts', 'lib/'] }], [{ 'src/': [] }],
    ['src/: missing — index.ts', 'src/: missing — lib/']],
  ['missing at the top', ['README.md'], [], ['./: missing — README.md']],
  ['what a missing folder holds is not reported again', [{ 'src/': ['a.ts', 'b.ts'] }], [], ['./: missing — src/']],
  ['an optional entry may be absent, and is checked when present', [{ 'docs/ (optional)': ['index.md'] }, 'CHANGELOG.md (optional)'],
    [{ 'docs/': [] }], ['docs/: missing — index.md']],
  ['type clashes, either way, and nothing inside is checked', [{ 'src/': ['a.ts'] }, 'LICENSE'], ['src', { 'LICENSE/': ['x'] }],
    ['src: type clash — a file where the plan has a folder', 'LICENSE/: type clash — a folder where the plan has a file']],
  ['unplanned entries, a folder reported once', ['a.ts'], ['a.ts', 'b.ts', { 'tmp/': ['x', 'y'] }], ['b.ts: unplanned', 'tmp/: unplanned']],
  ['"more" allows what is not planned, but not what is missing', ['a.ts', '...'], ['b.ts', { 'tmp/': [] }], ['./: missing — a.ts']],
  ['"more" holds for its own folder only', [{ 'src/': ['...', { 'lib/': [] }] }], [{ 'src/': ['x', { 'lib/': ['y'] }] }],
    ['src/lib/y: unplanned']],
  ['a name that matches only when case is ignored', ['README.md', { 'src/': [] }], ['readme.md', { 'Src/': [] }],
    ['readme.md: name case differs — the plan has README.md', 'Src/: name case differs — the plan has src/']],
  ['an exact name wins over one equal but for case', ['README.md'], ['README.md', 'readme.md'], ['readme.md: unplanned']],
  ['case and type together', [{ 'docs/': [] }], ['DOCS'], ['DOCS: name case differs — the plan has docs/', 'DOCS: type clash — a file where the plan has a folder']],
  ['literal beats pattern: the literal folder\'s own rules apply', [{ 'util/': ['index.ts'] }, { '{kebab-case}/': ['...'] }],
    [{ 'util/': ['x.ts'] }, { 'date-fns/': ['x.ts'] }], ['util/: missing — index.ts', 'util/x.ts: unplanned']],
  ['a folder pattern\'s entries apply in every folder it matches', [{ '{kebab-case}/': ['index.ts', '{PascalCase}.tsx'] }],
    [{ 'button/': ['index.ts', 'Button.tsx'] }, { 'text-field/': ['TextField.tsx'] }, { 'Bad/': [] }],
    ['text-field/: missing — index.ts', 'Bad/: unplanned — expected {kebab-case}/']],
  ['patterns match zero entries too', ['*.md', { '{kebab-case}/': ['index.ts'] }], [], []],
  ['the first pattern in plan order takes the entry', [{ '*-a/': ['x'] }, { '*/': ['y'] }], [{ 'one-a/': ['x'] }, { 'two/': ['y'] }], []],
  ['a file pattern does not take a folder', ['*.ts'], [{ 'lib.ts/': [] }], ['lib.ts/: unplanned']],
  ['unplanned says which pattern it missed', ['{PascalCase}.tsx', '*.css'], ['button.tsx', 'notes.txt'],
    ['button.tsx: unplanned — expected {PascalCase}.tsx', 'notes.txt: unplanned']],
  ['a placeholder claims its shape against a wider pattern', ['*', '{kebab-case}.ts'], ['Bad.ts', 'ok.ts', 'x.md', 'a.d.ts'],
    ['Bad.ts: unplanned — expected {kebab-case}.ts']],
  ['a placeholder still claims its shape in a folder that may hold more', ['{kebab-case}.ts', '...'],
    ['date-utils.ts', 'DateUtils.ts', 'types.d.ts', 'README.md', { 'Any/': [] }], ['DateUtils.ts: unplanned — expected {kebab-case}.ts']],
  ['{parent} is the real folder\'s name, at each level', [{ '{kebab-case}/': ['{parent}.module.css', '...'] }],
    [{ 'nav-bar/': ['nav-bar.module.css', 'other.module.css'] }], ['nav-bar/other.module.css: unplanned — expected {parent}.module.css']],
  ['** reaches every depth, none included', [{ 'src/': [{ '**/': ['*.ts'] }] }],
    [{ 'src/': ['a.ts', 'b.md', { 'x/': ['c.ts', { 'y/': ['d.ts', 'e.md'] }] }] }], ['src/x/y/e.md: unplanned', 'src/b.md: unplanned']],
  ['a required entry under ** is required in every folder', [{ '**/': ['index.ts'] }], ['index.ts', { 'a/': [{ 'b/': ['index.ts'] }] }],
    ['a/: missing — index.ts']],
  ['** with "more" opens every folder below', [{ 'src/': [{ '**/': ['{kebab-case}.ts', '...'] }] }],
    [{ 'src/': ['ok.ts', 'Bad.ts', 'x.md', { 'deep/': ['Deeper.ts', 'y.json'] }] }],
    ['src/deep/Deeper.ts: unplanned — expected {kebab-case}.ts', 'src/Bad.ts: unplanned — expected {kebab-case}.ts']],
  ['a literal folder beside ** keeps its own rules', [{ '**/': ['*.ts'] }, { 'docs/': ['*.md'] }], [{ 'docs/': ['a.md', 'b.ts'] }, 'c.ts'],
    ['docs/b.ts: unplanned']],
  ['links are entries of their own: either type, never followed', [{ 'current/': ['index.html'] }, 'config'],
    ['current@', { 'config/@': [] }], []],
  ['an unreadable folder is a finding; one not planned is unplanned only', [{ 'private/': ['key'] }], [{ 'private/!': [] }, { 'other/!': [] }],
    ['private/: unreadable — could not be read', 'other/: unplanned']],
  ['ignored entries count when planned and are never unplanned or read', [{ 'dist/': ['index.js'] }], [{ 'dist/~': [] }, 'debug.log~'], []],
  ['a file root is the folder\'s one planned entry', null, ['README.md', 'x'], ['x: unplanned']],
  ['the same name twice (in the folder and under its **) is met by one entry', [{ '**/': ['index.ts'] }, 'index.ts'], ['index.ts'], []],
];

test('compare: a table of plans, folders and their reports', async (t) => {
  for (const [title, planned, real, lines] of COMPARISONS) {
    await t.test(title, () => {
      if (planned === null) {
        const result = TM.compare(TM.node('README.md', TM.FILE), listing(real));
        assert.deepEqual(result.findings.map(TM.formatFinding), lines);
      } else {
        assert.deepEqual(check(planned, real), lines);
      }
    });
  }
});

test('compare: findings in the plan\'s order, then the folder\'s own; counts and the summary agree', () => {
  const result = TM.compare(plan([{ 'b/': ['x'] }, 'a', { 'c/': [] }]), listing(['z', { 'c/': ['q'] }, { 'b/': [] }, 'y']));
  assert.deepEqual(result.findings.map((f) => [f.kind, f.path]), [
    ['missing', 'b/x'], ['missing', 'a'], ['unplanned', 'c/q'], ['unplanned', 'z'], ['unplanned', 'y'],
  ]);
  assert.deepEqual(result.counts, { missing: 2, type: 0, unplanned: 3, case: 0, unreadable: 0 });
  assert.equal(TM.summarizeFindings(result.counts), '5 findings: 2 missing, 3 unplanned');
  assert.equal(TM.summarizeFindings(TM.compare(plan([]), listing([])).counts), 'The folder holds to the plan');
});

test('compare: per plan entry what it matched, patterns under patterns included', () => {
  const root = plan([{ '{kebab-case}/': ['*.ts'] }, 'README.md', 'LICENSE (optional)']);
  const real = listing([{ 'a-b/': ['x.ts', 'y.ts'] }, { 'c/': ['z.ts'] }, 'README.md']);
  const result = TM.compare(root, real);
  const [folders, readme, license] = root.children;
  const names = (n) => (result.matches.get(n) || []).map((e) => e.name);
  assert.deepEqual(names(folders), ['a-b', 'c']);
  assert.deepEqual(names(folders.children[0]), ['x.ts', 'y.ts', 'z.ts']);
  assert.deepEqual(names(readme), ['README.md']);
  assert.deepEqual(names(license), []);
  assert.equal(TM.compare(root, real, { matches: false }).matches, null);
});

test('compare: pure; the plan and the listing are left as they were', () => {
  const root = plan([{ 'src/': ['*.ts', '...'] }, 'a (optional)']);
  const real = listing([{ 'src/': ['x.ts'] }, 'b']);
  const before = JSON.stringify([root, real]);
  TM.compare(root, real);
  assert.equal(JSON.stringify([root, real]), before);
});

test('setMark: optional and "more" set and cleared as edits with their undo; "more" only on a folder', () => {
  const root = plan([{ 'src/': [] }, 'a.ts']);
  const [src, file] = root.children;
  const on = TM.setMark(root, src.id, 'more', true);
  assert.deepEqual(on, { done: true, undo: { op: 'mark', id: src.id, mark: 'more', on: false } });
  assert.equal(src.more, true);
  assert.equal(TM.setMark(root, src.id, 'more', true).reason, TM.REFUSED.unchanged);
  assert.equal(TM.setMark(root, file.id, 'more', true).reason, TM.REFUSED.notFolder);
  assert.equal(TM.setMark(root, file.id, 'hidden', true).reason, TM.REFUSED.unknownId);
  assert.equal(TM.setMark(root, file.id, 'optional', true).done, true);
  assert.deepEqual(TM.compare(root, listing([{ 'src/': ['x'] }])).findings, [], 'both marks in force');
  const back = TM.applyChange(root, on.undo);
  assert.deepEqual(back.undo, { op: 'mark', id: src.id, mark: 'more', on: true });
  assert.ok(!('more' in src), 'a cleared mark is no member');
  const problems = TM.findWindowsNameProblems(root);
  assert.equal(TM.updateWindowsNameProblems(problems, root, back.undo), true, 'the name check knows a mark changes no name');
});

// ---------- properties over random plans ----------

// Names unique in their folder even when case is ignored, and no patterns.
const NAME_CHARS = 'abcdefghij0123456789-_.';
const nameArb = fc.string({ unit: fc.constantFrom(...NAME_CHARS), minLength: 1, maxLength: 6 });
// Each entry goes into a folder made before it, so any tree of up to 40 entries can come out.
const planArb = fc.array(fc.tuple(fc.nat(), nameArb, fc.boolean()), { maxLength: 40 }).map((specs) => {
  const root = TM.node('root', TM.FOLDER);
  const folders = [root];
  for (const [at, name, folder] of specs) {
    const parent = folders[at % folders.length];
    if (parent.children.some((c) => c.name.toLowerCase() === name.toLowerCase())) continue;
    const n = TM.node(name, folder ? TM.FOLDER : TM.FILE);
    parent.children.push(n);
    if (folder) folders.push(n);
  }
  return root;
});

// The folder a plan describes: every entry as it stands.
function listingOf(n) {
  return { name: n.name, type: n.type, children: n.children.map(listingOf) };
}

// Each node with its parent, in pre-order; the root's parent is null.
function nodesWithParents(root) {
  const out = [];
  (function visit(n, parent, path) {
    out.push({ n, parent, path });
    for (const c of n.children) visit(c, n, path === null ? c.name : path + '/' + c.name);
  })(root, null, null);
  return out;
}

function pick(list, k) {
  return list[k % list.length];
}

test('property: a plan compared with its own listing finds nothing', () => {
  fc.assert(fc.property(planArb, (root) => {
    assert.deepEqual(TM.compare(root, listingOf(root)).findings, []);
  }), { numRuns: 300 });
});

test('property: one entry removed from the folder is exactly one missing finding; optional suppresses exactly it', () => {
  fc.assert(fc.property(planArb, fc.nat(), (root, k) => {
    const entries = nodesWithParents(root).slice(1);
    fc.pre(entries.length > 0);
    const { n, parent, path } = pick(entries, k);
    const real = listingOf(root);
    const realParent = nodesWithParents(real).find((e) => e.path === nodesWithParents(root).find((x) => x.n === parent).path).n;
    realParent.children.splice(parent.children.indexOf(n), 1);
    const findings = TM.compare(root, real).findings;
    assert.deepEqual(findings.map((f) => [f.kind, f.path, f.plan]), [['missing', path, n]]);
    n.optional = true;
    assert.deepEqual(TM.compare(root, real).findings, []);
  }), { numRuns: 300 });
});

test('property: one entry added is exactly one unplanned finding; "more" on its folder suppresses exactly it', () => {
  fc.assert(fc.property(planArb, fc.nat(), fc.boolean(), (root, k, folder) => {
    const folders = nodesWithParents(root).filter((e) => e.n.type === TM.FOLDER);
    const { n, path } = pick(folders, k);
    const real = listingOf(root);
    const realFolder = nodesWithParents(real).find((e) => e.path === path).n;
    realFolder.children.push({ name: 'ZZ-new', type: folder ? TM.FOLDER : TM.FILE, children: [] });
    const added = path === null ? 'ZZ-new' : path + '/ZZ-new';
    assert.deepEqual(TM.compare(root, real).findings.map((f) => [f.kind, f.path]), [['unplanned', added]]);
    n.more = true;
    assert.deepEqual(TM.compare(root, real).findings, []);
    // "more" does not excuse a missing entry.
    if (realFolder.children.length > 1) {
      realFolder.children.shift();
      assert.equal(TM.compare(root, real).counts.missing, 1);
    }
  }), { numRuns: 300 });
});

test('property: one entry retyped is exactly one type clash, which optional does not suppress', () => {
  fc.assert(fc.property(planArb, fc.nat(), (root, k) => {
    const entries = nodesWithParents(root).slice(1);
    fc.pre(entries.length > 0);
    const { n, path } = pick(entries, k);
    const real = listingOf(root);
    const entry = nodesWithParents(real).find((e) => e.path === path).n;
    entry.type = entry.type === TM.FOLDER ? TM.FILE : TM.FOLDER;
    entry.children = [];
    const expected = [['type', path, n]];
    assert.deepEqual(TM.compare(root, real).findings.map((f) => [f.kind, f.path, f.plan]), expected);
    n.optional = true;
    assert.deepEqual(TM.compare(root, real).findings.map((f) => [f.kind, f.path, f.plan]), expected);
  }), { numRuns: 300 });
});
