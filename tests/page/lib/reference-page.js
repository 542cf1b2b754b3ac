'use strict';
// The page as an earlier commit had it, taken from git for the look test: that commit's app/ written
// into a folder of its own and opened from there by file URL, beside the work tree's page.
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { pathToFileURL } = require('node:url');

const REPO_ROOT = path.resolve(__dirname, '../../..');
const REFERENCE_FILE = path.resolve(__dirname, '../pixels-reference.txt');

// The one commit the file names: its only line that is not blank and not a "#" note, a full hash.
function readReferenceCommit(file = REFERENCE_FILE) {
  const lines = fs.readFileSync(file, 'utf8').split('\n').map((line) => line.trim())
    .filter((line) => line !== '' && !line.startsWith('#'));
  if (lines.length !== 1 || !/^[0-9a-f]{40}$/.test(lines[0])) {
    throw new Error(`${path.relative(REPO_ROOT, file)} must name one commit by its full 40-digit hash`);
  }
  return lines[0];
}

function git(repo, args, options = {}) {
  return spawnSync('git', ['-C', repo, ...args], { maxBuffer: 64 << 20, ...options });
}

// Why `commit` cannot be read in `repo`, or null when it can.
function missingReason(repo, commit) {
  const checkout = git(repo, ['rev-parse', '--git-dir'], { encoding: 'utf8' });
  if (checkout.status !== 0) {
    return `${repo} is not a git checkout, and the look test draws the page of commit ${commit} from git `
      + `(git says: ${checkout.stderr.trim()})`;
  }
  if (git(repo, ['cat-file', '-e', `${commit}^{commit}`]).status === 0) return null;
  if (String(git(repo, ['rev-parse', '--is-shallow-repository']).stdout).trim() === 'true') {
    return `the look test compares the page with commit ${commit}, which this shallow clone does not hold: `
      + `fetch the history (git fetch --unshallow) or that commit (git fetch origin ${commit}) and run it again`;
  }
  return `the look test compares the page with commit ${commit}, which is not in this repository: `
    + `${path.relative(REPO_ROOT, REFERENCE_FILE)} must name a commit on main`;
}

// Writes app/ of `commit` into `dest` and gives the file URL of its index.html; throws, saying what to
// do, when the repository cannot give that commit.
function extractPage(commit, dest, repo = REPO_ROOT) {
  const reason = missingReason(repo, commit);
  if (reason) throw new Error(reason);
  const archive = git(repo, ['archive', '--format=tar', commit, 'app']);
  if (archive.status !== 0) throw new Error(`git archive ${commit} app failed: ${archive.stderr}`);
  const unpack = spawnSync('tar', ['-x', '-C', dest], { input: archive.stdout });
  if (unpack.status !== 0) throw new Error(`unpacking the page of ${commit} failed: ${unpack.stderr}`);
  return pathToFileURL(path.join(dest, 'app', 'index.html')).href;
}

module.exports = { REPO_ROOT, REFERENCE_FILE, readReferenceCommit, extractPage };
