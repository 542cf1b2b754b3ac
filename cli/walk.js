'use strict';
// A real folder read into a listing in the plan's node shape, by names alone, many folders at once: symbolic links are
// entries of their own and never followed, `.git` is always left out, the skip list's names and what
// git's ignore files ignore are kept as entries marked `ignored` and not read further.
const fs = require('node:fs');
const nodePath = require('node:path');

const PROGRESS_EVERY = 1024;

// "permission denied" rather than EACCES: the line is read by a person.
function describeError(err) {
  switch (err && err.code) {
    case 'EACCES':
    case 'EPERM': return 'permission denied';
    case 'ENOENT': return 'gone while it was read';
    case 'ENOTDIR': return 'not a folder';
    case 'ELOOP': return 'too many symbolic links';
    default: return (err && err.code) || String(err);
  }
}

function readOptional(file) {
  try {
    return fs.readFileSync(file, 'utf8');
  } catch (err) {
    return null;
  }
}

// The folder holding `.git` at or above `dir`, and the path from there down to `dir` ("" when the same).
function findRepository(dir, path = nodePath) {
  let at = path.resolve(dir);
  for (;;) {
    let stat = null;
    try {
      stat = fs.lstatSync(path.join(at, '.git'));
    } catch (err) {
      stat = null;
    }
    if (stat) return { top: at, below: path.relative(at, path.resolve(dir)).split(path.sep).filter(Boolean).join('/'), git: path.join(at, '.git'), gitIsFile: stat.isFile() };
    const up = path.dirname(at);
    if (up === at) return null;
    at = up;
  }
}

// .git/info/exclude; a worktree's `.git` file names its own folder, whose `commondir` names the shared one.
function readExclude(repo, path = nodePath) {
  let gitDir = repo.git;
  if (repo.gitIsFile) {
    const link = /^gitdir:\s*(.+?)\s*$/m.exec(readOptional(repo.git) || '');
    if (!link) return null;
    gitDir = path.resolve(repo.top, link[1]);
    const common = readOptional(path.join(gitDir, 'commondir'));
    if (common !== null) gitDir = path.resolve(gitDir, common.trim());
  }
  return readOptional(path.join(gitDir, 'info', 'exclude'));
}

// The ignore files that apply at `dir` before its own: info/exclude and those of the folders above it
// up to the repository's top, each with its folder as the base.
function readOuterIgnores(TM, dir, options) {
  const repo = findRepository(dir);
  if (!repo) return { files: [], prefix: '' };
  const files = [];
  const exclude = readExclude(repo);
  if (exclude !== null) files.push(TM.readIgnoreFile(exclude, '', options));
  const parts = repo.below === '' ? [] : repo.below.split('/');
  for (let i = 0; i < parts.length; i++) {
    const base = parts.slice(0, i).join('/');
    const text = readOptional(nodePath.join(repo.top, ...parts.slice(0, i), '.gitignore'));
    if (text !== null) files.push(TM.readIgnoreFile(text, base, options));
  }
  return { files, prefix: repo.below };
}

// Files share one empty list: a listing of a million entries makes no million arrays.
const NO_CHILDREN = Object.freeze([]);

function byName(a, b) {
  return a.name < b.name ? -1 : a.name > b.name ? 1 : 0;
}

// Folders read at once: readdir runs on libuv's threads, so many small folders are read in parallel.
const IN_FLIGHT = 64;

// A promise of { root, entries, unreadable }, rejected only when `dir` itself cannot be read.
// `options`: `gitignore` (default true), `skip` (names, any case), `ignoreCase` (as git on Windows
// and macOS), `onProgress` (called with the count every so many entries).
function readListing(TM, dir, options = {}) {
  const useGit = options.gitignore !== false;
  const skip = new Set((options.skip || TM.SKIP_NAMES).map((name) => name.toLowerCase()));
  // Lower-cased only for a name of a skipped name's length.
  const skipLengths = new Set([...skip].map((name) => name.length));
  const ruleOptions = { ignoreCase: Boolean(options.ignoreCase) };
  const onProgress = options.onProgress || null;
  const outer = useGit ? readOuterIgnores(TM, dir, ruleOptions) : { files: [], prefix: '' };
  const top = nodePath.resolve(dir);
  const result = { root: { name: nodePath.basename(top), type: TM.FOLDER, children: [] }, entries: 0, unreadable: 0 };
  // Each folder's ignore files are its parent's, and its own .gitignore last.
  const waiting = [];
  let running = 0;

  return new Promise((resolve, reject) => {
    function start(full, rel, record, files) {
      if (running >= IN_FLIGHT) {
        waiting.push([full, rel, record, files]);
        return;
      }
      running++;
      fs.readdir(full, { withFileTypes: true }, (err, dirents) => {
        if (err && record === result.root) return reject(err);
        if (err) {
          record.unreadable = true;
          record.error = describeError(err);
          result.unreadable++;
        } else {
          take(full, rel, record, files, dirents);
        }
        running--;
        while (running < IN_FLIGHT && waiting.length) start(...waiting.pop());
        if (running === 0) resolve(result);
      });
    }

    function take(full, rel, record, files, dirents) {
      let own = files;
      if (useGit) {
        for (let i = 0; i < dirents.length; i++) {
          if (dirents[i].name !== '.gitignore' || dirents[i].isDirectory()) continue;
          const text = readOptional(nodePath.join(full, '.gitignore'));
          if (text !== null) own = files.concat([TM.readIgnoreFile(text, rel, ruleOptions)]);
          break;
        }
      }
      const kids = record.children;
      const skipping = skip.size !== 0;
      const ignoring = own.length !== 0;
      for (let i = 0; i < dirents.length; i++) {
        const d = dirents[i];
        const name = d.name;
        if (name === '.git') continue;
        const isDir = d.isDirectory();
        const child = { name, type: isDir ? TM.FOLDER : TM.FILE, children: isDir ? [] : NO_CHILDREN };
        if (d.isSymbolicLink()) child.link = true;
        if ((skipping && skipLengths.has(name.length) && skip.has(name.toLowerCase())) ||
          (ignoring && TM.isIgnoredEntry(own, rel, name, isDir))) {
          child.ignored = true;
        }
        kids.push(child);
      }
      kids.sort(byName);
      result.entries += kids.length;
      if (onProgress !== null && (result.entries & (PROGRESS_EVERY - 1)) < kids.length) onProgress(result.entries);
      const prefix = rel === '' ? '' : rel + '/';
      for (let i = 0; i < kids.length; i++) {
        const child = kids[i];
        if (child.type === TM.FOLDER && child.ignored !== true) start(full + nodePath.sep + child.name, prefix + child.name, child, own);
      }
    }

    start(top, outer.prefix, result.root, outer.files);
  });
}

// The listing without what was left out: for `nestwork tree`, which draws only the project.
function dropIgnored(node) {
  node.children = node.children.filter((c) => c.ignored !== true);
  for (const c of node.children) dropIgnored(c);
  return node;
}

module.exports = { readListing, dropIgnored, describeError, findRepository };
