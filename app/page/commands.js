// Nestwork page/commands.js: the editing commands. Each asks the model for a change; `commit` alone
// follows a change that happened: the name check, the history step, the save and one redraw, in order.
Planner.part('commands', ['plan', 'stored', 'elements', 'state', 'services', 'history', 'storage', 'view'],
  function (plan, stored, el, state, services, history, storage, view) {
    'use strict';

    const { FOLDER, FILE, REFUSED } = plan;
    const { sanitizeName, showToast, copyText } = services;

    const MSG = {
      rootDelete: 'The root node cannot be deleted',
      indentNeedsFolder: 'Indent needs a folder directly above it',
      depthLimit: 'Nesting is limited to 81 levels',
      noOutdent: 'Nothing to outdent into',
      typeBlocked: 'Move or delete nested items first',
      pathCopied: 'Path copied',
      copyFailed: 'Copy failed',
      filterCleared: 'Filter cleared',
      rootMove: 'The root node cannot be moved',
      besideRoot: 'Only one root — drop inside it',
      ownSubtree: 'A folder cannot go inside itself',
      otherWindow: 'Updated from another window',
    };

    // Refusal reason → message, for every command.
    const REFUSALS = {
      [REFUSED.depth]: MSG.depthLimit,
      [REFUSED.fileParent]: MSG.indentNeedsFolder,
      [REFUSED.noOutdent]: MSG.noOutdent,
      [REFUSED.hasChildren]: MSG.typeBlocked,
      [REFUSED.ownSubtree]: MSG.ownSubtree,
      [REFUSED.besideRoot]: MSG.besideRoot,
    };

    function currentRef() {
      if (state.selectedId == null) return null;
      return plan.find(state.doc.root, state.selectedId);
    }

    // The save and the one redraw that end every change. `look`: selectId, or selectAny (keep the
    // selection if it still exists, else the root) with focusSelected; the rest goes to view.render.
    function finish(look, stored) {
      if (!stored) storage.save();
      if (look.selectId !== undefined) state.selectedId = look.selectId;
      if (look.selectAny && !plan.find(state.doc.root, state.selectedId)) state.selectedId = state.doc.root.id;
      view.render(look.focusSelected ? { ...look, focusId: state.selectedId } : look);
    }

    // `edit`: what the model returned; `key` joins changes under it into one history step.
    function commit(edit, look, key) {
      if (!edit.done) return false;
      state.nameCheck.followEdit(state.doc.root, edit.undo);
      history.record(edit.undo, key);
      finish(look || {});
      return true;
    }

    // A jump through history changes the plan as an edit does; its step is history's own.
    function commitJump(jump, label) {
      const could = history.canUndo() + ',' + history.canRedo();
      const moved = jump(state.doc);
      if (!moved) {
        // Steps that no longer fit were dropped: the buttons must say so.
        if (could !== history.canUndo() + ',' + history.canRedo()) view.render({});
        return;
      }
      state.doc = moved.doc;
      state.nameCheck.followEdit(state.doc.root, moved.back);
      finish({ selectAny: true, focusSelected: true });
      showToast(label);
    }

    // A new plan, as one history step; the name check starts afresh with its root. `stored`: it came
    // from storage, so there is nothing to save.
    function commitDoc(doc, look, stored) {
      history.record({ op: 'doc', doc: state.doc });
      state.doc = doc;
      finish(look, stored);
    }

    function refuse(result, only) {
      const message = result.done ? '' : REFUSALS[result.reason];
      if (message && (!only || only.includes(result.reason))) showToast(message);
      return result.done;
    }

    function addNode(type) {
      const ref = currentRef();
      let parent = state.doc.root;
      let at = parent.children.length;
      if (ref && ref.node.type === FOLDER) {
        parent = ref.node;
        at = parent.children.length;
      } else if (ref) {
        parent = ref.parent;
        at = ref.index + 1;
      }
      // A root file has nowhere to take an entry.
      if (!parent) return;
      const node = plan.node(type === FILE ? 'new-file' : 'new-folder', type);
      const result = plan.insertNode(state.doc.root, parent.id, at, node);
      if (!refuse(result, [REFUSED.depth])) return;
      if (ref && ref.node === parent) delete state.collapsed[parent.id];
      // Under a filter the new entry could be hidden, its rename box closed.
      if (state.query.trim() !== '') clearFilter();
      commit(result, { selectId: node.id, focusId: node.id, renameId: node.id });
    }

    function clearFilter() {
      state.query = '';
      el.search.value = '';
      showToast(MSG.filterCleared);
    }

    // What a rename box ended with: one redraw either way.
    function finishRename(id, text, focusTaken) {
      const look = focusTaken ? {} : { focusId: id };
      if (text === null || !commit(plan.renameNode(state.doc.root, id, sanitizeName(text)), look)) view.render(look);
    }

    function deleteSelected() {
      const ref = currentRef();
      if (!ref) return;
      if (!ref.parent) return showToast(MSG.rootDelete);
      const node = ref.node;
      const count = plan.countEntries(node);
      if (count > 1 && !window.confirm('Delete “' + node.name + '” and its ' + (count - 1) + ' nested item(s)?')) return;
      const siblings = ref.parent.children;
      const next = siblings[ref.index + 1] || siblings[ref.index - 1] || ref.parent;
      commit(plan.removeNode(state.doc.root, node.id), { selectId: next.id, focusId: next.id });
    }

    function moveSelected(direction) {
      const ref = currentRef();
      if (!ref || !ref.parent) return;
      const target = ref.index + direction;
      if (target < 0 || target >= ref.parent.children.length) return;
      commit(plan.moveNode(state.doc.root, ref.node.id, ref.parent.id, target), { focusId: ref.node.id });
    }

    function indentSelected() {
      const ref = currentRef();
      if (!ref) return;
      const result = plan.indentNode(state.doc.root, ref.node.id);
      if (refuse(result, [REFUSED.depth, REFUSED.fileParent])) commit(result, { focusId: ref.node.id });
    }

    function outdentSelected() {
      const ref = currentRef();
      if (!ref) return;
      const result = plan.outdentNode(state.doc.root, ref.node.id);
      if (refuse(result, [REFUSED.noOutdent])) commit(result, { focusId: ref.node.id });
    }

    function toggleType() {
      const ref = currentRef();
      if (!ref) return;
      const result = plan.setType(state.doc.root, ref.node.id, ref.node.type === FOLDER ? FILE : FOLDER);
      if (refuse(result, [REFUSED.hasChildren])) commit(result, { focusId: ref.node.id });
    }

    function dropNode(id, targetId, where) {
      const result = plan.dropNode(state.doc.root, id, targetId, where);
      if (!result.done && result.reason === REFUSED.root) return showToast(MSG.rootMove);
      if (!refuse(result, [REFUSED.ownSubtree, REFUSED.depth, REFUSED.besideRoot])) return;
      if (where === 'into') delete state.collapsed[targetId];
      commit(result, { selectId: id, focusId: id });
    }

    function duplicateSelected() {
      const ref = currentRef();
      if (!ref || !ref.parent) return;
      const copy = stored.normalizeDoc(ref.node).root;
      copy.name = plan.copyName(ref.node.name, ref.parent.children);
      const result = plan.insertNode(state.doc.root, ref.parent.id, ref.index + 1, copy);
      if (refuse(result, [REFUSED.depth])) commit(result, { selectId: copy.id, focusId: copy.id });
    }

    function sortSelected() {
      const ref = currentRef();
      if (!ref || ref.node.type !== FOLDER) return;
      const result = plan.sortFolder(state.doc.root, ref.node.id);
      if (result.done) commit(result, { focusId: ref.node.id });
      if (result.done || result.reason === REFUSED.unchanged) showToast('Sorted “' + ref.node.name + '”');
    }

    function copySelectedPath() {
      const ref = currentRef();
      if (!ref) return;
      copyText(plan.labelPath(ref)).then(() => showToast(MSG.pathCopied), () => showToast(MSG.copyFailed));
    }

    // One visit to a note field is one history step; typing redraws no list and keeps the field.
    function editNote(id, text) {
      commit(plan.setNote(state.doc.root, id, text), { relist: false, keepFocus: true }, 'note ' + id);
    }

    function endNoteVisit() {
      history.closeStep();
    }

    function undo() {
      commitJump(history.undo, 'Undo');
    }

    function redo() {
      commitJump(history.redo, 'Redo');
    }

    // Import, sample, template: one history step.
    function replaceDoc(nextDoc, message) {
      state.collapsed = Object.create(null);
      state.query = '';
      el.search.value = '';
      commitDoc(nextDoc, { selectId: nextDoc.root.id, focusId: nextDoc.root.id });
      showToast(message);
    }

    // As one history step: undo also brings back this window's unsaved changes.
    function takeOtherWindowPlan(doc) {
      // An open rename box commits first, into the plan kept for undo.
      if (state.editingId != null && document.activeElement) document.activeElement.blur();
      const treeFocused = el.tree.contains(document.activeElement);
      commitDoc(doc, { selectAny: true, focusSelected: treeFocused }, true);
      showToast(MSG.otherWindow);
    }

    return {
      addNode, finishRename, deleteSelected, moveSelected, indentSelected, outdentSelected, toggleType,
      sortSelected, copySelectedPath, editNote, endNoteVisit, undo, redo, replaceDoc, dropNode,
      duplicateSelected, takeOtherWindowPlan,
    };
  });
