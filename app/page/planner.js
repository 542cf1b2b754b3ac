// Nestwork planner.js: start-up: the stored plan, the handlers, the redraw hook.
(function (P) {
  'use strict';

  if (!P) return;
  const { el, state } = P;
  const { FOLDER, FILE } = P.TM;
  const { anyDialogOpen } = P.services;
  const editor = P.editor;

  // `only` redraws one part.
  function render(options) {
    const opts = options || {};
    if (opts.only === 'inspector') {
      P.inspector.renderInspector();
      return;
    }
    P.tree.renderTree();
    P.inspector.renderInspector();
    P.tree.renderStatus();
    P.history.updateButtons();
    if (opts.focusId != null) P.tree.focusNode(opts.focusId);
    if (opts.renameId != null) P.tree.startRename(opts.renameId);
  }

  // Ctrl or Cmd shortcuts, by lower-case key.
  const SHORTCUTS = {
    z: (shift) => (shift ? editor.redo() : editor.undo()),
    y: () => editor.redo(),
    n: (shift) => editor.addNode(shift ? FOLDER : FILE),
    e: () => P.dialogs.openExport(),
    d: () => editor.duplicateSelected(),
  };
  // Ctrl+Shift with these is the browser's (Ctrl+Shift+D bookmarks every tab).
  const NOT_WITH_SHIFT = new Set(['d']);

  // Alt+Shift shortcuts by the key's place: Alt changes the key.
  const ALT_SHIFT_SHORTCUTS = {
    KeyS: () => editor.sortSelected(),
    KeyC: () => editor.toggleType(),
  };

  function shortcutFor(event) {
    if (event.ctrlKey || event.metaKey) {
      const key = String(event.key).toLowerCase();
      return event.shiftKey && NOT_WITH_SHIFT.has(key) ? undefined : SHORTCUTS[key];
    }
    if (event.altKey && event.shiftKey) return ALT_SHIFT_SHORTCUTS[event.code];
    return undefined;
  }

  // F6 cycles filter, tree and the inspector's first field.
  function cycleFocus(back) {
    const panes = [el.search, el.tree, el.inspector];
    let at = panes.findIndex((pane) => pane.contains(document.activeElement));
    // From elsewhere, F6 starts at the filter, Shift+F6 at the inspector.
    if (at < 0) at = back ? 0 : panes.length - 1;
    for (let step = 1; step <= panes.length; step++) {
      const pane = panes[(at + (back ? -step : step) + panes.length * 2) % panes.length];
      if (pane === el.tree) return P.tree.focusNode(state.selectedId);
      const field = pane === el.search ? pane : pane.querySelector('textarea, input, select, button:not([disabled])');
      if (field) return field.focus();
    }
    return undefined;
  }

  function onShortcut(event) {
    if (event.key === 'F6' && !event.ctrlKey && !event.altKey && !event.metaKey) {
      if (anyDialogOpen()) return;
      event.preventDefault();
      cycleFocus(event.shiftKey);
      return;
    }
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
    P.disk.registerDiskControls();
    document.addEventListener('keydown', onShortcut);
    P.services.registerDialogHandlers();
    P.storage.registerStorageHandlers(editor.takeOtherWindowPlan);
  }

  // An IndexedDB plan comes later: showing none until then beats a wrong one.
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
