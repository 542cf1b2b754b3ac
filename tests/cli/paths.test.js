'use strict';
// The program's path handling, the same for Windows paths (node's path.win32) as for POSIX ones, and
// the progress line's rule (only on a terminal, only after a second).
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { folderUri, encodeUriPath, escapeData, escapeProperty } = require('../../cli/report.js');
const { splitPlanArg, slugify, readMarkdown } = require('../../cli/plan-file.js');
const { makeProgress, workspaceOf } = require('../../cli/main.js');
const { PROGRAM, layout, remove } = require('./run.js');

test('folder URIs for SARIF: drive letters, backslashes, spaces and UNC-free paths of both kinds', () => {
  const cases = [
    [path.win32, 'C:\\work\\my app', 'file:///C:/work/my%20app/'],
    [path.win32, 'd:\\a\\repo\\', 'file:///D:/a/repo/'],
    [path.win32, 'C:\\', 'file:///C:/'],
    [path.win32, 'C:\\Users\\dév\\100%', 'file:///C:/Users/d%C3%A9v/100%25/'],
    [path.posix, '/home/me/my app', 'file:///home/me/my%20app/'],
    [path.posix, '/', 'file:///'],
  ];
  for (const [api, folder, uri] of cases) assert.equal(folderUri(folder, api), uri, folder);
  assert.equal(encodeUriPath('src/a b#c.ts'), 'src/a%20b%23c.ts');
});

test('plan arguments: a heading after the last "#", on either kind of path', () => {
  const cases = [
    ['README.md#project-structure', { file: 'README.md', anchor: 'project-structure' }],
    ['C:\\repo\\docs\\README.md#layout', { file: 'C:\\repo\\docs\\README.md', anchor: 'layout' }],
    ['docs/c#/README.md#tree', { file: 'docs/c#/README.md', anchor: 'tree' }],
    ['plan.txt', { file: 'plan.txt', anchor: null }],
    ['#only', { file: '#only', anchor: null }],
  ];
  for (const [arg, expected] of cases) assert.deepEqual(splitPlanArg(arg), expected, arg);
});

test('headings: GitHub anchors, numbered when repeated; ATX and setext; fences hide "#" lines', () => {
  const seen = new Map();
  assert.deepEqual(['Project Structure', 'Project structure', 'C++ & Node.js: the `src/` layout', 'Ünïcode Ordner'].map((t) => slugify(t, seen)),
    ['project-structure', 'project-structure-1', 'c--nodejs-the-src-layout', 'ünïcode-ordner']);
  const parts = readMarkdown('Title\n=====\n```\n# not a heading\n```\n## Folders ##\n- a/\n  - b\n');
  assert.deepEqual(parts.map((p) => [p.kind, p.text]), [['heading', 'Title'], ['fence', '# not a heading'], ['heading', 'Folders'], ['list', '- a/\n  - b']]);
});

test('GitHub workspace paths: "/" between the parts, from Windows paths too', () => {
  const cases = [
    [path.win32, 'D:\\a\\repo\\repo', 'D:\\a\\repo\\repo\\packages\\web', 'packages/web'],
    [path.win32, 'D:\\a\\repo\\repo', 'D:\\a\\repo\\repo', ''],
    [path.posix, '/home/runner/work/r/r', '/home/runner/work/r/r/apps/site', 'apps/site'],
  ];
  for (const [api, top, dir, expected] of cases) assert.equal(workspaceOf(dir, { GITHUB_WORKSPACE: top }, api), expected, dir);
});

test('workflow command escapes: data keeps ":" and ","; properties escape them', () => {
  assert.equal(escapeData('50% a,b:c\r\nd'), '50%25 a,b:c%0D%0Ad');
  assert.equal(escapeProperty('50% a,b:c\n'), '50%25 a%2Cb%3Ac%0A');
});

test('progress: nothing on a pipe; on a terminal only once a walk passes a second', () => {
  let clock = 0;
  const written = [];
  const terminal = { isTTY: true, write: (text) => written.push(text) };
  const progress = makeProgress(terminal, () => clock);
  clock = 999;
  progress.onProgress(5000);
  assert.deepEqual(written, []);
  clock = 1000;
  progress.onProgress(6000);
  clock = 1050;
  progress.onProgress(7000);
  clock = 1200;
  progress.onProgress(8000);
  progress.end();
  assert.deepEqual(written, ['\rReading… 6000 entries', '\rReading… 8000 entries', '\r\x1b[K']);
  assert.equal(makeProgress({ isTTY: false, write() { throw new Error('written'); } }).onProgress, null);
});

test('progress: a quick check on a real terminal prints no progress line', () => {
  const dir = layout({ 'plan.txt': 'p/\n  plan.txt\n' });
  try {
    const run = spawnSync('script', ['-qec', `${process.execPath} ${PROGRAM} check . --plan plan.txt`, '/dev/null'], { cwd: dir, encoding: 'utf8' });
    assert.equal(run.status, 0, run.stdout);
    assert.doesNotMatch(run.stdout, /Reading/);
    assert.match(run.stdout, /The folder holds to the plan/);
  } finally {
    remove(dir);
  }
});
