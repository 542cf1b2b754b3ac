// Nestwork tree-model.js
