'use strict';
// The programs' size limits in bytes, by file name, as tools/size-limits.txt lists them.
const fs = require('node:fs');
const path = require('node:path');

const LIST = path.resolve(__dirname, '../../tools/size-limits.txt');

const SIZE_LIMITS = Object.fromEntries(fs.readFileSync(LIST, 'utf8').split('\n').map((line) => line.trim())
  .filter((line) => line !== '' && !line.startsWith('#')).map((line) => {
    const [program, limit] = line.split(/\s+/);
    return [program, Number(limit)];
  }));

module.exports = { SIZE_LIMITS };
