'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const TM = require('../lib/model.js').TreeModel;
const { shape, allNodes, read, readShape } = require('./tree.js');

test('worked examples read into the expected trees', async (t) => {
  const cases = [
    [['my-project/', '├── src/', '│   └── index.ts', '└── package.json'],
      { 'my-project/': [{ 'src/': ['index.ts'] }, 'package.json'] }],
    [['├── a', '│   └── b', '└── c'], { 'nestwork/': [{ 'a/': ['b'] }, 'c'] }],
    [['proj', '├─ a', '│  ╰─ b', '╰─ c'], { 'proj/': [{ 'a/': ['b'] }, 'c'] }],
    [['proj', '├-- a', '│   └–– b', '└── - c'], { 'proj/': [{ 'a/': ['b'] }, 'c'] }],
    // Connector columns nest by themselves, whatever their widths: 4, 6 and 8 are three levels.
    [['root', '├── a', '│   ├── b', '│     ├── c', '│       ├── d'], { 'root/': [{ 'a/': [{ 'b/': [{ 'c/': ['d'] }] }] }] }],
    // A drawing indented as a whole reads as if it were not.
    [['project/', '  ├── a', '  │   └── b', '  └── c'], { 'project/': [{ 'a/': ['b'] }, 'c'] }],
    [['web/', '  src/', '    main.ts', '  README.md'], { 'web/': [{ 'src/': ['main.ts'] }, 'README.md'] }],
    [['- web/', '  - src/', '    - main.ts', '  - README.md'], { 'web/': [{ 'src/': ['main.ts'] }, 'README.md'] }],
    // Every row has a marker and two are at the top level: they are siblings under the top folder.
    [['1. a', '2. b', '   1) c'], { 'nestwork/': ['a', { 'b/': ['c'] }] }],
    [['a', 'b/', 'c'], { 'nestwork/': ['a', 'b/', 'c'] }],
    // A jump of two levels goes under the nearest shallower row.
    [['root', '  a', '      b', '    c'], { 'root/': [{ 'a/': ['b', 'c'] }] }],
    [['root', '  a.txt', '    b'], { 'root/': [{ 'a.txt/': ['b'] }] }],
  ];
  for (const [lines, expected] of cases) {
    await t.test(lines.join(' | '), () => {
      const doc = read(lines);
      assert.equal(doc.version, 1);
      assert.deepEqual(shape(doc.root), expected);
    });
  }
});

test('single lines, blank lines, line ends and tabs', async (t) => {
  const cases = [
    ['a lone file is a root file', ['README.md'], 'README.md'],
    ['a lone folder is an empty root folder', ['src/'], 'src/'],
    ['blank and whitespace-only lines are ignored', ['root', '', '  \t ', '  a', '', '    b', '\t'], { 'root/': [{ 'a/': ['b'] }] }],
    ['a tab counts as four spaces', ['root', '\tsrc', '\t\tmain.c', '\tdocs'], { 'root/': [{ 'src/': ['main.c'] }, 'docs'] }],
    ['a tab inside a name is four spaces, and a gap ends the name', ['a\tb'], 'a'],
    ['text mode: a later row back at the first row\'s indentation is its sibling', ['a', '  b', 'c', '  d'],
      { 'nestwork/': [{ 'a/': ['b'] }, { 'c/': ['d'] }] }],
    ['a list indented as a whole reads as if it were not', ['  a', '  b', '  c'], { 'nestwork/': ['a', 'b', 'c'] }],
    ['a first row with every other row deeper is the root', ['  a', '    b', '    c'], { 'a/': ['b', 'c'] }],
    ['full paths nest by their folders', ['web/', 'web/src/', 'web/src/main.ts'], { 'web/': [{ 'src/': ['main.ts'] }] }],
    ['a drawing in ASCII characters reads as a tree', ['root', '|-- a', '|   `-- b', '`-- c'], { 'root/': [{ 'a/': ['b'] }, 'c'] }],
    ['a spacer line in a drawing is no entry', ['r/', '├── a', '│', '│   ', '|', '└── b'], { 'r/': ['a', 'b'] }],
    ['rounded connectors alone switch to ASCII mode', ['r', '╭─ a', '│  ╰─ b', '╰─ c'], { 'r/': [{ 'a/': ['b'] }, 'c'] }],
    ['in ASCII mode an indented line without a connector neither sets the unit nor nests',
      ['r', '  aside', '├── a', '│   └── b'], { 'r/': ['aside', { 'a/': ['b'] }] }],
  ];
  for (const [title, lines, expected] of cases) {
    await t.test(title, () => assert.deepEqual(readShape(lines), expected));
  }
  await t.test('CR and CRLF line ends read as line feeds', () => {
    const expected = { 'root/': [{ 'a/': ['b'] }, 'c'] };
    assert.deepEqual(shape(TM.parseDocText('root\r\n  a\r    b\r\n  c').root), expected);
    assert.deepEqual(shape(TM.parseDocText('root\r\r\n  a\n\r    b\r  c\r\n').root), expected);
  });
  await t.test('read directly, uniform indentation gives a top folder', () => {
    assert.deepEqual(shape(TM.parseTextTree('  a\n  b\n  c')), { 'nestwork/': ['a', 'b', 'c'] });
  });
});

test('names: rules after connectors, list markers and slashes', async (t) => {
  const names = (lines) => TM.parseDocText(lines.join('\n')).root.children.map((c) => [c.name, c.type]);
  const cases = [
    // A hyphen that starts a name stays: "-rf" is a name GNU tree lists as it is.
    ['rule run and marker after a connector', ['r/', '├── -x', '├── 1. intro.md', '├──── — y', '└── * y', '└── - -z'],
      [['-x', 'file'], ['intro.md', 'file'], ['— y', 'file'], ['y', 'file'], ['-z', 'file']]],
    ['box horizontals and en dashes at a name start go with the rule', ['r/', '├──–─-a', '└── ──b'], [['a', 'file'], ['b', 'file']]],
    ['text mode: a marker needs whitespace after it', ['r', '  -c', '  * a', '  + b', '  3.x', '  12) y', '  -', '  - '],
      [['-c', 'file'], ['a', 'file'], ['b', 'file'], ['3.x', 'file'], ['y', 'file'], ['-', 'file'], ['-', 'file']]],
    ['only one marker is removed', ['r', '  - - a', '  1. 2. b'], [['- a', 'file'], ['2. b', 'file']]],
    ['names end with neither whitespace nor the slashes of a folder', ['r', '  docs /', '  x\\', '  ///', '  a\\/\\', '  b / /'],
      [['docs', 'folder'], ['x', 'folder'], ['untitled', 'folder'], ['a', 'folder'], ['b', 'folder']]],
    ['whitespace set: no-break and ideographic spaces trim, zero-width space and NEL do not',
      ['r', '  \u00a0a\u3000', '  \u200bb', '  c\u0085', '\u2028 d\ufeff'],
      [['a', 'file'], ['\u200bb', 'file'], ['c\u0085', 'file'], ['d', 'file']]],
  ];
  for (const [title, lines, expected] of cases) {
    await t.test(title, () => assert.deepEqual(names(lines), expected));
  }
});

test('texts that hold no entry give null', () => {
  for (const text of ['', '   ', '\n\t\r\n', '├──', '├──\n└── -\n  ╰─ – ', '...\n…', 42, null, undefined, {}]) {
    assert.equal(TM.parseDocText(text), null, JSON.stringify(text));
  }
  for (const text of ['', '\n\n', ' \n└──\n\t', null]) {
    assert.equal(TM.parseTextTree(text), null, JSON.stringify(text));
  }
});

test('every node read from text is new, with an empty note and unique ids', () => {
  const a = TM.parseDocText('web/\n├── src/\n│   └── main.ts\n└── README.md');
  const b = TM.parseDocText('web/\n├── src/\n│   └── main.ts\n└── README.md');
  const ids = [...allNodes(a.root), ...allNodes(b.root)].map((n) => n.id);
  assert.equal(new Set(ids).size, ids.length);
  for (const n of allNodes(a.root)) {
    assert.deepEqual(Object.keys(n), ['id', 'name', 'type', 'note', 'children']);
    assert.equal(n.note, '');
  }
});

test('normalizeDoc: sources, names, types, notes and children', async (t) => {
  const plain = (value) => {
    const doc = TM.normalizeDoc(value);
    return doc && shape(doc.root);
  };
  const cases = [
    ['a plan document', { version: 1, root: { name: 'a', type: 'folder', children: [{ name: 'b', type: 'file' }] } }, { 'a/': ['b'] }],
    ['a bare node record', { name: 'x', type: 'file' }, 'x'],
    ['a falsy root member means the value itself', { root: 0, name: 'self' }, 'self/'],
    ['an empty-string root member means the value itself', { root: '', title: 'self' }, 'self/'],
    ['missing type is a folder, "File" is a folder', { name: 'r', children: [{ name: 'a' }, { name: 'b', type: 'File' }] }, { 'r/': ['a/', 'b/'] }],
    ['a file record with children is a folder', { name: 'r', type: 'file', children: [{ name: 'c', type: 'file' }] }, { 'r/': ['c'] }],
    ['title is used when name is missing or null', { name: null, title: ' T ', type: 'file' }, 'T'],
    ['an empty name does not fall back to title', { name: '  ', title: 'T', type: 'file' }, 'untitled'],
    ['numbers and booleans as names', { name: 12.5, children: [{ name: false, type: 'file' }, { title: 0, type: 'file' }] }, { '12.5/': ['false', '0'] }],
    ['a record or a list as name gives untitled', { name: { a: 1 }, children: [{ name: [1, 2], type: 'file' }] }, { 'untitled/': ['untitled'] }],
    ['non-records among children are dropped', { name: 'r', children: [null, 3, 'x', true, { name: 'k', type: 'file' }] }, { 'r/': ['k'] }],
    ['children of another kind are ignored', { name: 'r', children: { name: 'x' } }, 'r/'],
    ['a list gives an empty untitled folder', [{ name: 'a' }], 'untitled/'],
  ];
  for (const [title, value, expected] of cases) {
    await t.test(title, () => assert.deepEqual(plain(value), expected));
  }
  await t.test('values that hold no record give null', () => {
    for (const value of [null, undefined, 3, 'text', true, false, { root: 'x' }, { root: 5 }, { root: true }]) {
      assert.equal(TM.normalizeDoc(value), null, JSON.stringify(value));
    }
  });
  await t.test('notes are kept verbatim only when strings', () => {
    const doc = TM.normalizeDoc({ name: 'r', note: '  two\nlines ', children: [{ name: 'a', type: 'file', note: 5 }] });
    assert.equal(doc.root.note, '  two\nlines ');
    assert.equal(doc.root.children[0].note, '');
  });
  await t.test('result holds the five members in order and version 1', () => {
    const doc = TM.normalizeDoc({ version: 7, extra: 1, root: { name: 'r', id: 'keep', type: 'file', size: 3 } });
    assert.deepEqual(Object.keys(doc), ['version', 'root']);
    assert.equal(doc.version, 1);
    assert.deepEqual(Object.keys(doc.root), ['id', 'name', 'type', 'note', 'children']);
    assert.notEqual(doc.root.id, 'keep');
  });
});

test('normalizeDoc keeps at most 81 levels', () => {
  const chain = (levels) => {
    let rec = { name: 'd' + (levels - 1), type: 'file' };
    for (let d = levels - 2; d >= 0; d--) rec = { name: 'd' + d, children: [rec] };
    return rec;
  };
  assert.equal(TM.countStats(TM.normalizeDoc(chain(81)).root).depth, 81);
  const cut = TM.normalizeDoc(chain(82)).root;
  assert.equal(TM.countStats(cut).depth, 81);
  let n = cut;
  while (n.children.length) n = n.children[0];
  assert.equal(n.name, 'd80');
  assert.equal(n.type, 'folder');
});

test('keepIds keeps stored ids only while they stay unique', () => {
  const stored = {
    version: 1,
    root: {
      id: 'r', name: 'r', type: 'folder', note: '', children: [
        { id: 'a', name: 'a', type: 'file', note: 'n', children: [] },
        { id: 'a', name: 'dup', type: 'file', note: '', children: [] },
        { id: '', name: 'empty', type: 'file', note: '', children: [] },
        { id: 7, name: 'number', type: 'file', note: '', children: [] },
        { name: 'missing', type: 'file' },
        { id: 'b', name: 'b', type: 'file', note: '', children: [] },
      ],
    },
  };
  const kept = TM.normalizeDoc(stored, true).root;
  assert.equal(kept.id, 'r');
  const ids = kept.children.map((c) => c.id);
  assert.equal(ids[0], 'a');
  assert.equal(ids[5], 'b');
  for (const i of [1, 2, 3, 4]) assert.match(ids[i], /^n[0-9a-z]+$/);
  assert.equal(new Set([kept.id, ...ids]).size, 7);
  assert.equal(kept.children[0].note, 'n');

  const fresh = TM.normalizeDoc(stored).root;
  assert.notEqual(fresh.id, 'r');
  assert.ok(fresh.children.every((c) => !['a', 'b'].includes(c.id)));
  assert.deepEqual(shape(fresh), shape(kept));
});

test('keepIds takes a stored plan as the editor wrote it as it is; one that differs anywhere is rebuilt clean', () => {
  const leaf = (id, name, extra = {}) => ({ id, name, type: 'file', note: '', children: [], ...extra });
  const storedPlan = (kids) => ({ version: 1, root: { id: 'r', name: 'r', type: 'folder', note: 'n', children: kids } });
  const clean = storedPlan([{ id: 'a', name: 'a', type: 'folder', note: '', children: [leaf('b', 'b.md')] }, leaf('c', 'c')]);
  const copy = JSON.parse(JSON.stringify(clean));
  const kept = TM.normalizeDoc(copy, true);
  assert.equal(kept.root, copy.root, 'the stored nodes themselves');
  assert.deepEqual(kept, clean);

  const cases = [
    ['a member of its own', [leaf('x', 'x', { extra: 1 })], (n) => assert.deepEqual(Object.keys(n), ['id', 'name', 'type', 'note', 'children'])],
    ['members in another order', [{ name: 'x', id: 'x', type: 'file', note: '', children: [] }], (n) => assert.deepEqual(Object.keys(n), ['id', 'name', 'type', 'note', 'children'])],
    ['a name ending in a space', [leaf('x', 'x ')], (n) => assert.equal(n.name, 'x')],
    ['an empty name', [leaf('x', '')], (n) => assert.equal(n.name, 'untitled')],
    ['a file with children', [leaf('x', 'x', { children: [leaf('y', 'y')] })], (n) => assert.equal(n.type, 'folder')],
    ['another type', [leaf('x', 'x', { type: 'File' })], (n) => assert.equal(n.type, 'folder')],
    ['a repeated id', [leaf('r', 'x')], (n) => assert.notEqual(n.id, 'r')],
    ['a note that is no text', [leaf('x', 'x', { note: 5 })], (n) => assert.equal(n.note, '')],
  ];
  for (const [name, kids, check] of cases) {
    const doc = TM.normalizeDoc(storedPlan(kids), true);
    assert.equal(doc.root.id, 'r', name);
    check(doc.root.children[0]);
  }
  // Deeper than 80 levels: rebuilt, and cut at depth 80.
  let deep = leaf('d81', 'd81');
  for (let d = 80; d >= 1; d--) deep = { id: 'd' + d, name: 'd' + d, type: 'folder', note: '', children: [deep] };
  let n = TM.normalizeDoc(storedPlan([deep]), true).root;
  let depth = 0;
  while (n.children.length) { n = n.children[0]; depth++; }
  assert.equal(depth, 80);
});

test('parseDocText reads JSON first and falls back to text', () => {
  const doc = TM.parseDocText('  {"version":1,"root":{"name":"web","type":"folder","children":[{"name":"a","type":"file","note":"hi"}]}}\n');
  assert.deepEqual(shape(doc.root), { 'web/': ['a'] });
  assert.equal(doc.root.children[0].note, 'hi');
  // "[" or "{" that does not open JSON is a text line.
  assert.deepEqual(shape(TM.parseDocText('[draft]\n  notes.md').root), { '[draft]/': ['notes.md'] });
  assert.deepEqual(shape(TM.parseDocText('{braces}\n  a').root), { '{braces}/': ['a'] });
});

test('JSON that is no plan, or does not parse, gives its reason and no plan', async (t) => {
  const cases = [
    ['a list parses, but holds no plan (normalizeDoc alone still makes a folder of it)', '[1, 2]'],
    ['a record whose root is a string', '{"root": "x"}'],
    ['a record without name, title, children or root', '{"dependencies": {"a": "1"}}'],
    ['a broken document', '{\n  "name": "x",\n}'],
    ['a list cut short', '[{"name": "a"}, '],
  ];
  for (const [title, text] of cases) {
    await t.test(title, () => {
      const read = TM.readText(text);
      assert.equal(read.doc, null);
      assert.equal(read.code, 'json');
      assert.equal(TM.parseDocText(text), null);
    });
  }
  assert.match(TM.readText('{\n  "name": "x",\n}').reason, /^This looks like JSON but does not parse \(line 3, column 1\)$/);
  assert.deepEqual(shape(TM.normalizeDoc([1, 2]).root), 'untitled/');
});

test('text entries deeper than depth 80 are dropped with what lies under them', async (t) => {
  const depthOf = (root) => TM.countStats(root).depth - 1;
  await t.test('an indented chain of 100 levels keeps depths 0 to 80', () => {
    const lines = Array.from({ length: 101 }, (_, i) => ' '.repeat(i) + 'd' + i);
    const root = TM.parseTextTree(lines.join('\n'));
    assert.equal(depthOf(root), 80);
    assert.equal(allNodes(root).length, 81);
  });
  await t.test('after the cut, shallower entries are placed again', () => {
    const lines = Array.from({ length: 90 }, (_, i) => ' '.repeat(i) + 'd' + i);
    lines.push(' '.repeat(79) + 'back79', ' '.repeat(80) + 'under79', ' '.repeat(81) + 'too-deep', ' gone-up');
    const root = TM.parseTextTree(lines.join('\n'));
    assert.equal(depthOf(root), 80);
    const byName = new Map(allNodes(root).map((n) => [n.name, n]));
    assert.deepEqual(byName.get('back79').children.map((c) => c.name), ['under79']);
    assert.ok(!byName.has('too-deep') && !byName.has('d81'));
    assert.equal(root.children.at(-1).name, 'gone-up');
    // d79 lies at depth 79 and keeps d80; d80 keeps nothing.
    assert.equal(byName.get('d80').children.length, 0);
    assert.equal(byName.get('d80').type, 'file');
  });
  await t.test('a jump goes under the nearest shallower row: past the cut it is dropped with that row', () => {
    const lines = Array.from({ length: 85 }, (_, i) => ' '.repeat(i) + 'd' + i);
    lines.push(' '.repeat(200) + 'far', ' '.repeat(3) + 'near');
    const root = TM.parseTextTree(lines.join('\n'));
    const byName = new Map(allNodes(root).map((n) => [n.name, n]));
    assert.ok(!byName.has('far'));
    assert.deepEqual(byName.get('d2').children.map((c) => c.name), ['d3', 'near']);
  });
});

test('a 20,000-line staircase of about 200 million characters is read', () => {
  const parts = [];
  for (let i = 0; i < 20000; i++) parts.push(' '.repeat(i) + 'level-' + i);
  const text = parts.join('\n');
  assert.ok(text.length > 200e6);
  const doc = TM.parseDocText(text);
  const stats = TM.countStats(doc.root);
  assert.deepEqual(stats, { folders: 80, files: 1, depth: 81 });
  assert.equal(doc.root.name, 'level-0');
});

test('an ASCII tree drawn 10,000 levels deep is read', () => {
  const parts = ['top/'];
  let prefix = '';
  for (let i = 1; i <= 10000; i++) {
    parts.push(prefix + '└── level-' + i + '/');
    prefix += '    ';
  }
  const doc = TM.parseDocText(parts.join('\n'));
  assert.deepEqual(TM.countStats(doc.root), { folders: 81, files: 0, depth: 81 });
  assert.ok(TM.toPlainJson(doc.root).length > 0);
});

test('deeply nested JSON is read without exceptions', () => {
  const depth = 100000;
  const deep = '{"name":"x","children":['.repeat(depth) + '{"name":"leaf"}' + ']}'.repeat(depth);
  assert.equal(TM.countStats(TM.parseDocText(deep).root).depth, 81);
  const list = '['.repeat(depth) + ']'.repeat(depth);
  assert.equal(TM.readText(list).code, 'json');
  assert.deepEqual(shape(TM.normalizeDoc(JSON.parse(list)).root), 'untitled/');
});

test('real output of GNU tree and exa reads back', async (t) => {
  // `tree --noreport -F demo` and `exa --tree --classify demo` of one small folder. GNU tree continues
  // a non-last entry with "│" and two no-break spaces; exa draws three columns per level.
  const expected = {
    'demo/': [
      { 'docs/': ['guide.md', { 'img/': ['logo.png'] }] },
      'package.json',
      { 'src/': [{ 'lib/': ['util.js'] }, 'main.js'] },
      { 'tests/': ['main.test.js'] },
    ],
  };
  const cases = [['gnu-tree.txt', '\u2502\u00a0\u00a0 '], ['exa-tree.txt', '\u2502  \u251c']];
  for (const [file, drawing] of cases) {
    await t.test(file, () => {
      const text = fs.readFileSync(path.join(__dirname, 'fixtures', file), 'utf8');
      assert.ok(text.includes(drawing));
      assert.deepEqual(shape(TM.parseDocText(text).root), expected);
    });
  }
});
