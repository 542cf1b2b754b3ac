// Nestwork model/disk.js: the plan as entries to make on disk: the entry list and the shell script.
Planner.part('disk', ['plan', 'rules', 'names'], function (plan, rules, names) {
  'use strict';

  var FOLDER = plan.FOLDER;
  var FILE = plan.FILE;
  var walk = plan.walk;
  var isPatternName = rules.isPatternName;
  var isHereRoot = names.isHereRoot;

  // A zip stores a path's UTF-8 length in 16 bits; a folder's path carries its "/".
  var PATH_BYTES_MAX = 65535;
  // A folder's first names are looked up faster in a list than in a map.
  var LIST_MAX = 16;

  // Why a name cannot be made as it is, or '' when it can: one segment, nothing Windows reads as a
  // drive or a stream, no longer than file systems take.
  function describeUnsafeName(name) {
    if (name === '') return 'an empty name';
    if (name === '.') return '\u201c.\u201d stands for the folder itself';
    if (name === '..') return '\u201c..\u201d stands for the folder above';
    var bad = /[\/\\:\u0000]/.exec(name);
    if (bad) {
      if (bad[0] === ':') return '\u201c:\u201d names a drive or a stream on Windows';
      return bad[0] === '\u0000' ? 'a name cannot hold a NUL' : 'a name cannot hold \u201c' + bad[0] + '\u201d';
    }
    return names.isTooLong(name) ? names.TOO_LONG : '';
  }

  // A zip holds a path of at most 65,535 bytes, a folder's with its "/".
  function isPathTooLong(path, type) {
    return path.length * 3 + 1 > PATH_BYTES_MAX && names.utf8Length(path) + (type === FOLDER ? 1 : 0) > PATH_BYTES_MAX;
  }

  // Pre-order relative paths. An entry that cannot be made drops its subtree, so that none escapes;
  // `leftOut` says which, why, and how many entries were inside. Names are told apart as they are
  // written (a lone surrogate becomes U+FFFD): a folder of an earlier folder's name is that folder,
  // so what both hold is told apart too; any other repeat is left out. A root named "." is the
  // folder the entries go into. A pattern names no one entry: it and what it holds are counted in
  // `patterns` instead.
  function listEntries(root) {
    var entries = [];
    var leftOut = [];
    var patterns = 0;
    var cutByPattern = false;
    var prefixes = [];
    // For each folder made, the written names made in it so far: a file's maps to FILE, a
    // folder's to its own record, { names }.
    var made = [];
    var top = { names: null };
    var cut = -1;
    var dropped = null;
    var here = isHereRoot(root);
    walk(root, function (n, d) {
      if (cut !== -1 && d > cut) {
        if (cutByPattern) patterns++;
        else dropped.inside++;
        return;
      }
      cut = -1;
      cutByPattern = isPatternName(n.name);
      if (cutByPattern) {
        cut = d;
        patterns++;
        return;
      }
      if (d === 0 && here) {
        prefixes[0] = '';
        made[0] = top;
        return;
      }
      var path = (d === 0 ? '' : prefixes[d - 1]) + n.name;
      var reason = describeUnsafeName(n.name);
      if (!reason && isPathTooLong(path, n.type)) reason = 'the path is longer than the 65,535 bytes a zip can hold';
      var folder = d === 0 ? top : made[d - 1];
      var key = n.name.isWellFormed() ? n.name : n.name.toWellFormed();
      var earlier = reason ? undefined : findMade(folder, key);
      if (earlier !== undefined && (earlier === FILE || n.type !== FOLDER)) {
        reason = earlier === FILE ? 'a file of the same name comes before it' : 'a folder of the same name comes before it';
      }
      if (reason) {
        cut = d;
        dropped = { path: path, type: n.type, reason: reason, inside: 0 };
        leftOut.push(dropped);
        return;
      }
      if (earlier === undefined) {
        earlier = n.type === FOLDER ? { names: null } : FILE;
        addMade(folder, key, earlier);
        entries.push({ path: path, type: n.type });
      }
      if (n.type === FOLDER) {
        prefixes[d] = path + '/';
        made[d] = earlier;
      }
    });
    return { entries: entries, leftOut: leftOut, patterns: patterns };
  }

  function findMade(folder, key) {
    var names = folder.names;
    if (names === null) return undefined;
    if (names instanceof Map) return names.get(key);
    for (var i = 0; i < names.length; i += 2) if (names[i] === key) return names[i + 1];
    return undefined;
  }

  function addMade(folder, key, value) {
    var names = folder.names;
    if (names === null) folder.names = [key, value];
    else if (names instanceof Map) names.set(key, value);
    else if (names.length < LIST_MAX * 2) names.push(key, value);
    else {
      var map = new Map();
      for (var i = 0; i < names.length; i += 2) map.set(names[i], names[i + 1]);
      map.set(key, value);
      folder.names = map;
    }
  }

  function quoteShell(text) {
    return "'" + text.replace(/'/g, "'\\''") + "'";
  }

  // Each path a quoted "./" word: no option, no expansion. Folders come before what they hold, and
  // each is checked not to be a link before anything goes into it. `set -C` spares existing files.
  function toShellScript(root) {
    var listed = listEntries(root);
    var list = listed.entries;
    var lines = [
      '#!/bin/sh',
      'set -eu',
      '# Makes the planned folders and empty files here; anything already there is left as it is.',
      '# It stops at a symbolic link where a folder is planned: nothing is made through one.',
      'set -C',
      'new_dir() {',
      '  if [ -L "$1" ]; then printf \'%s\\n\' "Stopped: $1 is a symbolic link; nothing was made through it" >&2; exit 1; fi',
      '  [ -d "$1" ] || mkdir "$1"',
      '}',
      'new_file() { [ -e "$1" ] || [ -L "$1" ] || : > "$1"; }'
    ];
    if (listed.patterns) {
      lines.splice(3, 0, '# Left out: ' + listed.patterns + (listed.patterns === 1 ? ' entry' : ' entries') +
        ', patterns and what they hold.');
    }
    var files = [];
    for (var i = 0; i < list.length; i++) {
      var word = quoteShell('./' + list[i].path);
      if (list[i].type === FOLDER) lines.push('new_dir ' + word);
      else files.push('new_file ' + word);
    }
    return lines.concat(files).join('\n');
  }

  // The base of an export's file name: the cleaned root name in lower case, runs of anything but
  // a-z, 0-9, ".", "_" and "-" as one "-"; "nestwork" when nothing or only dots are left.
  function exportFileName(name, ext) {
    var base = name.toLowerCase().replace(/[^a-z0-9._-]+/g, '-');
    return (/^\.*$/.test(base) ? 'nestwork' : base) + '-nestwork.' + ext;
  }

  return {
    listEntries: listEntries,
    toShellScript: toShellScript,
    exportFileName: exportFileName
  };
});
