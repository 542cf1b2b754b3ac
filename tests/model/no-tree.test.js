'use strict';
// Texts that are no tree give no plan and a reason: prose, markup, source code and data, bytes that are
// not text, broken JSON. Trees that come with prose around them, long notes or odd names still read.
const test = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const TM = require('../lib/model.js').TreeModel;
const { shape, allNodes } = require('./tree.js');

const PROSE = [
  'Nestwork keeps the plan of a project in the browser, so nothing leaves the machine.',
  'To start, pick a template or paste the tree from your README into the import box,',
  'then rename, move and annotate the entries until the plan says what you mean.',
  'When it is ready, export it as a tree for the README or create the folders on disk.',
];
const HTML = ['<!DOCTYPE html>', '<html lang="en">', '<head>', '  <meta charset="utf-8">', '  <title>Docs</title>', '</head>',
  '<body>', '  <h1>Welcome</h1>', '  <p>Some text here.</p>', '</body>', '</html>'];
const JS = ['import fs from \'node:fs\';', '', 'export function readPlan(file) {', '  const text = fs.readFileSync(file, \'utf8\');',
  '  if (text === \'\') return null;', '  return JSON.parse(text);', '}'];
const PYTHON = ['import os', '', 'def walk(path):', '    for name in os.listdir(path):', '        full = os.path.join(path, name)',
  '        if os.path.isdir(full):', '            walk(full)', '        print(full)'];
const CSV = ['id,name,email,role', '1,Ada,ada@example.com,admin', '2,Linus,linus@example.com,dev', '3,Grace,grace@example.com,dev'];
const YAML = ['name: build', 'on:', '  push:', '    branches: [main]', 'jobs:', '  test:', '    runs-on: ubuntu-latest'];
const LOG = ['2025-03-01 10:00:01 INFO server started on port 8080 with 4 workers',
  '2025-03-01 10:00:02 WARN cache is cold, warming up from disk now please wait',
  '2025-03-01 10:00:05 INFO warm-up done in 3021 ms, serving requests from cache now'];

test('no tree at all: each kind of text gives its reason and no plan', async (t) => {
  const cases = [
    ['a paragraph of prose', PROSE, 'prose'],
    ['one sentence', ['This is just a sentence that someone pasted by mistake.'], 'prose'],
    ['a sentence in Japanese', ['これはプロジェクトの説明です。'], 'prose'],
    ['an HTML page', HTML, 'markup'],
    ['JavaScript source', JS, 'code'],
    ['Python source', PYTHON, 'code'],
    ['a CSV file', CSV, 'code'],
    ['a YAML file', YAML, 'code'],
    ['a log file', LOG, 'prose'],
    ['a minified script', ['!function(e){var t={};function n(r){if(t[r])return t[r].exports;' + 'x'.repeat(300) + '}}'], 'code'],
  ];
  for (const [title, lines, code] of cases) {
    await t.test(title, () => {
      const read = TM.readText(lines.join('\n'));
      assert.equal(read.doc, null, JSON.stringify(read.doc && shape(read.doc.root)));
      assert.equal(read.code, code);
      assert.equal(typeof read.reason, 'string');
      assert.ok(read.reason.length > 10 && !read.reason.endsWith('.'), read.reason);
      assert.equal(TM.parseDocText(lines.join('\n')), null);
      assert.equal(TM.parseTextTree(lines.join('\n')), null);
    });
  }
});

test('bytes that are not text: control characters or many replacement characters', async (t) => {
  // What a PNG, a zip or random bytes become when a file is loaded: code page 437 keeps every byte.
  const png = Buffer.concat([Buffer.from('89504e470d0a1a0a0000000d49484452', 'hex'), crypto.randomBytes(400)]);
  const zip = Buffer.concat([Buffer.from('504b0304140000000800', 'hex'), crypto.randomBytes(400)]);
  const cases = [
    ['a PNG image', TM.decodeText(png), 'binary'],
    ['a zip archive', TM.decodeText(zip), 'binary'],
    ['random bytes', TM.decodeText(crypto.randomBytes(2000)), 'binary'],
    ['one NUL is enough', 'app/\n  a\u0000b', 'binary'],
    ['text that could not be decoded', 'app/\n' + Array.from({ length: 20 }, (_, i) => `  f\ufffd\ufffd${i}.txt`).join('\n'), 'undecoded'],
  ];
  for (const [title, text, code] of cases) {
    await t.test(title, () => {
      const read = TM.readText(text);
      assert.equal(read.doc, null);
      assert.equal(read.code, code);
    });
  }
  await t.test('a stray control or replacement character in a tree is let through', () => {
    const read = TM.readText('app/\n  a\u0001b.txt\n  c\ufffd.txt\n  d.txt');
    assert.deepEqual(shape(read.doc.root), { 'app/': ['a\u0001b.txt', 'c\ufffd.txt', 'd.txt'] });
  });
});

test('trees with prose, long notes or unusual names around them still read', async (t) => {
  const cases = [
    ['a caption and a paragraph before a drawing', [...PROSE, '', 'The layout:', '', 'app/', '├── src/', '└── README.md'],
      { 'app/': ['src/', 'README.md'] }],
    ['a list with a caption', ['Project layout:', '- src/', '  - main.ts', '- tests/'], { 'nestwork/': [{ 'src/': ['main.ts'] }, 'tests/'] }],
    ['long notes after the names', ['app/', '  README.md  # the file you are reading now, with everything a newcomer needs to know',
      '  src/ - all of the code of the application lives here, split by feature'], { 'app/': ['README.md', 'src/'] }],
    ['a list of plain words', ['apple', 'banana', 'cherry', 'damson'], { 'nestwork/': ['apple', 'banana', 'cherry', 'damson'] }],
    ['names with spaces and brackets', ['Photos/', '  Summer 2024 (edited)/', '  New folder (2)/', '  IMG 0001.jpg'],
      { 'Photos/': ['Summer 2024 (edited)/', 'New folder (2)/', 'IMG 0001.jpg'] }],
    ['a few lines of code-like names among many entries', ['app/', '  a.ts', '  b.ts', '  c.ts', '  main();', '  d.ts'],
      { 'app/': ['a.ts', 'b.ts', 'c.ts', 'main();', 'd.ts'] }],
  ];
  for (const [title, lines, expected] of cases) {
    await t.test(title, () => {
      const read = TM.readText(lines.join('\n'));
      assert.ok(read.doc, read.reason);
      assert.deepEqual(shape(read.doc.root), expected);
    });
  }
});

test('a large text of no tree is refused, not read into thousands of entries', () => {
  const text = Array.from({ length: 20000 }, (_, i) => `${PROSE[i % PROSE.length]} (${i})`).join('\n');
  const read = TM.readText(text);
  assert.equal(read.doc, null);
  assert.equal(read.code, 'prose');
});

test('readText says what the text was read as', () => {
  const forms = [
    ['{"name": "a", "children": [{"name": "b", "type": "file"}]}', 'json'],
    ['a/\n├── b', 'drawing'],
    ['Folder PATH listing\r\nVolume serial number is 12AB-34CD\r\nC:.\r\n└───a', 'windows'],
    ['a/\n  b', 'list'],
    ['a/b\na/c', 'paths'],
  ];
  for (const [text, form] of forms) assert.equal(TM.readText(text).form, form, text);
  assert.deepEqual(allNodes(TM.readText('a/\n  b').doc.root).map((n) => n.name), ['a', 'b']);
});
