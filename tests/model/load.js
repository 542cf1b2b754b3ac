'use strict';
// Runs the page's model scripts the way the page does: as classic scripts against a fresh global object.
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { APP_DIR, MODEL_FILES } = require('../../cli/load-model.js');

function runScripts(files, context = vm.createContext({})) {
  for (const name of files) {
    const file = path.join(APP_DIR, name);
    vm.runInContext(fs.readFileSync(file, 'utf8'), context, { filename: file });
  }
  return context;
}

// The whole model in a fresh global object, as the page loads it.
function runModel(context) {
  return runScripts(MODEL_FILES, context);
}

module.exports = { MODEL_FILES, runScripts, runModel };
