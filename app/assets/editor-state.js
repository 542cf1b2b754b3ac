// Nestwork editor-state.js: the `Planner` namespace the editor's scripts share: the state and the
// page's elements. Later scripts add their rooms.
(function () {
  'use strict';

  // Without the model there is nothing to edit; the static shell stays as it is.
  if (!window.TreeModel) return;

  const EL_IDS = {
    tree: 'tree', treeEmpty: 'tree-empty', search: 'search', stats: 'stats', saveState: 'save-state',
    inspector: 'inspector', undo: 'btn-undo', redo: 'btn-redo', exportDialog: 'export-dialog',
    exportFormat: 'export-format', exportOutput: 'export-output', importDialog: 'import-dialog',
    importInput: 'import-input', importFile: 'import-file', templateDialog: 'template-dialog',
    templateList: 'template-list', detailsDialog: 'details-dialog', appVersion: 'app-version', toast: 'toast',
  };

  function findElements() {
    const el = {};
    for (const key of Object.keys(EL_IDS)) el[key] = document.getElementById(EL_IDS[key]);
    return el;
  }

  window.Planner = {
    // CMakeLists.txt's project() version, as a test checks.
    VERSION: '0.1.7',
    TM: window.TreeModel,
    TEMPLATES: Array.isArray(window.Templates) ? window.Templates : [],
    el: findElements(),
    // From storage at start-up, then as the user works.
    state: {
      doc: null,
      collapsed: Object.create(null),
      savedTemplates: [],
      selectedId: null,
      query: '',
      editingId: null,
    },
    // Set at start-up: the one way for a script to ask later scripts to draw.
    redraw: () => {},
  };
})();
