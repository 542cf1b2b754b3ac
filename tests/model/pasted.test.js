'use strict';
// Trees as people paste them: GNU tree in its forms (run for real on a folder made here), Windows tree
// output, tree -J, path lists from find, git and dir, comments, Markdown around a tree, and lists with
// several top entries.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const TM = require('../lib/model.js').TreeModel;
const { shape, allNodes, read, readShape } = require('./tree.js');
const notes = (root) => allNodes(root).filter((n) => n.note !== '').map((n) => [n.name, n.note]);

// ---- GNU tree ----

// demo/ with hidden entries, names holding "#" and spaces, an empty folder, an executable, a FIFO and
// two links, as GNU tree lists them in the C.UTF-8 locale (byte order).
function makeDemoFolder() {
  const top = fs.mkdtempSync(path.join(os.tmpdir(), 'nestwork-gnu-tree-'));
  const demo = path.join(top, 'demo');
  for (const dir of ['.github', 'C#', 'docs/adr', 'src/lib']) fs.mkdirSync(path.join(demo, dir), { recursive: true });
  for (const file of ['.env', '.github/ci.yml', 'C#/Program.cs', 'docs/Issue #12.md', 'package.json', 'src/lib/util.js', 'src/main.js', 'run.sh']) {
    fs.writeFileSync(path.join(demo, file), '');
  }
  fs.chmodSync(path.join(demo, 'run.sh'), 0o755);
  fs.symlinkSync('docs', path.join(demo, 'link-to-docs'));
  fs.symlinkSync('package.json', path.join(demo, 'notes'));
  execFileSync('mkfifo', [path.join(demo, 'pipe')]);
  return { top, demo };
}

// The folder's tree as each listing shows it: links and the FIFO are files; the empty folder adr is a
// folder only where the listing marks it ("-F", JSON).
const src = { 'src/': [{ 'lib/': ['util.js'] }, 'main.js'] };
const byName = (root, adr) => ({
  [root]: [{ 'C#/': ['Program.cs'] }, { 'docs/': ['Issue #12.md', adr] }, 'link-to-docs', 'notes', 'package.json', 'pipe', 'run.sh', src],
});
const hidden = ['.env', { '.github/': ['ci.yml'] }];
const foldersFirst = (root, more = []) => ({
  [root]: [...more.slice(1), { 'C#/': ['Program.cs'] }, { 'docs/': ['adr/', 'Issue #12.md'] }, 'link-to-docs', src, ...more.slice(0, 1),
    'notes', 'package.json', 'pipe', 'run.sh'],
});

test('GNU tree output in its usual forms reads into the folder it lists', async (t) => {
  const { top, demo } = makeDemoFolder();
  const env = { ...process.env, LC_ALL: 'C.UTF-8' };
  const cases = [
    // [arguments, run inside demo/, expected tree, what the output must show]
    [['demo'], false, byName('demo/', 'adr'), '├── link-to-docs -> docs'],
    [['--charset=ascii', 'demo'], false, byName('demo/', 'adr'), '`-- src'],
    [['-F', 'demo'], false, byName('demo/', 'adr/'), 'run.sh*'],
    [['-a', 'demo'], false, { 'demo/': [...hidden, ...byName('x', 'adr').x] }, '.github'],
    [['--dirsfirst', '-F', 'demo'], false, foldersFirst('demo/'), 'pipe|'],
    [['--noreport'], true, byName('./', 'adr'), '.\n├── C#'],
    [['-aF', '--dirsfirst', '--charset=ascii', '--noreport'], true, foldersFirst('./', hidden), './\n|-- .github/'],
    [['-fi'], true, byName('./', 'adr'), './docs/Issue #12.md'],
    [['-fiF'], true, byName('./', 'adr/'), './run.sh*'],
    [['-J'], true, byName('./', 'adr/'), '"type":"fifo"'],
    [['-J', '--noreport', 'demo', 'demo/src'], false, { 'nestwork/': [byName('demo/', 'adr/'), { 'demo/src/': src['src/'] }] }, '"contents"'],
    // Without the report line and with a named root, the listing is not known as GNU tree's: "->"
    // opens a note, so the link targets become the links' notes.
    [['--noreport', 'demo'], false, byName('demo/', 'adr'), 'notes -> package.json'],
  ];
  try {
    for (const [args, inside, expected, shows] of cases) {
      await t.test(`tree ${args.join(' ')}${inside ? ' (in the folder)' : ''}`, () => {
        const output = execFileSync('tree', args, { cwd: inside ? demo : top, env, encoding: 'utf8' });
        assert.ok(output.includes(shows), output);
        assert.deepEqual(shape(TM.parseDocText(output).root), expected, output);
      });
    }
  } finally {
    fs.rmSync(top, { recursive: true, force: true });
  }
});

test('the report line is never an entry', async (t) => {
  const cases = [
    [['demo', '└── a', '', '1 directory, 1 file'], { 'demo/': ['a'] }],
    [['a', 'b', '0 directories, 2 files'], { 'nestwork/': ['a', 'b'] }],
    [['.', '└── src', '', '3 directories'], { './': ['src'] }],
    [['.', '└── a', '', '       28687 bytes used in 7 directories, 8 files'], { './': ['a'] }],
    [['.', '└── a', '', '  28K used in 1 directory, 1 file'], { './': ['a'] }],
  ];
  for (const [lines, expected] of cases) {
    await t.test(lines.at(-1), () => assert.deepEqual(readShape(lines), expected));
  }
  await t.test('a report line alone holds no entry', () => assert.equal(TM.parseDocText('6 directories, 6 files'), null));
  await t.test('a name that only starts like one stays', () => {
    assert.deepEqual(readShape(['r', '  2 directories.md', '  1 directory, 1 file and more']), { 'r/': ['2 directories.md', '1 directory, 1 file and more'] });
  });
});

test('link targets and type indicators are dropped only from GNU tree output', async (t) => {
  const cases = [
    ['a report line at the end', ['demo', '├── a -> b', '└── c*', '', '1 directory, 2 files'], { 'demo/': ['a', 'c*'] }],
    ['the root line "./" marks folders, so indicators go', ['./', '├── a -> b/', '├── c*', '├── d=', '├── e|', '├── f>', '└── g/'],
      { './': ['a', 'c', 'd', 'e', 'f', 'g/'] }],
    ['the root line "." marks none, so indicators stay', ['.', '├── a -> b', '└── c*'], { './': ['a', 'c*'] }],
    ['other texts keep the indicators and take "->" as a note', ['demo/', '├── a -> b', '└── c*'], { 'demo/': ['a', 'c*'] }],
  ];
  for (const [title, lines, expected] of cases) {
    await t.test(title, () => assert.deepEqual(readShape(lines), expected));
  }
});

// ---- Windows tree ----

const FIXTURES = path.join(__dirname, 'fixtures/windows');
const fixture = (name) => fs.readFileSync(path.join(FIXTURES, name));
const projectTree = {
  './': ['package.json', 'README.md', { 'docs/': [{ 'adr/': ['0001-record.md'] }] },
    { 'src/': ['index.ts', 'components/', { 'lib/': ['util.ts'] }] }, { 'tests/': ['app.test.ts'] }],
};
const projectFolders = { 'PROJ/': [{ 'docs/': ['adr/'] }, { 'src/': ['components/', 'lib/'] }, 'tests/'] };

test('Windows tree output reads into the folder it lists', async (t) => {
  const cases = [
    ['tree-f.txt', 'tree /F', projectTree, '│   │   \r\n'],
    ['tree-f-a.txt', 'tree /F /A', projectTree, '|   \\---lib\r\n'],
    ['tree.txt', 'tree, run on a path', projectFolders, 'C:\\USERS\\DEV\\PROJ\r\n'],
    ['tree-a.txt', 'tree /A, run on a path', projectFolders, '+---src\r\n'],
    ['no-subfolders.txt', 'tree /F of a folder without subfolders', { './': ['notes.txt', 'todo.md'] }, 'No subfolders exist \r\n'],
  ];
  for (const [file, title, expected, shows] of cases) {
    await t.test(title, () => {
      const text = fixture(file).toString('utf8');
      assert.ok(text.startsWith('Folder PATH listing') && text.includes(shows), text);
      assert.deepEqual(shape(TM.parseDocText(text).root), expected);
    });
  }
  await t.test('without its header, from the root line on or from the first folder on', () => {
    const lines = fixture('tree-f.txt').toString('utf8').split('\r\n');
    assert.deepEqual(shape(TM.parseDocText(lines.slice(2).join('\r\n')).root), projectTree);
    assert.deepEqual(shape(TM.parseDocText(lines.slice(6).join('\r\n')).root), { 'nestwork/': projectTree['./'].slice(2) });
  });
});

test('a Windows tree saved by cmd in code page 437, or by PowerShell 5 in UTF-16, reads the same', async (t) => {
  const cp437 = fixture('tree-f-cp437.txt');
  const expected = { 'BRIEFE/': ['Résumé.docx', { 'Übersicht/': ['März.txt'] }, 'Ärger & Co/'] };
  await t.test('code page 437', () => {
    // Box drawing "├───" is C3 C4 C4 C4, "é" is 82: not UTF-8.
    assert.ok(cp437.includes(Buffer.from([0xc3, 0xc4, 0xc4, 0xc4])) && cp437.includes(0x82));
    assert.throws(() => new TextDecoder('utf-8', { fatal: true }).decode(cp437));
    assert.deepEqual(shape(TM.parseDocText(TM.decodeText(cp437)).root), expected);
  });
  const text = fixture('tree-f.txt').toString('utf8');
  const little = Buffer.from('\ufeff' + text, 'utf16le');
  const big = Buffer.from(little).swap16();
  for (const [title, bytes] of [['UTF-16 LE with its mark', little], ['UTF-16 BE with its mark', big]]) {
    await t.test(title, () => {
      const decoded = TM.decodeText(bytes);
      assert.equal(decoded, text);
      assert.deepEqual(shape(TM.parseDocText(decoded).root), projectTree);
    });
  }
});

test('Windows tree details: roots, folders, file lines and names', async (t) => {
  const header = ['Folder PATH listing', 'Volume serial number is 0000-0001'];
  const cases = [
    ['a root path names the root by its last part', [...header, '\\\\SERVER\\SHARE\\TEAM', '└───a'], { 'TEAM/': ['a/'] }],
    ['a drive root', [...header, 'D:\\', '└───a'], { 'D:/': ['a/'] }],
    ['an empty listing is an empty folder', [...header, 'C:.', 'No subfolders exist'], './'],
    ['every connector row is a folder, empty or not', ['C:.', '├───a', '│   └───b', '└───c'], { './': [{ 'a/': ['b/'] }, 'c/'] }],
    ['names may start with a rule or a space', [...header, 'C:.', '├───-draft', '└─── spaced'], { './': ['-draft/', 'spaced/'] }],
    ['file lines under a last folder sit after four spaces', [...header, 'C:.', '└───a', '    │   x.txt', '    │   ', '    └───b', '            y.txt'],
      { './': [{ 'a/': ['x.txt', { 'b/': ['y.txt'] }] }] }],
    ['"#" inside names stays', [...header, 'C:.', '│   Issue #12.md', '│   ', '└───C#'], { './': ['Issue #12.md', 'C#/'] }],
  ];
  for (const [title, lines, expected] of cases) {
    await t.test(title, () => assert.deepEqual(shape(TM.parseDocText(lines.join('\r\n')).root), expected));
  }
});

// ---- tree -J ----

test('tree -J records: directories are folders, every other named record a file, the report dropped', async (t) => {
  const cases = [
    ['one top record is the root', [{ type: 'directory', name: 'p', contents: [{ type: 'file', name: 'a' }, { type: 'link', name: 'l', target: 'a' },
      { type: 'directory', name: 'd', contents: [] }, { type: 'socket', name: 's' }] }, { type: 'report', directories: 2, files: 3 }],
    { 'p/': ['a', 'l', 'd/', 's'] }],
    ['several go under the top folder', [{ type: 'directory', name: 'a' }, { type: 'directory', name: 'b', contents: [{ type: 'fifo', name: 'f' }] }],
      { 'nestwork/': ['a/', { 'b/': ['f'] }] }],
    ['unnamed records and values of other kinds are dropped', [{ type: 'directory', name: ' r ', contents: [{ type: 'file' }, 3, null, [1], { type: 'file', name: 7 }] }],
      { 'r/': ['7'] }],
    ['a report alone gives an empty top folder', [{ type: 'report', directories: 0, files: 0 }], 'nestwork/'],
  ];
  for (const [title, value, expected] of cases) {
    await t.test(title, () => assert.deepEqual(shape(TM.parseDocText(JSON.stringify(value)).root), expected));
  }
  await t.test('Nestwork lists still read as before', () => {
    assert.deepEqual(shape(TM.normalizeDoc([{ name: 'a', type: 'folder', children: [{ name: 'b' }] }]).root), 'untitled/');
  });
  await t.test('records deeper than 80 levels are dropped', () => {
    let record = { type: 'file', name: 'leaf' };
    for (let i = 0; i < 100; i++) record = { type: 'directory', name: 'd', contents: [record] };
    assert.equal(TM.countStats(TM.parseDocText(JSON.stringify([record, { type: 'report' }])).root).depth, 81);
  });
});

// ---- path lists ----

test('path lists nest by their folders', async (t) => {
  const cases = [
    ['Nestwork\'s full paths', ['my-project/', 'my-project/src/', 'my-project/src/main.ts', 'my-project/README.md', 'my-project/docs/'],
      { 'my-project/': [{ 'src/': ['main.ts'] }, 'README.md', 'docs/'] }],
    ['find .', ['.', './src', './src/main.ts', './README.md'], { './': [{ 'src/': ['main.ts'] }, 'README.md'] }],
    ['git ls-files: no common folder', ['README.md', 'src/app/main.ts', 'src/util.ts', 'package.json'],
      { 'nestwork/': ['README.md', { 'src/': [{ 'app/': ['main.ts'] }, 'util.ts'] }, 'package.json'] }],
    ['git ls-files of one folder', ['src/a.ts', 'src/b.ts'], { 'src/': ['a.ts', 'b.ts'] }],
    ['dir /s /b: the deepest common folder', ['C:\\Users\\dev\\proj\\src', 'C:\\Users\\dev\\proj\\src\\main.ts', 'C:\\Users\\dev\\proj\\README.md'],
      { 'proj/': [{ 'src/': ['main.ts'] }, 'README.md'] }],
    ['absolute Unix paths', ['/home/dev/app/a.txt', '/home/dev/app/lib/b.txt'], { 'app/': ['a.txt', { 'lib/': ['b.txt'] }] }],
    ['a listed folder stays the root', ['/srv/site/', '/srv/site/index.html'], { 'site/': ['index.html'] }],
    ['absolute paths without a common folder', ['/etc/hosts', '/usr/bin/env'], { 'nestwork/': [{ 'etc/': ['hosts'] }, { 'usr/': [{ 'bin/': ['env'] }] }] }],
    ['siblings in their order of first appearance', ['a/z', 'b', 'a/y', 'a/z/q'], { 'nestwork/': [{ 'a/': [{ 'z/': ['q'] }, 'y'] }, 'b'] }],
    ['a trailing separator makes a folder', ['p/a/', 'p/b', 'p\\c\\'], { 'p/': ['a/', 'b', 'c/'] }],
    ['list markers, task boxes, backticks and comments go first', ['- [x] `src/main.ts`  # entry', '* docs/guide.md'],
      { 'nestwork/': [{ 'src/': ['main.ts'] }, { 'docs/': ['guide.md'] }] }],
    ['one line with a separator', ['src/main.ts'], { 'src/': ['main.ts'] }],
  ];
  for (const [title, lines, expected] of cases) {
    await t.test(title, () => assert.deepEqual(readShape(lines), expected));
  }
  await t.test('a note on a path is its entry\'s note', () => {
    assert.deepEqual(notes(read(['app/', 'app/main.ts  # entry point', 'app/lib/  // helpers']).root), [['main.ts', 'entry point'], ['lib', 'helpers']]);
  });
  const notPaths = [
    ['names without separators read as today', ['a', 'b/', 'c'], { 'nestwork/': ['a', 'b/', 'c'] }],
    ['an indented line makes it a list, its path folders under the line above', ['web/', '  web/src/'], { 'web/': [{ 'web/': ['src/'] }] }],
    ['separators beside spaces are no separators', ['a / b', 'c /'], { 'nestwork/': ['a / b', 'c/'] }],
  ];
  for (const [title, lines, expected] of notPaths) {
    await t.test(title, () => assert.deepEqual(readShape(lines), expected));
  }
  await t.test('paths nested past depth 80 below the root are cut there', () => {
    const deep = 'r/' + Array.from({ length: 100 }, (_, i) => 'd' + i).join('/');
    const cut = read([deep, deep + '/x.txt  # too deep']).root;
    assert.equal(TM.countStats(cut).depth, 81);
    assert.deepEqual(notes(cut), []);
    // The root of absolute paths may itself lie deep: 150 folders down, it keeps what it holds.
    const base = '/' + Array.from({ length: 150 }, (_, i) => 'p' + i).join('/');
    const root = read([base + '/a/b.txt', base + '/c.txt']).root;
    assert.deepEqual(shape(root), { 'p149/': [{ 'a/': ['b.txt'] }, 'c.txt'] });
  });
});

// ---- comments and Markdown ----

test('comments become notes; comment lines are no entries', async (t) => {
  const cases = [
    ['after a name', ['src/  # application code', '├── main.ts // entry', '└── util.ts ## helpers  '],
      { 'src/': ['main.ts', 'util.ts'] }, [['src', 'application code'], ['main.ts', 'entry'], ['util.ts', 'helpers']]],
    ['a heading above the tree', ['# Layout', '', 'my-project/', '└── src/'], { 'my-project/': ['src/'] }, []],
    ['headings, own lines and comments under a bar', ['## Layout', '// generated', 'r', '├── a', '│   # about b', '│   └── b', '└── c  #'],
      { 'r/': [{ 'a/': ['b'] }, 'c'] }, []],
    ['"#" and "//" inside names stay', ['r', '  C#', '  Issue #12.md', '  a#b', '  http://x', '  #tag'],
      { 'r/': ['C#', 'Issue #12.md', 'a#b', 'http://x', '#tag'] }, []],
    ['"//" after a space opens a note, with or without a space after it', ['r', '  c //d', '  e // f'],
      { 'r/': ['c', 'e'] }, [['c', 'd'], ['e', 'f']]],
    ['an empty comment gives no note', ['r/ #', '  a  //'], { 'r/': ['a'] }, []],
    ['a comment holding drawing stays a note', ['r/  # see ├── and a/b', '  a'], { 'r/': ['a'] }, [['r', 'see ├── and a/b']]],
  ];
  for (const [title, lines, expected, noted] of cases) {
    await t.test(title, () => {
      const root = read(lines).root;
      assert.deepEqual(shape(root), expected);
      assert.deepEqual(notes(root), noted);
    });
  }
});

test('Markdown around a tree: fences, backticks and task boxes', async (t) => {
  const cases = [
    ['code fences with and without a language word', ['```text', 'proj/', '├── `adr/`', '└── ``a `b` c``', '```', '~~~', '~~~'],
      { 'proj/': ['adr/', 'a `b` c'] }],
    ['task boxes after list markers', ['- [ ] src/', '  - [x] main.ts', '  * [X] util.ts', '  1. [ ] lib/'], { 'src/': ['main.ts', 'util.ts', 'lib/'] }],
    ['task boxes elsewhere are names', ['r', '├── [x] box', '└── [ ]x'], { 'r/': ['[x] box', '[ ]x'] }],
    ['a task box needs a space after it', ['- r/', '  - [x]box'], { 'r/': ['[x]box'] }],
    ['lone backticks and fences of other lengths stay', ['r', '  `', '  ``', '  ```` not a fence'], { 'r/': ['`', '``', '```` not a fence'] }],
  ];
  for (const [title, lines, expected] of cases) {
    await t.test(title, () => assert.deepEqual(readShape(lines), expected));
  }
});

test('lists with several top entries', async (t) => {
  const cases = [
    ['a README\'s list puts its top rows side by side', ['- src/', '  - app/', '- tests/', '- pyproject.toml'],
      { 'nestwork/': [{ 'src/': ['app/'] }, 'tests/', 'pyproject.toml'] }],
    ['numbered rows too', ['1. intro.md', '2. guide/', '   1. setup.md'], { 'nestwork/': ['intro.md', { 'guide/': ['setup.md'] }] }],
    ['one top row is the root line', ['- web/', '  - src/', '  - README.md'], { 'web/': ['src/', 'README.md'] }],
    ['a row without a marker keeps the root-line rule', ['web/', '- src/', '  - main.ts', '- docs/'], { 'web/': [{ 'src/': ['main.ts'] }, 'docs/'] }],
    ['plain indented text: rows back at the first row\'s indentation are its siblings', ['a', '  b', 'c', '  d'],
      { 'nestwork/': [{ 'a/': ['b'] }, { 'c/': ['d'] }] }],
  ];
  for (const [title, lines, expected] of cases) {
    await t.test(title, () => assert.deepEqual(readShape(lines), expected));
  }
});

test('a plan read from text stays the same through export and import', () => {
  const first = read(['proj /  # the app', '  docs /', '  a.txt  ', '  - [ ] b /', '  `c /`']).root;
  assert.deepEqual(shape(first), { 'proj/': ['docs/', 'a.txt', 'b/', 'c/'] });
  const options = { comments: true };
  for (const text of [TM.toAscii(first, options), TM.toIndented(first, '', options), TM.toMarkdown(first, options)]) {
    const again = TM.parseDocText(text).root;
    assert.deepEqual(allNodes(again).map((n) => [n.name, n.type, n.note]), allNodes(first).map((n) => [n.name, n.type, n.note]), text);
  }
});
