'use strict';
// The page's files as tools/page-files.txt lists them, relative to app/.
const fs = require('node:fs');
const path = require('node:path');

const LIST = path.resolve(__dirname, '../../tools/page-files.txt');

function readPageFiles() {
  return fs.readFileSync(LIST, 'utf8').split('\n').map((line) => line.trim())
    .filter((line) => line !== '' && !line.startsWith('#'));
}

const PAGE_FILES = readPageFiles();
const PAGE_SCRIPTS = PAGE_FILES.filter((file) => file.endsWith('.js'));
const PAGE_STYLES = PAGE_FILES.filter((file) => file.endsWith('.css'));

module.exports = { PAGE_FILES, PAGE_SCRIPTS, PAGE_STYLES };
