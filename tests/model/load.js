'use strict';
// Loads the page scripts the way the page does: as classic scripts against a fresh global object.
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const ASSETS = path.resolve(__dirname, '../../app/assets');

function runScripts(names, context = vm.createContext({})) {
  for (const name of names) {
    const file = path.join(ASSETS, name);
    vm.runInContext(fs.readFileSync(file, 'utf8'), context, { filename: file });
  }
  return context;
}

// Evaluated in this realm, so its records compare like any other value here.
function loadTemplates() {
  const file = path.join(ASSETS, 'templates.js');
  vm.runInThisContext(fs.readFileSync(file, 'utf8'), { filename: file });
  return globalThis.Templates;
}

module.exports = { ASSETS, runScripts, loadTemplates };
