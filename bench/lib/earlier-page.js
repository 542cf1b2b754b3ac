'use strict';
// The page of the commit bench/earlier-commit.txt names, taken out of git into a folder of its own for
// the length of one benchmark run: its file URL, or null (with the reason printed) when git cannot give it.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { readReferenceCommit, extractPage } = require('../../tests/page/lib/reference-page.js');

const COMMIT_FILE = path.resolve(__dirname, '../earlier-commit.txt');

function earlierPage() {
  const commit = readReferenceCommit(COMMIT_FILE);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'nestwork-earlier-'));
  process.on('exit', () => fs.rmSync(dir, { recursive: true, force: true }));
  try {
    return { commit, url: extractPage(commit, dir) };
  } catch (err) {
    console.error(`The earlier figures are left out: ${err.message}`);
    return { commit, url: null };
  }
}

module.exports = { earlierPage };
