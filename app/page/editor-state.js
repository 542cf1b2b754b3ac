// Nestwork editor-state.js: the `Planner` namespace the scripts share: state and page elements.
(function () {
  'use strict';

  // Without the model there is nothing to edit; the static shell stays.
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

  Object.assign(window.Planner, {
    // CMakeLists.txt's project() version, as a test checks.
    VERSION: '0.1.7',
    TM: window.TreeModel,
    TEMPLATES: Array.isArray(window.Templates) ? window.Templates : [],
    el: findElements(),
    state: {
      doc: null,
      collapsed: Object.create(null),
      savedTemplates: [],
      selectedId: null,
      query: '',
      editingId: null,
    },
    // Set at start-up: how a script asks later scripts to draw.
    redraw: () => {},
    zip: window.Planner.need('zip'),
  });
})();
