#!/usr/bin/env node
'use strict';
// The `nestwork` program: see `nestwork --help` and docs/cli.md.
const { main } = require('./main.js');

// Written whole before exiting, even into a pipe.
main(process.argv.slice(2), {
  out: (text) => process.stdout.write(text),
  err: (text) => process.stderr.write(text),
  stderr: process.stderr,
}).then((code) => {
  process.exitCode = code;
}, (err) => {
  // A fault of the program, never mistaken for findings.
  process.stderr.write('nestwork: ' + ((err && err.stack) || String(err)) + '\n');
  process.exitCode = 2;
});
