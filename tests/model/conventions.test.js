'use strict';
// Trees as people write them in READMEs, docs and saved listings: one small fixture per convention
// (docs/reading.md lists them), each with the plan a careful reader sees in it.
const test = require('node:test');
const assert = require('node:assert/strict');
const TM = require('../lib/model.js').TreeModel;
const { shape, allNodes } = require('./tree.js');

const readLines = (lines, end = '\n') => TM.readText(lines.join(end));
// The plan's shape, and its notes and marks where there are any.
const seen = (doc) => {
  const notes = allNodes(doc.root).filter((n) => n.note !== '').map((n) => [n.name, n.note]);
  const marks = allNodes(doc.root).filter((n) => n.optional || n.more).map((n) => [n.name, n.optional ? 'optional' : 'more']);
  return { shape: shape(doc.root), ...(notes.length ? { notes } : {}), ...(marks.length ? { marks } : {}) };
};

function table(t, cases, end) {
  return Promise.all(cases.map(([title, lines, expected]) => t.test(title, () => {
    const read = readLines(lines, end);
    assert.ok(read.doc, read.reason);
    assert.deepEqual(seen(read.doc), typeof expected === 'object' && 'shape' in expected ? expected : { shape: expected });
  })));
}

const WINDOWS_TREE = ['│   a.txt', '│', '└───src', '        main.cs'];
const WINDOWS_PLAN = { 'APP/': ['a.txt', { 'src/': ['main.cs'] }] };

test('prompts before the output and Windows tree headers in any language are no entries', (t) => table(t, [
  ['PowerShell prompt', ['PS D:\\temp> tree /f .\\App', 'Folder PATH listing for volume Data', 'Volume serial number is 12AB-34CD', 'D:\\TEMP\\APP', ...WINDOWS_TREE], WINDOWS_PLAN],
  ['cmd prompt', ['C:\\work>tree /F', 'Folder PATH listing', 'Volume serial number is 12AB-34CD', 'C:\\WORK\\APP', ...WINDOWS_TREE], WINDOWS_PLAN],
  ['German header', ['Auflistung der Ordnerpfade für Volume Daten', 'Volumeseriennummer : 12AB-34CD', 'C:\\APP', ...WINDOWS_TREE], WINDOWS_PLAN],
  ['Spanish header', ['Listado de rutas de carpetas para el volumen Datos', 'El número de serie del volumen es: 12AB-34CD', 'C:\\APP', ...WINDOWS_TREE], WINDOWS_PLAN],
  ['Russian header', ['Структура папок тома Data', 'Серийный номер тома: 513B-2600', 'E:\\APP', ...WINDOWS_TREE], WINDOWS_PLAN],
  ['Japanese header', ['フォルダー パスの一覧:  ボリューム Windows', 'ボリューム シリアル番号は 12AB-34CD です', 'C:\\APP', ...WINDOWS_TREE], WINDOWS_PLAN],
  ['Chinese header', ['卷 Data 的文件夹 PATH 列表', '卷序列号为 12AB-34CD', 'C:\\APP', ...WINDOWS_TREE], WINDOWS_PLAN],
  ['Korean header', ['Data 볼륨에 대한 폴더 경로의 목록입니다.', '볼륨 일련 번호는 12AB-34CD입니다.', 'C:\\APP', ...WINDOWS_TREE], WINDOWS_PLAN],
  ['an old serial form', ['Folder PATH listing', 'Volume serial number is 0006EE50 6C9F:4936', 'C:\\APP', ...WINDOWS_TREE], WINDOWS_PLAN],
  ['a message after the root', ['Auflistung der Ordnerpfade', 'Volumeseriennummer : 12AB-34CD', 'C:.', '    notes.txt', '', 'Es sind keine Unterordner vorhanden'], { './': ['notes.txt'] }],
  ['shell prompts', ['$ tree -L 2 src', 'src', '└── a.ts', '', '1 directory, 1 file'], { 'src/': ['a.ts'] }],
  ['zsh, cmd and PowerShell prompts alone', ['% tree', '> tree /f', 'PS C:\\>', 'app/', '└── a'], { 'app/': ['a'] }],
  ['a prompt with user, host and folder', ['dev@box:~/proj$ tree', '.', '└── a'], { './': ['a'] }],
  ['a prompt with a virtual environment', ['(venv) $ tree', 'app/', '└── a'], { 'app/': ['a'] }],
], '\r\n'));

test('Windows messages and headers leave no entries, and an empty listing has a reason', () => {
  const read = readLines(['Folder PATH listing', 'Volume serial number is 12AB-34CD', 'Invalid path - \\NOWHERE', 'No subfolders exist'], '\r\n');
  assert.equal(read.doc, null);
  assert.equal(read.code, 'empty');
});

test('"more" rows are no entries: they mark their folder', (t) => table(t, [
  ['"..." in a drawing', ['app/', '├── src/', '│   ├── a.ts', '│   └── ...', '└── b'], { shape: { 'app/': [{ 'src/': ['a.ts'] }, 'b'] }, marks: [['src', 'more']] }],
  ['an ellipsis with a comment', ['app/', '└── src/', '    └── …  # and the rest'], { shape: { 'app/': ['src/'] }, marks: [['src', 'more']] }],
  ['spaced dots, a folder with nothing else', ['app', '  lib', '    . . .'], { shape: { 'app/': ['lib/'] }, marks: [['lib', 'more']] }],
  ['four dots, in a list', ['- app/', '  - a', '  - ....'], { shape: { 'app/': ['a'] }, marks: [['app', 'more']] }],
  ['in a Windows listing', ['Folder PATH listing', 'Volume serial number is 12AB-34CD', 'C:\\APP', '│   a.txt', '│   ...', '└───src'], { shape: { 'APP/': ['a.txt', 'src/'] }, marks: [['APP', 'more']] }],
  ['at the end of a path', ['web/src/a.ts', 'web/src/...'], { shape: { 'web/': [{ 'src/': ['a.ts'] }] }, marks: [['src', 'more']] }],
  ['names that only start with dots stay', ['app', '  ...config', '  .env', '  [...slug]'], { 'app/': ['...config', '.env', '[...slug]'] }],
]));

test('notes after the common separators; a folder mark before one still makes a folder', (t) => table(t, [
  ['"#" and "//"', ['app/  # the app', '├── a.ts // entry', '└── b.ts  #helpers'], { shape: { 'app/': ['a.ts', 'b.ts'] }, notes: [['app', 'the app'], ['a.ts', 'entry'], ['b.ts', 'helpers']] }],
  ['arrows', ['app/', '├── a <-- first', '├── b <- second', '├── c ← third', '├── d → fourth', '├── e -> fifth', '└── f ⇐ sixth'],
    { shape: { 'app/': ['a', 'b', 'c', 'd', 'e', 'f'] }, notes: [['a', 'first'], ['b', 'second'], ['c', 'third'], ['d', 'fourth'], ['e', 'fifth'], ['f', 'sixth']] }],
  ['dashes between spaces', ['app/', '├── a - one', '├── b – two', '├── c — three', '├── d -- four', '└── e --- five'],
    { shape: { 'app/': ['a', 'b', 'c', 'd', 'e'] }, notes: [['a', 'one'], ['b', 'two'], ['c', 'three'], ['d', 'four'], ['e', 'five']] }],
  ['a colon after a bold or backticked name', ['- **src/**: the code', '- `docs/`: the docs'], { shape: { 'nestwork/': ['src/', 'docs/'] }, notes: [['src', 'the code'], ['docs', 'the docs']] }],
  ['a colon after a plain name in a Markdown list', ['- README.md: read first', '- docs/: the docs'], { shape: { 'nestwork/': ['README.md', 'docs/'] }, notes: [['README.md', 'read first'], ['docs', 'the docs']] }],
  ['a trailing annotation keeps its brackets', ['app/', '├── a.json (generated)', '└── b [draft]'], { shape: { 'app/': ['a.json', 'b'] }, notes: [['a.json', '(generated)'], ['b', '[draft]']] }],
  ['numbers in brackets, and brackets inside names, are names', ['app/', '├── New folder (2)/', '├── (marketing)/', '└── Attribution_(BY).html'], { 'app/': ['New folder (2)/', '(marketing)/', 'Attribution_(BY).html'] }],
  ['a folder mark before the note', ['src/', '  java/   → main code'], { shape: { 'src/': ['java/'] }, notes: [['java', 'main code']] }],
  ['aligned text after two spaces, single spaces kept', ['home/', '  My Documents/     letters and such', '  notes.txt  todo'], { shape: { 'home/': ['My Documents/', 'notes.txt'] }, notes: [['My Documents', 'letters and such'], ['notes.txt', 'todo']] }],
  ['"(optional)" is the optional mark; the note keeps the rest', ['app/', '├── .env (optional)  # secrets', '└── logs/ (Optional)'], { shape: { 'app/': ['.env', 'logs/'] }, notes: [['.env', 'secrets']], marks: [['.env', 'optional'], ['logs', 'optional']] }],
]));

test('Markdown marks are not part of names', (t) => table(t, [
  ['backticks, single and double', ['- `src/`', '  - ``a`b.ts``'], { 'src/': ['a`b.ts'] }],
  ['bold and italic', ['- **src/**', '  - *a.ts*', '  - __b.ts__', '  - _c.ts_', '  - __init__.py'], { 'src/': ['a.ts', 'b.ts', 'c.ts', '__init__.py'] }],
  ['links: the text, a folder when the target ends in "/"', ['- [docs](docs/)', '  - [guide.md](docs/guide.md) - the guide'], { shape: { 'docs/': ['guide.md'] }, notes: [['guide.md', 'the guide']] }],
  ['escapes and character references', ['- site/', '  - \\_config.yml', '  - &lt;Button&gt;.tsx', '  - a&amp;b'], { 'site/': ['_config.yml', '<Button>.tsx', 'a&b'] }],
  ['a break tag ends the name', ['- app/<br>', '  - a.ts<br/>the entry'], { shape: { 'app/': ['a.ts'] }, notes: [['a.ts', 'the entry']] }],
  ['in a drawing, marks stay (drawings sit in code blocks)', ['app/', '└── __init__.py'], { 'app/': ['__init__.py'] }],
]));

test('icons before names are not part of them; folder icons make folders', (t) => table(t, [
  ['emoji', ['📂 app', '├── 📁 src', '│   └── 📄 index.js', '└── 🗂️ docs'], { 'app/': [{ 'src/': ['index.js'] }, 'docs/'] }],
  ['icon-font glyphs', ['\uf07c app', '  \uf07b lib', '  \ue60b main.js'], { 'app/': ['lib/', 'main.js'] }],
  ['an icon after the name is part of it', ['app', '  rocket 🚀.md'], { 'app/': ['rocket 🚀.md'] }],
]));

test('levels as drawn', (t) => table(t, [
  ['a jump of two levels goes under the nearest shallower row', ['app/', '├── src/', '│       └── deep.ts', '└── b'], { 'app/': [{ 'src/': ['deep.ts'] }, 'b'] }],
  ['a drawing indented as a whole', ['    app/', '    ├── a/', '    │   └── b', '    └── c'], { 'app/': [{ 'a/': ['b'] }, 'c'] }],
  ['connector columns of 3, 4 and 5 a level', ['app', '├─ a', '│  ├── b', '│  │   └─── c', '└─ d'], { 'app/': [{ 'a/': [{ 'b/': ['c'] }] }, 'd'] }],
  ['GNU tree\'s narrow bars', ['.', '├── a', '│ ├── b', '│ └── c', '└── d'], { './': [{ 'a/': ['b', 'c'] }, 'd'] }],
  ['a list with several top entries', ['src/', '  a.ts', 'tests/', '  a.test.ts', 'README.md'], { 'nestwork/': [{ 'src/': ['a.ts'] }, { 'tests/': ['a.test.ts'] }, 'README.md'] }],
  ['a single first row with every other row deeper is the root', ['app/', '  src/', '    a.ts', '  b'], { 'app/': [{ 'src/': ['a.ts'] }, 'b'] }],
  ['three-space Markdown lists', ['* src', '   * `__tests__`', '      - index.js'], { 'src/': [{ '__tests__/': ['index.js'] }] }],
  ['a top corner marks the root', ['┌ app', '│', '├── a', '└── b'], { 'app/': ['a', 'b'] }],
]));

test('more drawing styles', (t) => table(t, [
  ['bars with rules and no corner', ['app', '│── a', '│   │── b', '|── c'], { 'app/': [{ 'a/': ['b'] }, 'c'] }],
  ['"¦" for the bar, as PowerShell 5 saves tree /a', ['Folder PATH listing', 'Volume serial number is 12AB-34CD', 'C:\\APP', '¦   a.txt', '¦', '+---src', '¦       main.cs', '\\---lib'], { 'APP/': ['a.txt', { 'src/': ['main.cs'] }, 'lib/'] }],
  ['underscores', ['.', '|_ docs/', '|      |_ _build/', '|_ README.md'], { './': [{ 'docs/': ['_build/'] }, 'README.md'] }],
  ['double underscores', ['app', '|__ src', '|   |__ main.py', '|__ tests'], { 'app/': [{ 'src/': ['main.py'] }, 'tests'] }],
  ['bars and single hyphens', ['.', ' |-src', ' | |-App.jsx', ' |-vite.config.js'], { './': [{ 'src/': ['App.jsx'] }, 'vite.config.js'] }],
  ['a bar, a spaced hyphen', ['./', '| - src/', '| - test/', '    | - lib/'], { './': ['src/', { 'test/': ['lib/'] }] }],
  ['"+--" and "\\--"', ['app', '+-- a', '|   \\-- b', '\\-- c'], { 'app/': [{ 'a/': ['b'] }, 'c'] }],
  ['heavy lines', ['app', '┣━━ src', '┃   ┗━━ a.ts', '┗━━ b'], { 'app/': [{ 'src/': ['a.ts'] }, 'b'] }],
  ['double lines', ['app', '╠══ src', '║   ╚══ a.ts', '╚══ b'], { 'app/': [{ 'src/': ['a.ts'] }, 'b'] }],
  ['Windows connectors in a hand drawing that marks folders: connector rows are not all folders', ['project/', '├───src/', '│   └───main.c', '└───README.md'], { 'project/': [{ 'src/': ['main.c'] }, 'README.md'] }],
  ['Windows connectors and no "/" anywhere: Windows tree output', ['project', '│   README.md', '└───folder1', '    │   a.txt', '    └───sub'], { 'project/': ['README.md', { 'folder1/': ['a.txt', 'sub/'] }] }],
]));

test('a row holding a path is nested folders', (t) => table(t, [
  ['rows with paths, a folder reused', ['app/', '├── core/config.py  # settings', '├── core/db.py', '└── resources/views/'], { shape: { 'app/': [{ 'core/': ['config.py', 'db.py'] }, { 'resources/': ['views/'] }] }, notes: [['config.py', 'settings']] }],
  ['Windows separators', ['app', '  Entities\\Generated\\', '    User.cs'], { 'app/': [{ 'Entities/': [{ 'Generated/': ['User.cs'] }] }] }],
  ['a root line that is a path', ['client/src/', '├── a.ts', '└── b.ts'], { 'client/': [{ 'src/': ['a.ts', 'b.ts'] }] }],
]));

test('a root named "." stays the folder listed, and reads back from every export', () => {
  const gnu = TM.readText('.\n\n0 directories, 0 files').doc.root;
  assert.deepEqual([gnu.name, gnu.type], ['.', 'folder']);
  const windows = TM.readText('Folder PATH listing\r\nVolume serial number is 12AB-34CD\r\nC:.\r\nNo subfolders exist\r\n').doc.root;
  assert.deepEqual([windows.name, windows.type], ['.', 'folder']);
  const root = TM.readText('.\n├── src/\n│   └── a.ts\n└── b').doc.root;
  for (const text of [TM.toAscii(root), TM.toIndented(root), TM.toMarkdown(root), TM.toPaths(root)]) {
    assert.deepEqual(shape(TM.readText(text).doc.root), { './': [{ 'src/': ['a.ts'] }, 'b'] }, text);
  }
  assert.equal(TM.renameNode(root, root.id, 'app').done, true);
  assert.equal(TM.toAscii(root).split('\n')[0], 'app/');
});

test('what surrounds a tree in a README is no entry', (t) => table(t, [
  ['a caption, a rule, a fence with a language, HTML around it', ['Here is the layout:', '---', '<details open>', '<summary>backend/</summary>', '', '```filetree', 'app/', '└── a', '```', '</details>'], { 'app/': ['a'] }],
  ['a Markdown table next to it', ['| Folder | Purpose |', '|---|---|', '| src | code |', '', 'src/', '  a.ts'], { 'src/': ['a.ts'] }],
  ['colours of tree -C', ['\u001b[01;34m.\u001b[0m', '├── \u001b[01;34msrc\u001b[0m', '│   └── a.ts', '└── b'], { './': [{ 'src/': ['a.ts'] }, 'b'] }],
  ['a docstring around it', ['"""', 'Recommended project structure:', 'project/', '├── src/', '└── README.md', '"""'], { 'project/': ['src/', 'README.md'] }],
]));
