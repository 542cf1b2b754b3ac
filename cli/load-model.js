'use strict';
// Loads the page's own model scripts (the files tools/page-files.txt lists under model/, in that order)
// into this realm, so Node code and the page share one model with no copy of it.
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const APP_DIR = path.resolve(__dirname, '../app');
const PAGE_FILES_LIST = path.resolve(__dirname, '../tools/page-files.txt');

function readPageFiles() {
  return fs.readFileSync(PAGE_FILES_LIST, 'utf8').split('\n').map((line) => line.trim())
    .filter((line) => line !== '' && !line.startsWith('#'));
}

const MODEL_FILES = readPageFiles().filter((file) => file.startsWith('model/') && file.endsWith('.js'));

// Each script sees `Planner` and `globalThis` as its own: what it publishes lands in `globals`, not in
// Node's global object. The first script, the registry, publishes `Planner` itself.
function loadScripts(files, globals = {}) {
  for (const file of files) {
    const fullPath = path.join(APP_DIR, file);
    const run = vm.compileFunction(fs.readFileSync(fullPath, 'utf8'), ['Planner', 'globalThis'], { filename: fullPath });
    run(globals.Planner, globals);
  }
  return globals;
}

let loaded = null;

// { TreeModel, Templates, Planner }: the model as the page publishes it, and its registry of parts.
function loadModel() {
  if (loaded === null) loaded = loadScripts(MODEL_FILES);
  return loaded;
}

module.exports = { APP_DIR, MODEL_FILES, readPageFiles, loadScripts, loadModel };
