'use strict';
// Patterns name no entry on disk: the Windows name check takes them, the entry list and the shell
// script leave them out with what they hold, and say how many.
const test = require('node:test');
const assert = require('node:assert/strict');
const TM = require('../lib/model.js').TreeModel;
const { planNode } = require('./rules-outline.js');

function planWithPatterns() {
  return planNode({ 'app/': [{ 'src/': ['*.test.ts', 'main.ts', { '{kebab-case}/': ['index.ts', 'x.css'] }] }, { '**/': ['.keep'] },
    'README.md', 'a?.txt', '..'] });
}

test('names check: patterns are not flagged, nor do they clash with one another', () => {
  const root = planWithPatterns();
  root.children.push(TM.node('*.TEST.ts', TM.FILE), TM.node('con', TM.FILE));
  const problems = TM.findWindowsNameProblems(root);
  assert.deepEqual([...problems.values()].sort(), ['Windows drops a dot or space at the end of a name', '“con” is a device name on Windows']);
});

test('entry list and shell script: patterns left out with what they hold, counted apart from bad names', () => {
  const root = planWithPatterns();
  const listed = TM.listEntries(root);
  assert.deepEqual(listed.entries.map((e) => e.path), ['app', 'app/src', 'app/src/main.ts', 'app/README.md']);
  assert.equal(listed.patterns, 7);
  assert.deepEqual(listed.leftOut.map((e) => e.path), ['app/..']);
  const script = TM.toShellScript(root).split('\n');
  assert.equal(script[3], '# Left out: 7 entries, patterns and what they hold.');
  assert.deepEqual(script.filter((l) => /^(new_dir|new_file) '/.test(l)), [
    "new_dir './app'", "new_dir './app/src'", "new_file './app/src/main.ts'", "new_file './app/README.md'",
  ]);
  assert.ok(!TM.toShellScript(TM.node('a', TM.FOLDER)).includes('Left out'), 'said only when something is left out');
});
