'use strict';
// The page's model as Node tests use it: { TreeModel, Templates, Planner }, loaded from app/model/.
module.exports = require('../../cli/load-model.js').loadModel();
