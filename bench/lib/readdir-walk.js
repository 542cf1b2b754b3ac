'use strict';
// The floor for a check: a bare recursive fs.readdir walk that only counts entries. `sync` (the
// default) with readdirSync, `async` with fs.readdir callbacks, all folders in flight at once.
const fs = require('node:fs');
const path = require('node:path');

function walkSync(dir) {
  let count = 0;
  for (const d of fs.readdirSync(dir, { withFileTypes: true })) {
    count++;
    if (d.isDirectory()) count += walkSync(path.join(dir, d.name));
  }
  return count;
}

function walkAsync(dir, done) {
  let count = 0;
  let pending = 1;
  const visit = (at) => fs.readdir(at, { withFileTypes: true }, (err, dirents) => {
    if (!err) {
      for (const d of dirents) {
        count++;
        if (d.isDirectory()) {
          pending++;
          visit(path.join(at, d.name));
        }
      }
    }
    if (--pending === 0) done(count);
  });
  visit(dir);
}

const [mode, dir] = process.argv.slice(2);
if (mode === 'async') walkAsync(dir, (count) => process.stdout.write(count + '\n'));
else process.stdout.write(walkSync(dir) + '\n');
