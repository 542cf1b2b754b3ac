// Nestwork page/elements.js: the page's elements by one table of ids, looked up once. An element the
// page lacks is null; the parts that need it leave their controls unwired.
Planner.part('elements', [], function () {
  'use strict';

  const IDS = {
    tree: 'tree', treeEmpty: 'tree-empty', search: 'search', stats: 'stats', saveState: 'save-state',
    inspector: 'inspector', toast: 'toast', toastText: 'toast-text', toastClose: 'btn-toast-close', rowMenu: 'row-menu',
    undo: 'btn-undo', redo: 'btn-redo', addFolder: 'btn-add-folder', addFile: 'btn-add-file',
    templatesButton: 'btn-templates', importButton: 'btn-import', exportButton: 'btn-export',
    detailsButton: 'btn-details', appsLink: 'link-apps', moreButton: 'btn-more', moreMenu: 'more-menu',
    appsItem: 'menu-apps',
    exportDialog: 'export-dialog', exportFormat: 'export-format', exportAscii: 'export-ascii',
    exportComments: 'export-comments', exportOutput: 'export-output', exportWarning: 'export-warning',
    exportCopy: 'btn-copy', exportDownload: 'btn-download', createFolders: 'btn-create-folders',
    downloadZip: 'btn-download-zip', exportStatusRow: 'export-status-row', exportStatus: 'export-status',
    exportCancel: 'btn-export-cancel',
    importDialog: 'import-dialog', importInput: 'import-input', importFile: 'import-file',
    importApply: 'btn-apply-import', importReset: 'btn-reset', importFolder: 'btn-import-folder',
    importFolderInput: 'import-folder-input', importSkip: 'import-skip', importFolderNote: 'import-folder-note',
    importProgress: 'import-progress', importCancel: 'btn-import-cancel',
    templateDialog: 'template-dialog', templateList: 'template-list', saveTemplate: 'btn-save-template',
    createDialog: 'create-dialog', createTarget: 'create-target', createRootRow: 'create-root-row',
    createRoot: 'create-root-folder', createRootLabel: 'create-root-label', createSummary: 'create-summary',
    createReport: 'create-report', createConfirm: 'btn-create-confirm', createCancel: 'btn-create-cancel',
    detailsDialog: 'details-dialog', appVersion: 'app-version',
    askDialog: 'ask-dialog', askMessage: 'ask-message', askInput: 'ask-input', askOk: 'btn-ask-ok',
    askCancel: 'btn-ask-cancel',
  };

  const el = {};
  for (const key of Object.keys(IDS)) el[key] = document.getElementById(IDS[key]);
  return el;
});
