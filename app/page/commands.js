// Nestwork page/commands.js: the editing commands. Each asks the model for a change; `commit` alone
// follows a change that happened: the name check, the history step, the save and one redraw, in order.
Planner.part('commands', ['plan', 'stored', 'elements', 'state', 'services', 'history', 'storage', 'selection', 'clipboard', 'view'],
  function (plan, stored, el, state, services, history, storage, selection, clipboard, view) {
    'use strict';

    const { FOLDER, FILE, REFUSED } = plan;
    const { sanitizeName, showToast, copyText, plural } = services;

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
      nothingToPaste: 'Nothing to paste',
      pasteNeedsFolder: 'A file root holds no entries',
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

    // The save and the one redraw that end every change. `look`: selectId, or selectIds (several, the
    // first leading), or selectAny (keep the lead if it still exists, else the root) with focusSelected,
    // each of which ends a selection of several; the rest goes to view.render.
    function finish(look, stored) {
      if (!stored) storage.save();
      if (look.selectId !== undefined) selection.selectOnly(state, look.selectId);
      if (look.selectIds) selection.selectMany(state, look.selectIds, look.selectIds[0]);
      if (look.selectAny) {
        selection.selectOnly(state, plan.find(state.doc.root, state.selectedId) ? state.selectedId : state.doc.root.id);
      }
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

    // The selection when it holds several entries, else null.
    function severalIds() {
      return selection.isSeveral(state) ? selection.selectedIds(state) : null;
    }

    // The topmost selected entries: each with all it holds.
    function selectedTops() {
      const found = selection.isSeveral(state) ? view.foundSelection() : null;
      return found ? found.tops : plan.findTopmost(state.doc.root, selection.selectedIds(state));
    }

    function deleteSelected() {
      if (severalIds()) return deleteSeveral();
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

    function deleteSeveral() {
      const tops = selectedTops();
      if (tops.some((ref) => !ref.parent)) return showToast(MSG.rootDelete);
      const nested = tops.reduce((sum, ref) => sum + plan.countEntries(ref.node), 0) - tops.length;
      if (nested > 0 && !window.confirm('Delete ' + tops.length + ' entries and their ' + nested + ' nested item(s)?')) return;
      const next = entryAfter(tops[0], new Set(tops.map((ref) => ref.node)));
      commit(plan.removeNodes(state.doc.root, tops.map((ref) => ref.node.id), { tops }), { selectId: next.id, focusId: next.id });
    }

    // What takes the place of entries about to go: the next sibling that stays, else the previous one,
    // else the parent.
    function entryAfter(ref, going) {
      const siblings = ref.parent.children;
      for (let at = ref.index + 1; at < siblings.length; at++) if (!going.has(siblings[at])) return siblings[at];
      for (let at = ref.index - 1; at >= 0; at--) if (!going.has(siblings[at])) return siblings[at];
      return ref.parent;
    }

    // An edit of the whole selection, which stays selected; `only`: the refusals that say why.
    function commitSeveral(result, only) {
      if (refuse(result, only)) commit(result, { focusId: state.selectedId });
    }

    function moveSelected(direction) {
      const ids = severalIds();
      if (ids) return commitSeveral(plan.shiftNodes(state.doc.root, ids, direction, view.foundSelection()), []);
      const ref = currentRef();
      if (!ref || !ref.parent) return;
      const target = ref.index + direction;
      if (target < 0 || target >= ref.parent.children.length) return;
      commit(plan.moveNode(state.doc.root, ref.node.id, ref.parent.id, target), { focusId: ref.node.id });
    }

    function indentSelected() {
      const ids = severalIds();
      if (ids) return commitSeveral(plan.indentNodes(state.doc.root, ids, view.foundSelection()), [REFUSED.depth, REFUSED.fileParent]);
      const ref = currentRef();
      if (!ref) return;
      const result = plan.indentNode(state.doc.root, ref.node.id);
      if (refuse(result, [REFUSED.depth, REFUSED.fileParent])) commit(result, { focusId: ref.node.id });
    }

    function outdentSelected() {
      const ids = severalIds();
      if (ids) return commitSeveral(plan.outdentNodes(state.doc.root, ids, view.foundSelection()), [REFUSED.noOutdent, REFUSED.depth]);
      const ref = currentRef();
      if (!ref) return;
      const result = plan.outdentNode(state.doc.root, ref.node.id);
      if (refuse(result, [REFUSED.noOutdent])) commit(result, { focusId: ref.node.id });
    }

    function toggleType() {
      const ids = severalIds();
      if (ids) {
        const to = plan.describeNodes(state.doc.root, ids).convertTo;
        if (to) commitSeveral(plan.setTypes(state.doc.root, ids, to), [REFUSED.hasChildren]);
        return;
      }
      const ref = currentRef();
      if (!ref) return;
      const result = plan.setType(state.doc.root, ref.node.id, ref.node.type === FOLDER ? FILE : FOLDER);
      if (refuse(result, [REFUSED.hasChildren])) commit(result, { focusId: ref.node.id });
    }

    // A drag of a row of a selection of several takes them all, and they stay selected.
    function dropNode(id, targetId, where) {
      const ids = selection.isSeveral(state) && state.selection.has(id) ? selection.selectedIds(state) : null;
      const result = ids ? plan.dropNodes(state.doc.root, ids, targetId, where, view.foundSelection(targetId))
        : plan.dropNode(state.doc.root, id, targetId, where);
      if (!result.done && result.reason === REFUSED.root) return showToast(MSG.rootMove);
      if (!refuse(result, [REFUSED.ownSubtree, REFUSED.depth, REFUSED.besideRoot])) return;
      if (where === 'into') delete state.collapsed[targetId];
      // The row dragged leads the selection where it landed.
      if (ids) state.selectedId = id;
      commit(result, ids ? { focusId: id } : { selectId: id, focusId: id });
    }

    function duplicateSelected() {
      if (severalIds()) return duplicateSeveral();
      const ref = currentRef();
      if (!ref || !ref.parent) return;
      const copy = stored.normalizeDoc(ref.node).root;
      copy.name = plan.copyName(ref.node.name, ref.parent.children);
      const result = plan.insertNode(state.doc.root, ref.parent.id, ref.index + 1, copy);
      if (refuse(result, [REFUSED.depth])) commit(result, { selectId: copy.id, focusId: copy.id });
    }

    // Each topmost entry's copy right after it, the copies selected.
    function duplicateSeveral() {
      const tops = selectedTops();
      if (tops.some((ref) => !ref.parent)) return;
      const places = [];
      const named = new Map();
      for (const ref of tops) {
        const copy = stored.normalizeDoc(ref.node).root;
        copy.name = plan.copyName(ref.node.name, siblingsOf(named, ref.parent));
        named.get(ref.parent).push(copy);
        places.push({ parentId: ref.parent.id, index: ref.index + 1, node: copy });
      }
      const result = plan.insertNodes(state.doc.root, places);
      if (refuse(result, [REFUSED.depth])) commit(result, { selectIds: places.map((p) => p.node.id), focusId: places[0].node.id });
    }

    // A folder's children with the entries an edit adds to it so far: names new entries must not take.
    function siblingsOf(named, folder) {
      if (!named.has(folder)) named.set(folder, folder.children.slice());
      return named.get(folder);
    }

    // --- cut, copy and paste ---

    // `data`: the clipboard event's, written at once; without one, the system clipboard is written to.
    function copySelected(data) {
      const tops = selectedTops();
      if (tops.length) putOnClipboard(tops, data, 'Copied ');
      return tops.length > 0;
    }

    function putOnClipboard(tops, data, verb) {
      const text = clipboard.keep(tops.map((ref) => ref.node));
      const message = verb + (tops.length === 1 ? '“' + tops[0].node.name + '”' : plural(tops.length, 'entry', 'entries'));
      if (data) {
        data.setData('text/plain', text);
        showToast(message);
      } else {
        clipboard.copyText(text).then(() => showToast(message), () => showToast(MSG.copyFailed));
      }
    }

    function cutSelected(data) {
      const tops = selectedTops();
      if (!tops.length) return false;
      if (tops.some((ref) => !ref.parent)) {
        showToast(MSG.rootDelete);
        return false;
      }
      putOnClipboard(tops, data, 'Cut ');
      const next = entryAfter(tops[0], new Set(tops.map((ref) => ref.node)));
      commit(plan.removeNodes(state.doc.root, tops.map((ref) => ref.node.id), { tops }), { selectId: next.id, focusId: next.id });
      return true;
    }

    // Into the selected folder at its end, or right after the selected file; `text`: the system
    // clipboard's, or null where it could not be read.
    function pasteText(text) {
      const ref = currentRef();
      if (!ref) return;
      const folder = ref.node.type === FOLDER ? ref.node : ref.parent;
      if (!folder) return showToast(MSG.pasteNeedsFolder);
      const entries = clipboard.entriesFor(text);
      if (!entries) return showToast(MSG.nothingToPaste);
      const at = folder === ref.node ? folder.children.length : ref.index + 1;
      const named = new Map();
      for (const entry of entries) {
        const siblings = siblingsOf(named, folder);
        if (siblings.some((n) => n.name === entry.name)) entry.name = plan.copyName(entry.name, siblings);
        siblings.push(entry);
      }
      const result = plan.insertNodes(state.doc.root, entries.map((node) => ({ parentId: folder.id, index: at, node })));
      if (!refuse(result, [REFUSED.depth])) return;
      if (folder === ref.node) delete state.collapsed[folder.id];
      commit(result, { selectIds: entries.map((n) => n.id), focusId: entries[0].id });
      showToast('Pasted ' + (entries.length === 1 ? '“' + entries[0].name + '”' : plural(entries.length, 'entry', 'entries')));
    }

    // The menu's paste: the system clipboard when the browser gives it, else what was copied here.
    function pasteFromClipboard() {
      clipboard.readSystemText().then(pasteText);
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
      duplicateSelected, takeOtherWindowPlan, copySelected, cutSelected, pasteText, pasteFromClipboard,
    };
  });
