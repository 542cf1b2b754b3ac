// Nestwork planner.js: start-up and wiring. Reads the stored plan, registers every handler, sets the
// redraw hook that the other scripts call, and draws the page.
(function (P) {
  'use strict';

  if (!P) return;
  const { el, state } = P;
  const { FOLDER, FILE } = P.TM;
  const { anyDialogOpen } = P.services;
  const editor = P.editor;

  // The full redraw; `only` limits it to one part for the scripts that change only that part.
  function render(options) {
    const opts = options || {};
    if (opts.only === 'inspector') {
      P.inspector.renderInspector();
      return;
    }
    P.tree.countFullRedraw();
    P.tree.renderTree();
    P.inspector.renderInspector();
    P.tree.renderStatus();
    P.history.updateButtons();
    if (opts.focusId != null) {
      const row = P.tree.rowEl(opts.focusId);
      if (row) row.focus();
    }
    if (opts.renameId != null) P.tree.startRename(opts.renameId);
  }

  // Page-wide shortcuts with Ctrl or Cmd, by the key in lower case.
  const SHORTCUTS = {
    z: (shift) => (shift ? editor.redo() : editor.undo()),
    y: () => editor.redo(),
    n: (shift) => editor.addNode(shift ? FOLDER : FILE),
    e: () => P.dialogs.openExport(),
  };

  // Page-wide shortcuts with Alt and Shift, by the key's place on the keyboard (Alt changes the key).
  const ALT_SHIFT_SHORTCUTS = {
    KeyS: () => editor.sortSelected(),
  };

  function shortcutFor(event) {
    if (event.ctrlKey || event.metaKey) return SHORTCUTS[String(event.key).toLowerCase()];
    if (event.altKey && event.shiftKey) return ALT_SHIFT_SHORTCUTS[event.code];
    return undefined;
  }

  function onShortcut(event) {
    const action = shortcutFor(event);
    if (!action || anyDialogOpen()) return;
    const target = event.target;
    if (target instanceof Element && target.closest('input, textarea, select')) return;
    event.preventDefault();
    action(event.shiftKey);
  }

  function registerHandlers() {
    P.tree.registerTreeHandlers();
    P.inspector.registerInspectorHandlers();
    document.getElementById('btn-add-folder').addEventListener('click', () => editor.addNode(FOLDER));
    document.getElementById('btn-add-file').addEventListener('click', () => editor.addNode(FILE));
    el.undo.addEventListener('click', editor.undo);
    el.redo.addEventListener('click', editor.redo);
    P.dialogs.registerDialogControls();
    document.addEventListener('keydown', onShortcut);
    P.services.registerDialogHandlers();
    P.storage.registerStorageHandlers(editor.takeOtherWindowPlan);
  }

  // A plan kept in IndexedDB arrives later: until then the page shows no plan rather than a wrong one.
  function start() {
    P.redraw = render;
    P.storage.loadStored(() => {
      registerHandlers();
      state.selectedId = state.doc.root.id;
      render();
    });
  }

  start();
})(window.Planner);
