// Nestwork page/commands.js: the editing commands. Each asks the model for a change; `commit` alone
// follows a change that happened: the name check, the history step, the save and one redraw, in order.
Planner.part('commands',
  ['plan', 'stored', 'elements', 'state', 'services', 'ask', 'history', 'storage', 'inspector', 'selection', 'clipboard', 'view'],
  function (plan, stored, el, state, services, ask, history, storage, inspector, selection, clipboard, view) {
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
      rootFileAdd: inspector.ROOT_FILE_TIP,
      nameCut: 'Name cut to ' + plan.NAME_MAX + ' characters',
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

    // `edit`: what the model returned; `key` joins changes under it into one history step; `verb` says
    // what the change was ("indent"), where the model's record cannot tell.
    function commit(edit, look, key, verb) {
      if (!edit.done) return false;
      fresh = null;
      state.nameCheck.followEdit(state.doc.root, edit.undo);
      history.record(edit.undo, key, verb);
      finish(look || {});
      return true;
    }

    // A jump through history changes the plan as an edit does; its step is history's own. It shows the
    // entry it touched (its folders opened, the filter cleared if that hid it) and says what it undid.
    function commitJump(jump, label) {
      const could = history.canUndo() + ',' + history.canRedo();
      const moved = jump(state.doc);
      if (!moved) {
        // Steps that no longer fit were dropped: the buttons must say so.
        if (could !== history.canUndo() + ',' + history.canRedo()) view.render({});
        return;
      }
      fresh = null;
      state.doc = moved.doc;
      state.nameCheck.followEdit(state.doc.root, moved.back);
      const shown = moved.revealId != null && revealEntry(moved.revealId);
      finish(shown ? { selectId: moved.revealId, focusId: moved.revealId } : { selectAny: true, focusSelected: true });
      showToast(label + ': ' + moved.said + (shown === 'unfiltered' ? ' — ' + MSG.filterCleared.toLowerCase() : ''));
    }

    // Opens the folders on the way to an entry and clears a filter that would hide it: false when the
    // entry is gone, 'unfiltered' when the filter went.
    function revealEntry(id) {
      const ref = plan.find(state.doc.root, id);
      if (!ref) return false;
      for (const folder of ref.ancestors) delete state.collapsed[folder.id];
      if (!hiddenByFilter(ref.node)) return true;
      state.query = '';
      el.search.value = '';
      return 'unfiltered';
    }

    // The tree lists an entry under a filter when its name, or one inside it, holds the filter.
    function hiddenByFilter(node) {
      const needle = state.query.trim().toLowerCase();
      if (!needle) return false;
      let found = false;
      plan.walk(node, (n) => {
        if (!found && n.name.toLowerCase().includes(needle)) found = true;
      });
      return !found;
    }

    // A new plan, as one history step; the name check starts afresh with its root. `stored`: it came
    // from storage, so there is nothing to save.
    function commitDoc(doc, look, stored, verb) {
      fresh = null;
      history.record({ op: 'doc', doc: state.doc }, null, verb);
      state.doc = doc;
      finish(look, stored);
    }

    function refuse(result, only) {
      const message = result.done ? '' : REFUSALS[result.reason];
      if (message && (!only || only.includes(result.reason))) showToast(message);
      return result.done;
    }

    // The entry just added, while its first rename box is open: Escape or an empty name takes it back,
    // and a typed path makes the folders on its way. { id, change, before }: `change` is its history
    // step, `before` what was selected.
    let fresh = null;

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
      if (!parent) return showToast(MSG.rootFileAdd);
      const node = plan.node(type === FILE ? 'new-file' : 'new-folder', type);
      const result = plan.insertNode(state.doc.root, parent.id, at, node);
      if (!refuse(result, [REFUSED.depth])) return;
      if (ref && ref.node === parent) delete state.collapsed[parent.id];
      // Under a filter the new entry could be hidden, its rename box closed.
      if (state.query.trim() !== '') clearFilter();
      const before = state.selectedId;
      if (commit(result, { selectId: node.id, focusId: node.id, renameId: node.id })) fresh = { id: node.id, change: result.undo, before };
    }

    function clearFilter() {
      state.query = '';
      el.search.value = '';
      showToast(MSG.filterCleared);
    }

    // What a rename box ended with: one redraw either way.
    function finishRename(id, text, focusTaken) {
      const added = fresh && fresh.id === id ? fresh : null;
      fresh = null;
      const look = focusTaken ? {} : { focusId: id };
      if (added && (text === null || sanitizeName(text) === '') && withdrawAdd(added, focusTaken)) return;
      if (added && text !== null && plan.SEPARATOR_RE.test(text) && placeByPath(added, text, look)) return;
      const cut = text !== null && plan.isNameCut(text);
      if (text === null || !commit(plan.renameNode(state.doc.root, id, sanitizeName(text)), look)) view.render(look);
      if (cut) showToast(MSG.nameCut);
    }

    // Takes the entry just added out again, and its history step with it: no stray "new-file".
    function withdrawAdd(added, focusTaken) {
      if (!history.takeLast(added.change)) return false;
      const removed = plan.removeNode(state.doc.root, added.id);
      if (!removed.done) return false;
      state.nameCheck.followEdit(state.doc.root, removed.undo);
      const back = plan.find(state.doc.root, added.before) ? added.before : removed.undo.parentId;
      finish(focusTaken ? { selectId: back } : { selectId: back, focusId: back });
      return true;
    }

    // "src/utils/helpers.ts" typed as the first name of an entry: the folders on the way, found or made,
    // and the entry in the last of them, as the one history step of the add.
    function placeByPath(added, text, look) {
      const names = text.split(plan.SEPARATOR_RE).map(sanitizeName).filter(Boolean);
      if (!names.length) return withdrawAdd(added, !look.focusId);
      const ref = plan.find(state.doc.root, added.id);
      if (!ref || !history.takeLast(added.change)) return false;
      const entry = ref.node;
      const { parent, index } = ref;
      const kept = { name: entry.name, type: entry.type };
      const removed = plan.removeNode(state.doc.root, entry.id);
      state.nameCheck.followEdit(state.doc.root, removed.undo);
      let folder = parent;
      let at = 0;
      for (; at < names.length - 1; at++) {
        const found = folderNamed(folder, names[at]);
        if (!found) break;
        folder = found;
        delete state.collapsed[folder.id];
      }
      entry.name = names[names.length - 1];
      // A trailing separator names a folder, as every text form writes one.
      if (/[/\\]\s*$/.test(text)) entry.type = FOLDER;
      let top = entry;
      for (let k = names.length - 2; k >= at; k--) top = plan.node(names[k], FOLDER, [top]);
      const result = plan.insertNode(state.doc.root, folder.id, folder === parent ? index : folder.children.length, top);
      if (!result.done) {
        // Too deep: the entry goes back as it was added.
        Object.assign(entry, kept);
        const back = plan.insertNode(state.doc.root, parent.id, index, entry);
        state.nameCheck.followEdit(state.doc.root, back.undo);
        history.record(added.change);
        refuse(result);
        view.render(look);
        return true;
      }
      commit(result, { selectId: entry.id, focusId: look.focusId != null ? entry.id : undefined }, null, 'add');
      if (text.split(plan.SEPARATOR_RE).some(plan.isNameCut)) showToast(MSG.nameCut);
      return true;
    }

    // An existing folder of that name: the exact name first, else as Windows sees it, in any case.
    function folderNamed(parent, name) {
      const folders = parent.children.filter((child) => child.type === FOLDER);
      const lower = name.toLowerCase();
      return folders.find((child) => child.name === name) || folders.find((child) => child.name.toLowerCase() === lower) || null;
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

    // "3 entries", or the one entry's name in quotes.
    function namesOf(tops) {
      return tops.length === 1 ? '“' + tops[0].node.name + '”' : plural(tops.length, 'entry', 'entries');
    }

    // A folder with entries inside is deleted once the question is answered.
    function deleteSelected() {
      if (severalIds()) return deleteSeveral();
      const ref = currentRef();
      if (!ref) return;
      if (!ref.parent) return showToast(MSG.rootDelete);
      const node = ref.node;
      const count = plan.countEntries(node);
      if (count <= 1) return deleteEntry(node.id);
      const question = 'Delete “' + node.name + '” and its ' + (count - 1) + ' nested item(s)?';
      ask.confirm(question, { action: 'Delete', danger: true }).then((yes) => yes && deleteEntry(node.id));
    }

    function deleteEntry(id) {
      const ref = plan.find(state.doc.root, id);
      if (!ref || !ref.parent) return;
      const siblings = ref.parent.children;
      const next = siblings[ref.index + 1] || siblings[ref.index - 1] || ref.parent;
      commit(plan.removeNode(state.doc.root, id), { selectId: next.id, focusId: next.id });
    }

    // Several at once, with one question when any holds entries.
    function deleteSeveral() {
      const tops = selectedTops();
      if (tops.some((ref) => !ref.parent)) return showToast(MSG.rootDelete);
      const nested = tops.reduce((sum, ref) => sum + plan.countEntries(ref.node), 0) - tops.length;
      if (nested <= 0) return removeTops(tops, 'delete ');
      const question = 'Delete ' + tops.length + ' entries and their ' + nested + ' nested item(s)?';
      return ask.confirm(question, { action: 'Delete', danger: true }).then((yes) => yes && removeTops(selectedTops(), 'delete '));
    }

    function removeTops(tops, verb) {
      if (!tops.length || tops.some((ref) => !ref.parent)) return;
      const next = entryAfter(tops[0], new Set(tops.map((ref) => ref.node)));
      commit(plan.removeNodes(state.doc.root, tops.map((ref) => ref.node.id), { tops }), { selectId: next.id, focusId: next.id },
        null, verb + namesOf(tops));
    }

    // What takes the place of entries about to go: the next sibling that stays, else the previous one,
    // else the parent.
    function entryAfter(ref, going) {
      const siblings = ref.parent.children;
      for (let at = ref.index + 1; at < siblings.length; at++) if (!going.has(siblings[at])) return siblings[at];
      for (let at = ref.index - 1; at >= 0; at--) if (!going.has(siblings[at])) return siblings[at];
      return ref.parent;
    }

    // An edit of the whole selection, which stays selected; `only`: the refusals that say why; `verb`:
    // what history calls it.
    function commitSeveral(result, only, verb) {
      const count = state.selection.size;
      if (refuse(result, only)) commit(result, { focusId: state.selectedId }, null, verb + ' ' + plural(count, 'entry', 'entries'));
    }

    function moveSelected(direction) {
      const ids = severalIds();
      if (ids) return commitSeveral(plan.shiftNodes(state.doc.root, ids, direction, view.foundSelection()), [], 'move');
      const ref = currentRef();
      if (!ref || !ref.parent) return;
      const target = ref.index + direction;
      if (target < 0 || target >= ref.parent.children.length) return;
      commit(plan.moveNode(state.doc.root, ref.node.id, ref.parent.id, target), { focusId: ref.node.id });
    }

    function indentSelected() {
      const ids = severalIds();
      if (ids) return commitSeveral(plan.indentNodes(state.doc.root, ids, view.foundSelection()), [REFUSED.depth, REFUSED.fileParent], 'indent');
      const ref = currentRef();
      if (!ref) return;
      const result = plan.indentNode(state.doc.root, ref.node.id);
      if (refuse(result, [REFUSED.depth, REFUSED.fileParent])) commit(result, { focusId: ref.node.id }, null, 'indent');
    }

    function outdentSelected() {
      const ids = severalIds();
      if (ids) return commitSeveral(plan.outdentNodes(state.doc.root, ids, view.foundSelection()), [REFUSED.noOutdent, REFUSED.depth], 'outdent');
      const ref = currentRef();
      if (!ref) return;
      const result = plan.outdentNode(state.doc.root, ref.node.id);
      if (refuse(result, [REFUSED.noOutdent])) commit(result, { focusId: ref.node.id }, null, 'outdent');
    }

    function toggleType() {
      const ids = severalIds();
      if (ids) {
        const to = plan.describeNodes(state.doc.root, ids).convertTo;
        if (to) commitSeveral(plan.setTypes(state.doc.root, ids, to), [REFUSED.hasChildren], 'convert');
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
      if (!ids) return commit(result, { selectId: id, focusId: id });
      // The row dragged leads the selection where it landed.
      state.selectedId = id;
      return commit(result, { focusId: id }, null, 'move ' + plural(ids.length, 'entry', 'entries'));
    }

    function duplicateSelected() {
      if (severalIds()) return duplicateSeveral();
      const ref = currentRef();
      if (!ref || !ref.parent) return;
      const copy = stored.normalizeDoc(ref.node).root;
      copy.name = plan.copyName(ref.node.name, ref.parent.children);
      const result = plan.insertNode(state.doc.root, ref.parent.id, ref.index + 1, copy);
      if (refuse(result, [REFUSED.depth])) commit(result, { selectId: copy.id, focusId: copy.id }, null, 'duplicate');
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
      if (refuse(result, [REFUSED.depth])) {
        commit(result, { selectIds: places.map((p) => p.node.id), focusId: places[0].node.id }, null, 'duplicate ' + namesOf(tops));
      }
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
      const message = verb + namesOf(tops);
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
      removeTops(tops, 'cut ');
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
      const pasted = entries.length === 1 ? '“' + entries[0].name + '”' : plural(entries.length, 'entry', 'entries');
      commit(result, { selectIds: entries.map((n) => n.id), focusId: entries[0].id }, null, 'paste ' + pasted);
      showToast('Pasted ' + pasted);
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
      commitDoc(doc, { selectAny: true, focusSelected: treeFocused }, true, 'take the changes from another window');
      showToast(MSG.otherWindow);
    }

    return {
      addNode, finishRename, deleteSelected, moveSelected, indentSelected, outdentSelected, toggleType,
      sortSelected, copySelectedPath, editNote, endNoteVisit, undo, redo, replaceDoc, dropNode,
      duplicateSelected, takeOtherWindowPlan, copySelected, cutSelected, pasteText, pasteFromClipboard,
    };
  });
