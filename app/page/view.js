// Nestwork page/view.js: the page drawn from the state in one pass: the tree, the inspector, the status
// line and the undo buttons. It never changes the plan; what its controls do is bound from outside.
Planner.part('view', ['plan', 'elements', 'state', 'services', 'history', 'selection', 'tree-rows', 'inspector', 'rename-box'],
  function (plan, el, state, services, history, selection, rows, inspector, renameBox) {
    'use strict';

    const { plural } = services;

    // "rename" (id, name or null, focusTaken): where a rename box's outcome goes.
    const handlers = { rename: () => {} };

    function bind(event, handler) {
      handlers[event] = handler;
    }

    // The selected entry as find() gives it, read from the visible list where it can be.
    function selectedRef() {
      if (state.selectedId == null) return null;
      return rows.list.refOf(state.selectedId, state.doc.root) || plan.find(state.doc.root, state.selectedId);
    }

    // What plan.findSelected gives for the selection of several (and `extraId`), read from the visible
    // list when it was drawn for this selection and shows all of it; else null.
    function foundSelection(extraId) {
      const found = rows.list.pickedFound(state.selection, state.doc.root);
      if (found && extraId != null) found.extra = rows.list.refOf(extraId, state.doc.root);
      return found && (extraId == null || found.extra) ? found : null;
    }

    // What the edits of several entries would do with the selection (plan.describeNodes).
    function describeSelection() {
      const found = foundSelection();
      return found ? plan.describeFound(found) : plan.describeNodes(state.doc.root, selection.selectedIds(state));
    }

    // The lead alone, or what applies to all of several.
    function drawDetails(keepFocus) {
      if (!selection.isSeveral(state)) {
        inspector.drawInspector(selectedRef(), state.nameProblems(), keepFocus);
        return;
      }
      const about = describeSelection();
      inspector.drawSeveral(about, selection.convertLabel(about));
    }

    // After the tree: a list of every node has counted them already.
    function drawStatus() {
      const stats = rows.list.stats || plan.countStats(state.doc.root);
      const warned = state.nameProblems().size;
      el.stats.textContent = plural(stats.folders, 'folder') + ' · ' + plural(stats.files, 'file') +
        ' · depth ' + stats.depth + (warned ? ' · ' + plural(warned, 'name') + ' Windows cannot use' : '');
    }

    // The add buttons' own tooltips, for when a root file gives them another.
    const addTips = new Map();

    function drawButtons() {
      el.undo.disabled = !history.canUndo();
      el.redo.disabled = !history.canRedo();
      // A root file holds no entries: the add buttons say so instead of doing nothing.
      const rootFile = state.doc.root.type !== plan.FOLDER;
      for (const button of [el.addFolder, el.addFile]) {
        if (!addTips.has(button)) addTips.set(button, button.title);
        if (button.disabled === rootFile) continue;
        button.disabled = rootFile;
        button.title = rootFile ? inspector.ROOT_FILE_TIP : addTips.get(button);
      }
    }

    // The one redraw after a change. `look`: { focusId, renameId } to focus or rename an entry once
    // drawn; `relist: false` when the visible entries cannot have changed (a note); `keepFocus` to leave
    // the focus in the notes field.
    function render(look) {
      const opts = look || {};
      rows.drawTree(opts.relist !== false);
      drawDetails(opts.keepFocus === true);
      // Without a new list the counts cannot have changed.
      if (opts.relist !== false) drawStatus();
      drawButtons();
      if (opts.focusId != null) rows.focusNode(opts.focusId);
      if (opts.renameId != null) startRename(opts.renameId);
    }

    // The collapse map or the filter changed: the tree alone.
    function showTree() {
      rows.drawTree(true);
    }

    function startRename(id) {
      renameBox.startRename(id, handlers.rename);
    }

    // The entry alone.
    function select(id, focus) {
      selection.selectOnly(state, id);
      if (!rows.markSelected(id, focus)) return;
      drawDetails(false);
      rows.scrollToSelected(id, focus);
    }

    // After the selection of several changed: the marks, the details, the lead's row in view.
    function showSelection(focus) {
      const id = state.selectedId;
      rows.markSelected(id, focus);
      drawDetails(false);
      rows.scrollToSelected(id, focus);
    }

    return {
      bind, render, showTree, select, showSelection, selectedRef, foundSelection, describeSelection, startRename,
      focusNode: rows.focusNode,
    };
  });
