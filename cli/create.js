'use strict';
// `nestwork create`: the plan's missing folders and empty files made in a folder, with the page's
// report texts. Nothing that exists is changed or followed: a file is made only where no entry of
// that name is (O_EXCL), and a symbolic link is never entered.
const fs = require('node:fs');
const nodePath = require('node:path');

const SINGLE_SEGMENT_RE = /[\/\\\u0000]/;

function plural(count, word) {
  return count + ' ' + word + (count === 1 ? '' : 's');
}

function entries(count) {
  return count + (count === 1 ? ' entry' : ' entries');
}

function countNodes(TM, n) {
  const stats = TM.countStats(n);
  return stats.folders + stats.files;
}

function isPathSegment(name) {
  return name !== '' && name !== '.' && name !== '..' && !SINGLE_SEGMENT_RE.test(name);
}

function kindThere(stat) {
  if (stat.isSymbolicLink()) return 'a symbolic link is there';
  return stat.isDirectory() ? 'a folder is there' : 'a file is there';
}

// The run as a record: { made, existing, skipped, notMade, stopped, patterns, leftOut }, each a list
// of { path, type } (skipped also with reason and inside); `stopped` is '' when it ran to the end.
function createPlan(TM, root, dir, path = nodePath) {
  const run = { made: [], existing: [], skipped: [], notMade: [], stopped: '', patterns: 0, leftOut: 0 };
  const problems = TM.findWindowsNameProblems(root);

  function stop(err, rel, n) {
    run.stopped = describeStop(err);
    run.notMade.push({ path: rel, type: n.type });
  }

  function visit(nodes, full, prefix) {
    for (const n of nodes) {
      const rel = prefix + n.name + (n.type === TM.FOLDER ? '/' : '');
      if (TM.isPatternName(n.name)) {
        run.patterns += countNodes(TM, n);
        continue;
      }
      if (!isPathSegment(n.name)) {
        run.leftOut += countNodes(TM, n);
        continue;
      }
      if (run.stopped) {
        run.notMade.push({ path: rel, type: n.type });
        continue;
      }
      const reason = problems.get(n.id);
      if (reason) {
        run.skipped.push({ path: rel, reason, inside: countNodes(TM, n) - 1 });
        continue;
      }
      const at = path.join(full, n.name);
      const state = makeEntry(at, n.type === TM.FOLDER);
      if (state.error) {
        stop(state.error, rel, n);
        continue;
      }
      if (state.clash) {
        run.skipped.push({ path: rel, reason: state.clash, inside: countNodes(TM, n) - 1 });
        continue;
      }
      (state.made ? run.made : run.existing).push({ path: rel, type: n.type });
      if (n.type === TM.FOLDER && n.children.length) visit(n.children, at, rel);
    }
  }

  try {
    fs.mkdirSync(dir, { recursive: true });
  } catch (err) {
    run.stopped = describeStop(err);
    return run;
  }
  visit(root.type === TM.FOLDER ? root.children : [root], dir, '');
  return run;
}

// { made } or { clash: reason } or { error }; an entry of the planned kind counts as there.
function makeEntry(at, folder) {
  try {
    if (folder) fs.mkdirSync(at);
    else fs.closeSync(fs.openSync(at, 'wx'));
    return { made: true };
  } catch (err) {
    if (err.code !== 'EEXIST') return { error: err };
  }
  let stat;
  try {
    stat = fs.lstatSync(at);
  } catch (err) {
    return { error: err };
  }
  if (!stat.isSymbolicLink() && stat.isDirectory() === folder) return { made: false };
  return { clash: kindThere(stat) };
}

function describeStop(err) {
  switch (err && err.code) {
    case 'ENOSPC': return 'the disk is full';
    case 'EDQUOT': return 'the disk quota is used up';
    case 'EACCES':
    case 'EPERM': return 'permission to change the folder was not given';
    case 'EROFS': return 'the folder cannot be changed';
    case 'ENOENT': return 'a folder was moved or deleted meanwhile';
    case 'ENOTDIR': return 'a file is where a folder should be';
    default: return (err && (err.code || err.message)) || String(err);
  }
}

function tally(list, TM) {
  let folders = 0;
  let files = 0;
  for (const e of list) {
    if (e.type === TM.FOLDER) folders++;
    else files++;
  }
  return plural(folders, 'folder') + ' and ' + plural(files, 'file');
}

// The page's create report, line for line.
function formatCreateReport(TM, run) {
  const lines = ['Created ' + tally(run.made, TM)];
  if (run.stopped) lines.push('Stopped: ' + run.stopped, 'Not made: ' + entries(run.notMade.length), ...run.notMade.map((e) => '  ' + e.path));
  if (run.existing.length) lines.push('Already there: ' + tally(run.existing, TM), ...run.existing.map((e) => '  ' + e.path));
  if (run.skipped.length) {
    lines.push('Skipped: ' + entries(run.skipped.length), ...run.skipped.map((s) =>
      '  ' + s.path + ' \u2014 ' + s.reason + (s.inside ? ' (and ' + entries(s.inside) + ' inside)' : '')));
  }
  if (run.patterns) lines.push('Left out: ' + entries(run.patterns) + ', patterns and what they hold');
  if (run.leftOut) lines.push('Left out: ' + entries(run.leftOut) + ', for a name that is \u201c.\u201d or \u201c..\u201d or holds \u201c/\u201d, \u201c\\\u201d or a NUL');
  return lines.join('\n') + '\n';
}

module.exports = { createPlan, formatCreateReport };
