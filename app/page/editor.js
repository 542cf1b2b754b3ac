// Nestwork editor.js: editing commands and `commit`, the one way a plan changes (undo, save, draw).
(function (P) {
  'use strict';

  if (!P) return;
  const { TM, state } = P;
  const { FOLDER, FILE, REFUSED } = TM;
  const { sanitizeName, showToast, copyText } = P.services;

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

  // The node id whose note is being edited, set at this visit's first change.
  let noteVisit = null;

  function currentRef() {
    if (state.selectedId == null) return null;
    return TM.find(state.doc.root, state.selectedId);
  }

  // `view`: { selectId, focusId, renameId } for a redraw.
  function commit(result, view) {
    if (!result.done) return false;
    endNoteVisit();
    P.tree.noteEdit(result.undo);
    P.history.record(result.undo);
    P.storage.save();
    if (view) {
      if (view.selectId !== undefined) state.selectedId = view.selectId;
      P.redraw({ focusId: view.focusId, renameId: view.renameId });
    }
    return true;
  }

  function showRefusal(result, messages) {
    const message = messages[result.reason];
    if (message) showToast(message);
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
    const node = TM.node(type === FILE ? 'new-file' : 'new-folder', type);
    const result = TM.insertNode(state.doc.root, parent.id, at, node);
    if (!result.done) return showRefusal(result, { [REFUSED.depth]: MSG.depthLimit });
    if (ref && ref.node === parent) delete state.collapsed[parent.id];
    // Under a filter the new entry could be hidden, its rename box closed.
    if (state.query.trim() !== '') clearFilter();
    commit(result, { selectId: node.id, focusId: node.id, renameId: node.id });
  }

  function clearFilter() {
    state.query = '';
    P.el.search.value = '';
    showToast(MSG.filterCleared);
  }

  // The rename box redraws itself.
  function renameNode(id, text) {
    return commit(TM.renameNode(state.doc.root, id, sanitizeName(text)));
  }

  function countSubtree(node) {
    let count = 0;
    TM.walk(node, () => {
      count++;
    });
    return count;
  }

  function deleteSelected() {
    const ref = currentRef();
    if (!ref) return;
    if (!ref.parent) return showRefusal({ reason: REFUSED.root }, { [REFUSED.root]: MSG.rootDelete });
    const node = ref.node;
    const count = countSubtree(node);
    if (count > 1 && !window.confirm('Delete “' + node.name + '” and its ' + (count - 1) + ' nested item(s)?')) return;
    const siblings = ref.parent.children;
    const next = siblings[ref.index + 1] || siblings[ref.index - 1] || ref.parent;
    commit(TM.removeNode(state.doc.root, node.id), { selectId: next.id, focusId: next.id });
  }

  function moveSelected(direction) {
    const ref = currentRef();
    if (!ref || !ref.parent) return;
    const target = ref.index + direction;
    if (target < 0 || target >= ref.parent.children.length) return;
    commit(TM.moveNode(state.doc.root, ref.node.id, ref.parent.id, target), { focusId: ref.node.id });
  }

  function indentSelected() {
    const ref = currentRef();
    if (!ref) return;
    const above = ref.parent && ref.index > 0 ? ref.parent.children[ref.index - 1] : null;
    const refused = { [REFUSED.depth]: MSG.depthLimit, [REFUSED.fileParent]: MSG.indentNeedsFolder };
    if (!above) return showRefusal({ reason: REFUSED.fileParent }, refused);
    const result = TM.moveNode(state.doc.root, ref.node.id, above.id, above.children.length);
    if (!commit(result, { focusId: ref.node.id })) showRefusal(result, refused);
  }

  function outdentSelected() {
    const ref = currentRef();
    if (!ref) return;
    if (ref.depth < 2) return showToast(MSG.noOutdent);
    const grandparent = ref.ancestors[ref.ancestors.length - 2];
    const at = grandparent.children.indexOf(ref.parent) + 1;
    const result = TM.moveNode(state.doc.root, ref.node.id, grandparent.id, at);
    if (!commit(result, { focusId: ref.node.id })) showToast(MSG.noOutdent);
  }

  function toggleType() {
    const ref = currentRef();
    if (!ref) return;
    const result = TM.setType(state.doc.root, ref.node.id, ref.node.type === FOLDER ? FILE : FOLDER);
    if (!commit(result, { focusId: ref.node.id })) showRefusal(result, { [REFUSED.hasChildren]: MSG.typeBlocked });
  }

  function dropNode(id, targetId, where) {
    const root = state.doc.root;
    const target = TM.find(root, targetId);
    if (!target || id === targetId) return;
    const refused = {
      [REFUSED.root]: MSG.rootMove, [REFUSED.ownSubtree]: MSG.ownSubtree, [REFUSED.depth]: MSG.depthLimit,
    };
    let parent = target.node;
    let at = parent.children.length;
    if (where !== 'into') {
      if (!target.parent) return showToast(MSG.besideRoot);
      parent = target.parent;
      at = target.index + (where === 'after' ? 1 : 0);
      // The index counts children after the node left its place.
      const from = parent.children.findIndex((child) => child.id === id);
      if (from >= 0 && from < at) at--;
    }
    const result = TM.moveNode(root, id, parent.id, at);
    if (!result.done) return showRefusal(result, refused);
    if (where === 'into') delete state.collapsed[parent.id];
    commit(result, { selectId: id, focusId: id });
  }

  function duplicateSelected() {
    const ref = currentRef();
    if (!ref || !ref.parent) return;
    const copy = TM.normalizeDoc(ref.node).root;
    copy.name = copyName(ref.node.name, ref.parent.children);
    const result = TM.insertNode(state.doc.root, ref.parent.id, ref.index + 1, copy);
    if (!result.done) return showRefusal(result, { [REFUSED.depth]: MSG.depthLimit });
    commit(result, { selectId: copy.id, focusId: copy.id });
  }

  // The first "name copy", "name copy 2"… no sibling has, shortened for the suffix to fit.
  function copyName(name, siblings) {
    const taken = new Set(siblings.map((n) => n.name));
    for (let i = 1; ; i++) {
      const suffix = i === 1 ? ' copy' : ' copy ' + i;
      let base = name;
      while (base && !sanitizeName(base + suffix).endsWith(suffix.trim())) base = base.slice(0, -1);
      const candidate = sanitizeName(base + suffix);
      if (!taken.has(candidate)) return candidate;
    }
  }

  function sortSelected() {
    const ref = currentRef();
    if (!ref || ref.node.type !== FOLDER) return;
    const result = TM.sortFolder(state.doc.root, ref.node.id);
    if (result.done) commit(result, { focusId: ref.node.id });
    if (result.done || result.reason === REFUSED.unchanged) showToast('Sorted “' + ref.node.name + '”');
  }

  function copySelectedPath() {
    const ref = currentRef();
    if (!ref) return;
    const path = TM.pathOf(ref) + (ref.node.type === FOLDER ? '/' : '');
    copyText(path).then(() => showToast(MSG.pathCopied), () => showToast(MSG.copyFailed));
  }

  // One visit to a note field is one history step, recorded at its first change.
  function editNote(id, text) {
    const result = TM.setNote(state.doc.root, id, text);
    if (!result.done) return false;
    if (noteVisit !== id) {
      P.history.record(result.undo);
      noteVisit = id;
    }
    P.storage.save();
    return true;
  }

  function endNoteVisit() {
    noteVisit = null;
  }

  function afterHistoryJump(label) {
    if (!TM.find(state.doc.root, state.selectedId)) state.selectedId = state.doc.root.id;
    P.storage.save();
    P.redraw({ focusId: state.selectedId });
    showToast(label);
  }

  function undo() {
    endNoteVisit();
    const doc = P.history.undo(state.doc);
    if (!doc) return;
    state.doc = doc;
    afterHistoryJump('Undo');
  }

  function redo() {
    endNoteVisit();
    const doc = P.history.redo(state.doc);
    if (!doc) return;
    state.doc = doc;
    afterHistoryJump('Redo');
  }

  // Import, sample, template: one history step.
  function replaceDoc(nextDoc, message) {
    endNoteVisit();
    P.history.record({ op: 'doc', doc: state.doc });
    state.doc = nextDoc;
    state.collapsed = Object.create(null);
    state.query = '';
    P.el.search.value = '';
    P.storage.save();
    state.selectedId = nextDoc.root.id;
    P.redraw({ focusId: nextDoc.root.id });
    showToast(message);
  }

  // As one history step: undo also brings back this window's unsaved changes.
  function takeOtherWindowPlan(doc) {
    // An open rename box commits first, into the plan kept for undo.
    if (state.editingId != null && document.activeElement) document.activeElement.blur();
    endNoteVisit();
    const treeFocused = P.el.tree.contains(document.activeElement);
    P.history.record({ op: 'doc', doc: state.doc });
    state.doc = doc;
    if (!TM.find(doc.root, state.selectedId)) state.selectedId = doc.root.id;
    P.redraw(treeFocused ? { focusId: state.selectedId } : {});
    showToast(MSG.otherWindow);
  }

  P.editor = {
    addNode, renameNode, deleteSelected, moveSelected, indentSelected, outdentSelected,
    toggleType, sortSelected, copySelectedPath, editNote, endNoteVisit, undo, redo, replaceDoc, dropNode,
    duplicateSelected, takeOtherWindowPlan,
  };
})(window.Planner);
