'use strict';
// The product's version, as CMakeLists.txt declares it in `project(Nestwork VERSION …)`: the one place it
// is written. The tests compare what the programs, the page and package.json show with it.
const fs = require('node:fs');
const path = require('node:path');

const CMAKE_LISTS = path.resolve(__dirname, '../../CMakeLists.txt');

function readVersion() {
  const m = /^\s*project\(\s*Nestwork\s+VERSION\s+(\d+\.\d+\.\d+)\b/m.exec(fs.readFileSync(CMAKE_LISTS, 'utf8'));
  if (!m) throw new Error(`${CMAKE_LISTS} declares no project version`);
  return m[1];
}

const VERSION = readVersion();

module.exports = { VERSION };
