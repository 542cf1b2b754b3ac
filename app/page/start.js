// Nestwork page/start.js: start-up: the stored plan, then every control wired to what it does, and the
// first drawing. The one place where the parts meet.
Planner.part('start',
  ['plan', 'elements', 'state', 'services', 'ask', 'storage', 'view', 'commands', 'inspector', 'row-menu', 'tree-input',
    'export-dialog', 'create-dialog', 'import-dialog', 'templates-dialog', 'details-dialog', 'topbar'],
  function (plan, el, state, services, ask, storage, view, commands, inspector, menu, treeInput, exportDialog, createDialog,
    importDialog, templatesDialog, detailsDialog, topbar) {
    'use strict';

    const { FOLDER, FILE } = plan;

    // Ctrl or Cmd shortcuts, by lower-case key.
    const SHORTCUTS = {
      z: (shift) => (shift ? commands.redo() : commands.undo()),
      y: () => commands.redo(),
      n: (shift) => commands.addNode(shift ? FOLDER : FILE),
      e: () => exportDialog.openExport(),
      d: () => commands.duplicateSelected(),
    };
    // Ctrl+Shift with these is the browser's (Ctrl+Shift+D bookmarks every tab).
    const NOT_WITH_SHIFT = new Set(['d']);

    // Alt+Shift shortcuts by the key's place: Alt changes the key.
    const ALT_SHIFT_SHORTCUTS = {
      KeyS: () => commands.sortSelected(),
      KeyC: () => commands.toggleType(),
    };

    // The inspector's buttons by data-act.
    const INSPECTOR_ACTS = {
      'add-folder': () => commands.addNode(FOLDER),
      'add-file': () => commands.addNode(FILE),
      up: () => commands.moveSelected(-1),
      down: () => commands.moveSelected(1),
      indent: commands.indentSelected,
      outdent: commands.outdentSelected,
      sort: commands.sortSelected,
      rename: () => state.selectedId != null && view.startRename(state.selectedId),
      'copy-path': commands.copySelectedPath,
      'toggle-type': commands.toggleType,
      delete: commands.deleteSelected,
      note: commands.editNote,
      'note-end': commands.endNoteVisit,
    };

    // The row menu's entries by data-act: those of the inspector, and these.
    const MENU_ACTS = {
      cut: () => commands.cutSelected(null),
      copy: () => commands.copySelected(null),
      paste: commands.pasteFromClipboard,
      duplicate: commands.duplicateSelected,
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
        if (pane === el.tree) return view.focusNode(state.selectedId);
        const field = pane === el.search ? pane : pane.querySelector('textarea, input, select, button:not([disabled])');
        if (field) return field.focus();
      }
      return undefined;
    }

    function onShortcut(event) {
      if (event.key === 'F6' && !event.ctrlKey && !event.altKey && !event.metaKey) {
        if (services.anyDialogOpen()) return;
        event.preventDefault();
        cycleFocus(event.shiftKey);
        return;
      }
      const action = shortcutFor(event);
      if (!action || services.anyDialogOpen()) return;
      const target = event.target;
      if (target instanceof Element && target.closest('input, textarea, select')) return;
      event.preventDefault();
      action(event.shiftKey);
    }

    function registerHandlers() {
      view.bind('rename', commands.finishRename);
      for (const act of Object.keys(INSPECTOR_ACTS)) inspector.bind(act, INSPECTOR_ACTS[act]);
      for (const acts of [INSPECTOR_ACTS, MENU_ACTS]) for (const act of Object.keys(acts)) menu.bind(act, acts[act]);
      treeInput.registerTreeHandlers();
      menu.registerMenuHandlers();
      inspector.registerInspectorHandlers();
      el.addFolder.addEventListener('click', () => commands.addNode(FOLDER));
      el.addFile.addEventListener('click', () => commands.addNode(FILE));
      el.undo.addEventListener('click', commands.undo);
      el.redo.addEventListener('click', commands.redo);
      exportDialog.registerExportControls();
      createDialog.registerCreateControls();
      importDialog.registerImportControls();
      templatesDialog.registerTemplateControls();
      detailsDialog.registerDetailsControls();
      topbar.registerTopbarControls();
      document.addEventListener('keydown', onShortcut);
      storage.registerStorageHandlers(commands.takeOtherWindowPlan);
    }

    // An IndexedDB plan comes later: showing none until then beats a wrong one. The selected row takes
    // the focus, so that the keys work at once, unless the user has put it elsewhere meanwhile.
    function start() {
      // Reading the stored plan may already ask a question.
      services.registerDialogHandlers();
      ask.registerAskControls();
      storage.loadStored(() => {
        registerHandlers();
        state.selectedId = state.doc.root.id;
        const untouched = !document.activeElement || document.activeElement === document.body;
        view.render(untouched ? { focusId: state.selectedId } : {});
      });
    }

    start();
  });
