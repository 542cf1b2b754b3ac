// Nestwork model/disk.js: the plan as entries to make on disk: the entry list and the shell script.
Planner.part('disk', ['plan', 'rules'], function (plan, rules) {
  'use strict';

  var FOLDER = plan.FOLDER;
  var walk = plan.walk;
  var isPatternName = rules.isPatternName;

  function isPathSegment(name) {
    return name !== '' && name !== '.' && name !== '..' && !/[\/\\\u0000]/.test(name);
  }

  // Pre-order relative paths; a name that is no single segment drops its subtree, so none escapes.
  // A pattern names no one entry: it and what it holds are counted in `patterns` instead.
  function listEntries(root) {
    var entries = [];
    var leftOut = 0;
    var patterns = 0;
    var paths = [];
    var cut = -1;
    var cutByPattern = false;
    walk(root, function (n, d) {
      if (cut !== -1 && d > cut) {
        if (cutByPattern) patterns++;
        else leftOut++;
        return;
      }
      cut = -1;
      cutByPattern = isPatternName(n.name);
      if (cutByPattern || !isPathSegment(n.name)) {
        cut = d;
        if (cutByPattern) patterns++;
        else leftOut++;
        return;
      }
      paths[d] = d === 0 ? n.name : paths[d - 1] + '/' + n.name;
      entries.push({ path: paths[d], type: n.type });
    });
    return { entries: entries, leftOut: leftOut, patterns: patterns };
  }

  function quoteShell(text) {
    return "'" + text.replace(/'/g, "'\\''") + "'";
  }

  // Each path a quoted "./" word: no option, no expansion. `set -C` spares existing files.
  function toShellScript(root) {
    var listed = listEntries(root);
    var list = listed.entries;
    var lines = [
      '#!/bin/sh',
      'set -eu',
      '# Makes the planned folders and empty files here; anything already there is left as it is.',
      'set -C',
      'new_file() { [ -e "$1" ] || [ -L "$1" ] || : > "$1"; }'
    ];
    if (listed.patterns) {
      lines.splice(3, 0, '# Left out: ' + listed.patterns + (listed.patterns === 1 ? ' entry' : ' entries') +
        ', patterns and what they hold.');
    }
    var files = [];
    for (var i = 0; i < list.length; i++) {
      var word = quoteShell('./' + list[i].path);
      if (list[i].type === FOLDER) lines.push('mkdir -p ' + word);
      else files.push('new_file ' + word);
    }
    return lines.concat(files).join('\n');
  }

  return {
    listEntries: listEntries,
    toShellScript: toShellScript
  };
});
