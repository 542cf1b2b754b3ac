'use strict';
// Preloaded with `node -r`: the process's peak resident memory in KiB, written to fd 3 as it exits.
const fs = require('node:fs');

process.on('exit', () => {
  try {
    fs.writeSync(3, String(process.resourceUsage().maxRSS));
  } catch (err) {
    // No fd 3: nobody asked.
  }
});
