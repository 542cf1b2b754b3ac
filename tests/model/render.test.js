'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const TM = require('../lib/model.js').TreeModel;
const { build, standardJson } = require('./tree.js');

// web/ holding src/ (main.ts, empty util/) and README.md with a note.
function exampleTree() {
  const root = build({ 'web/': [{ 'src/': ['main.ts', { 'util/': [] }] }, 'README.md'] }, TM);
  root.children[1].note = 'Start here';
  return root;
}

test('the example renders line by line in the four line forms', () => {
  const rows = [
    // ASCII tree, indented, Markdown list, full paths
    ['web/', 'web/', '- web/', 'web/'],
    ['├── src/', '  src/', '  - src/', 'web/src/'],
    ['│   ├── main.ts', '    main.ts', '    - main.ts', 'web/src/main.ts'],
    ['│   └── util/', '    util/', '    - util/', 'web/src/util/'],
    ['└── README.md', '  README.md', '  - README.md', 'web/README.md'],
  ];
  const root = exampleTree();
  const forms = [TM.toAscii, TM.toIndented, TM.toMarkdown, TM.toPaths];
  forms.forEach((render, column) => {
    assert.deepEqual(render(root).split('\n'), rows.map((r) => r[column]), render.name);
  });
});

test('the example renders as plain JSON line by line', () => {
  const lines = [
    [0, '{'], [2, '"version": 1,'], [2, '"root": {'], [4, '"name": "web",'], [4, '"type": "folder",'],
    [4, '"children": ['], [6, '{'], [8, '"name": "src",'], [8, '"type": "folder",'], [8, '"children": ['],
    [10, '{'], [12, '"name": "main.ts",'], [12, '"type": "file"'], [10, '},'], [10, '{'], [12, '"name": "util",'],
    [12, '"type": "folder"'], [10, '}'], [8, ']'], [6, '},'], [6, '{'], [8, '"name": "README.md",'],
    [8, '"type": "file",'], [8, '"note": "Start here"'], [6, '}'], [4, ']'], [2, '}'], [0, '}'],
  ];
  const text = TM.toPlainJson(exampleTree());
  assert.deepEqual(text.split('\n'), lines.map(([width, rest]) => ' '.repeat(width) + rest));
});

test('no text ends with a line break, none holds a carriage return, ids appear nowhere, notes only in JSON', () => {
  const root = exampleTree();
  for (const render of [TM.toAscii, TM.toIndented, TM.toMarkdown, TM.toPaths, TM.toPlainJson]) {
    const text = render(root);
    assert.ok(!text.endsWith('\n') && !text.includes('\r'), render.name);
    assert.ok(!text.includes(root.id) && !text.includes(root.children[0].id), render.name);
  }
  for (const render of [TM.toAscii, TM.toIndented, TM.toMarkdown, TM.toPaths]) {
    assert.ok(!render(root).includes('Start here'), render.name);
  }
});

test('root file and empty root folder', () => {
  const file = TM.node('README.md', TM.FILE);
  const empty = TM.node('web', TM.FOLDER);
  const cases = [
    [TM.toAscii, 'README.md', 'web/'],
    [TM.toIndented, 'README.md', 'web/'],
    [TM.toPaths, 'README.md', 'web/'],
    [TM.toMarkdown, '- README.md', '- web/'],
  ];
  for (const [render, forFile, forFolder] of cases) {
    assert.equal(render(file), forFile, render.name);
    assert.equal(render(empty), forFolder, render.name);
  }
  assert.deepEqual(JSON.parse(TM.toPlainJson(file)), { version: 1, root: { name: 'README.md', type: 'file' } });
  file.note = 'read me';
  assert.deepEqual(JSON.parse(TM.toPlainJson(file)).root, { name: 'README.md', type: 'file', note: 'read me' });
  assert.deepEqual(JSON.parse(TM.toPlainJson(empty)).root, { name: 'web', type: 'folder' });
});

test('continuations: four spaces under a last child, "│   " under the others', () => {
  const root = build({ 'web/': [{ 'src/': ['main.ts', { 'util/': ['deep.ts'] }] }, { 'b/': [{ 'c/': ['d'] }] }] }, TM);
  assert.deepEqual(TM.toAscii(root).split('\n'), [
    'web/',
    '├── src/',
    '│   ├── main.ts',
    '│   └── util/',
    '│       └── deep.ts',
    '└── b/',
    '    └── c/',
    '        └── d',
  ]);
});

test('files are never descended into', () => {
  const root = build({ 'r/': ['a', 'b'] }, TM);
  root.children[0].children.push(TM.node('hidden', TM.FILE));
  for (const render of [TM.toAscii, TM.toIndented, TM.toMarkdown, TM.toPaths, TM.toPlainJson]) {
    assert.ok(!render(root).includes('hidden'), render.name);
  }
});

test('indented unit: a tab, empty or absent', () => {
  const root = build({ 'r/': [{ 'a/': ['b'] }] }, TM);
  assert.equal(TM.toIndented(root, '\t'), 'r/\n\ta/\n\t\tb');
  assert.equal(TM.toIndented(root, ''), 'r/\n  a/\n    b');
  assert.equal(TM.toIndented(root), 'r/\n  a/\n    b');
});

test('names are written unchanged; JSON escapes only what it must', () => {
  const root = build({ 'a/b/': ['c "q" \\ é/ü\u2028.txt'] }, TM);
  root.children[0].note = 'tab\there\nline \u0001\u001f\b\f\r';
  assert.equal(TM.toPaths(root), 'a/b/\na/b/c "q" \\ é/ü\u2028.txt');
  const json = TM.toPlainJson(root);
  assert.ok(json.includes('"name": "c \\"q\\" \\\\ é/ü\u2028.txt"'));
  assert.ok(json.includes('"note": "tab\\there\\nline \\u0001\\u001f\\b\\f\\r"'));
  assert.equal(JSON.parse(json).root.children[0].note, root.children[0].note);
});

test('plain JSON equals the standard two-space layout of the reduced tree', () => {
  const doc = TM.starterDoc();
  doc.root.children[0].note = 'code';
  doc.root.children.push(TM.node('empty', TM.FOLDER));
  assert.equal(TM.toPlainJson(doc.root), standardJson(doc.root));
});

test('names that end in whitespace are written as code spans that keep it', () => {
  const root = build({ 'r/': ['a', 'b'] }, TM);
  root.children[1].name = 'b\u3000 ';
  root.children[0].name = 'a ';
  assert.equal(TM.toAscii(root), 'r/\n├── `a `\n└── `b\u3000 `');
  assert.deepEqual(TM.parseDocText(TM.toAscii(root)).root.children.map((c) => c.name), ['a ', 'b\u3000 ']);
});

test('renderings are pure', () => {
  const root = exampleTree();
  const before = JSON.stringify(root);
  for (const render of [TM.toAscii, TM.toIndented, TM.toMarkdown, TM.toPaths, TM.toPlainJson]) render(root);
  assert.equal(JSON.stringify(root), before);
});

test('walks and renderings do not depend on the call stack', () => {
  // 4,000 levels: beyond what JSON.stringify and recursive walkers manage here.
  const levels = 4000;
  let root = TM.node('leaf', TM.FILE);
  for (let i = 0; i < levels; i++) root = TM.node('d', TM.FOLDER, [root]);
  const leaf = TM.find(root, leafOf(root).id);
  assert.equal(leaf.depth, levels);
  assert.equal(TM.pathOf(leaf), 'd/'.repeat(levels) + 'leaf');
  assert.deepEqual(TM.countStats(root), { folders: levels, files: 1, depth: levels + 1 });
  const ascii = TM.toAscii(root).split('\n');
  assert.equal(ascii.length, levels + 1);
  assert.equal(ascii.at(-1), ' '.repeat(4 * (levels - 1)) + '└── leaf');
  assert.equal(TM.toPaths(root).split('\n').at(-1), 'd/'.repeat(levels) + 'leaf');
});

test('plain JSON of a plan nested deeper than JSON.stringify is comfortable with', () => {
  let root = TM.node('leaf', TM.FILE);
  root.note = 'deep';
  for (let i = 0; i < 1500; i++) root = TM.node('d' + i, TM.FOLDER, [root]);
  assert.equal(TM.toPlainJson(root), standardJson(root));
});

function leafOf(root) {
  let n = root;
  while (n.children.length) n = n.children[0];
  return n;
}

test('the ASCII tree in ASCII characters, as GNU tree draws them', () => {
  const root = build({ 'web/': [{ 'src/': ['main.ts', { 'util/': ['deep.ts'] }] }, { 'b/': [{ 'c/': ['d'] }] }] }, TM);
  assert.deepEqual(TM.toAscii(root, { charset: 'ascii' }).split('\n'), [
    'web/',
    '|-- src/',
    '|   |-- main.ts',
    '|   `-- util/',
    '|       `-- deep.ts',
    '`-- b/',
    '    `-- c/',
    '        `-- d',
  ]);
  assert.equal(TM.toAscii(root, { charset: 'unicode' }), TM.toAscii(root));
});

test('notes as comments: one column, two units past the longest commented line', () => {
  const root = exampleTree();
  root.children[0].note = '  Source\r\n\n   code  ';
  const options = { comments: true };
  assert.deepEqual(TM.toAscii(root, options).split('\n'), [
    'web/',
    '├── src/       # Source code',
    '│   ├── main.ts',
    '│   └── util/',
    '└── README.md  # Start here',
  ]);
  assert.deepEqual(TM.toAscii(root, { charset: 'ascii', comments: true }).split('\n'), [
    'web/',
    '|-- src/       # Source code',
    '|   |-- main.ts',
    '|   `-- util/',
    '`-- README.md  # Start here',
  ]);
  assert.deepEqual(TM.toIndented(root, undefined, options).split('\n'), [
    'web/',
    '  src/       # Source code',
    '    main.ts',
    '    util/',
    '  README.md  # Start here',
  ]);
  assert.deepEqual(TM.toIndented(root, '\t', options).split('\n'), [
    'web/',
    '\tsrc/       # Source code',
    '\t\tmain.ts',
    '\t\tutil/',
    '\tREADME.md  # Start here',
  ]);
  assert.deepEqual(TM.toMarkdown(root, options).split('\n'), [
    '- web/',
    '  - src/       # Source code',
    '    - main.ts',
    '    - util/',
    '  - README.md  # Start here',
  ]);
});

test('comments stand at index 60 at most; lines of 59 units or more get two spaces', () => {
  const names = ['a'.repeat(54), 'b'.repeat(55), 'c'.repeat(56), 'd', 'e'.repeat(80)];
  const root = TM.node('r', TM.FOLDER, names.map((name) => TM.node(name, TM.FILE)));
  for (const n of root.children) n.note = 'n';
  const lines = TM.toAscii(root, { comments: true }).split('\n');
  // The lines are 58, 59, 60, 5 and 84 units long before their comments.
  assert.deepEqual(lines.slice(1).map((line) => line.indexOf('# n')), [60, 61, 62, 60, 86]);
  assert.ok(lines.slice(1).every((line) => line.endsWith('# n')));
  // The root's own line carries one too, and the longest commented line alone decides the column.
  root.note = 'top';
  for (const n of root.children) n.note = '';
  root.children[3].note = 'only d';
  assert.deepEqual(TM.toIndented(root, '', { comments: true }).split('\n').filter((l) => l.includes('#')), ['r/   # top', '  d  # only d']);
});

test('notes of whitespace give no comment; a file root carries its own', () => {
  const root = exampleTree();
  root.children[1].note = ' \n\t ';
  assert.equal(TM.toAscii(root, { comments: true }), TM.toAscii(root));
  const file = TM.node('README.md', TM.FILE);
  file.note = 'Read\nme';
  assert.equal(TM.toAscii(file, { comments: true }), 'README.md  # Read me');
  assert.equal(TM.toMarkdown(file, { comments: true }), '- README.md  # Read me');
  assert.equal(TM.toPaths(file), 'README.md');
});

test('without options, or with empty or default ones, every line form is exactly as before', () => {
  const root = exampleTree();
  root.children[0].children[1].note = 'empty for now';
  for (const options of [undefined, null, {}, { charset: 'unicode', comments: false }, 'ascii', 7]) {
    assert.equal(TM.toAscii(root, options), TM.toAscii(root), JSON.stringify(options));
    assert.equal(TM.toIndented(root, undefined, options), TM.toIndented(root));
    assert.equal(TM.toIndented(root, '\t', options), TM.toIndented(root, '\t'));
    assert.equal(TM.toMarkdown(root, options), TM.toMarkdown(root));
  }
  // charset concerns the ASCII tree only.
  assert.equal(TM.toMarkdown(root, { charset: 'ascii' }), TM.toMarkdown(root));
  assert.equal(TM.toIndented(root, '', { charset: 'ascii' }), TM.toIndented(root));
});

test('a note with long runs of spaces and line breaks is written as one comment', () => {
  const root = TM.node('r', TM.FOLDER, [TM.node('a', TM.FILE)]);
  root.children[0].note = 'x' + ' '.repeat(300000) + 'y \t\r\n\t \n z';
  assert.equal(TM.toIndented(root, '', { comments: true }), 'r/\n  a  # x' + ' '.repeat(300000) + 'y z');
});

test('names that would read back as something else are written as code spans; ordinary ones as they are', async (t) => {
  // [name, as the ASCII tree writes it, as the Markdown list writes it]
  const cases = [
    ['a├b', 'a├b', 'a├b'],
    ['├x', '`├x`', '`├x`'],
    ['1. Introduction.md', '`1. Introduction.md`', '`1. Introduction.md`'],
    ['-rf', '` -rf `', '` -rf `'],
    ['# notes', '`# notes`', '`# notes`'],
    ['a # b.txt', '`a # b.txt`', '`a # b.txt`'],
    ['-> target', '` -> target `', '` -> target `'],
    ['a - b', '`a - b`', '`a - b`'],
    ['...', '`...`', '`...`'],
    ['x (draft)', '`x (draft)`', '`x (draft)`'],
    ['x`y', '``x`y``', '``x`y``'],
    ['`x`', '`` `x` ``', '`` `x` ``'],
    ['__init__.py', '__init__.py', '`__init__.py`'],
    ['<Button>.tsx', '`<Button>.tsx`', '`<Button>.tsx`'],
    ['*.md', '*.md', '`*.md`'],
    ['[id].tsx', '[id].tsx', '`[id].tsx`'],
    ['New folder (2)', 'New folder (2)', 'New folder (2)'],
    ['my_file.py', 'my_file.py', 'my_file.py'],
    ['Issue #12.md', 'Issue #12.md', 'Issue #12.md'],
  ];
  for (const [name, ascii, markdown] of cases) {
    await t.test(name, () => {
      const root = TM.node('r', TM.FOLDER, [TM.node(name, TM.FILE)]);
      assert.equal(TM.toAscii(root), 'r/\n└── ' + ascii);
      assert.equal(TM.toMarkdown(root), '- r/\n  - ' + markdown);
      for (const text of [TM.toAscii(root), TM.toIndented(root), TM.toMarkdown(root), TM.toPaths(root)]) {
        assert.equal(TM.readText(text).doc.root.children[0].name, name, text);
      }
    });
  }
});

test('the names no line form carries are listed with the reason', () => {
  const root = TM.node('r', TM.FOLDER, [TM.node('a/b', TM.FILE), TM.node('two\nlines', TM.FILE), TM.node('tab\there', TM.FILE),
    TM.node('bell\u0007', TM.FILE), TM.node('x'.repeat(256), TM.FILE), TM.node('fine', TM.FILE)]);
  assert.deepEqual(TM.findUncarriedNames(root).map((u) => [u.id, u.problem]),
    root.children.slice(0, 5).map((n, i) => [n.id, ['separator', 'line-break', 'tab', 'control', 'too-long'][i]]));
});
