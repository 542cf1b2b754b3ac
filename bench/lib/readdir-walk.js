'use strict';
// The floor for a check: a bare recursive fs.readdir walk that only counts entries. `sync` (the
// default) with readdirSync, `async` with fs.readdir callbacks, all folders in flight at once,
// `pool` with at most 64 in flight, as the check reads.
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

function walkAsync(dir, limit, done) {
  let count = 0;
  let running = 0;
  const waiting = [];
  const visit = (at) => {
    if (running >= limit) return waiting.push(at);
    running++;
    fs.readdir(at, { withFileTypes: true }, (err, dirents) => {
      if (!err) {
        for (const d of dirents) {
          count++;
          if (d.isDirectory()) visit(path.join(at, d.name));
        }
      }
      running--;
      while (running < limit && waiting.length) visit(waiting.pop());
      if (running === 0) done(count);
    });
  };
  visit(dir);
}

const [mode, dir] = process.argv.slice(2);
const print = (count) => process.stdout.write(count + '\n');
if (mode === 'async') walkAsync(dir, Infinity, print);
else if (mode === 'pool') walkAsync(dir, 64, print);
else process.stdout.write(walkSync(dir) + '\n');
