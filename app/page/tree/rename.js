// Nestwork page/tree/rename.js: the inline rename box over a row. It ends exactly once, and hands the
// typed name (or null when cancelled) to the handler it was opened with.
Planner.part('rename-box', ['plan', 'state', 'services', 'tree-rows'], function (plan, state, services, rows) {
  'use strict';

  const { make } = services;

  // Ends the open box, committing or not; null when none is open.
  let finishOpen = null;

  // A caret left in the page makes every later redraw slower.
  function clearSelection() {
    const selection = window.getSelection();
    if (selection && selection.rangeCount) selection.removeAllRanges();
  }

  // `onFinish(id, name or null, focusTaken)`; focusTaken: whether the focus went elsewhere.
  function startRename(id, onFinish) {
    // One rename box at a time: an open one commits first.
    if (finishOpen) finishOpen(true, null);
    const at = rows.list.positionOf(id);
    const ref = plan.find(state.doc.root, id);
    if (at < 0 || !ref) return;
    rows.pin(id);
    rows.revealAt(at);
    const row = rows.rowEl(id);
    const nameSpan = row && row.querySelector('.row-name');
    if (!nameSpan) {
      rows.pin(null);
      return;
    }
    const input = make('input', 'row-rename');
    input.type = 'text';
    input.value = ref.node.name;
    input.spellcheck = false;
    input.setAttribute('aria-label', 'Rename');
    let finished = false;
    const finish = (commit, next) => {
      if (finished) return;
      finished = true;
      finishOpen = null;
      state.editingId = null;
      rows.pin(null);
      clearSelection();
      if (input.isConnected) input.replaceWith(nameSpan);
      onFinish(id, commit ? input.value : null, Boolean(next));
    };
    input.addEventListener('keydown', (event) => {
      event.stopPropagation();
      if (event.key === 'Enter') {
        event.preventDefault();
        finish(true, null);
      } else if (event.key === 'Escape') {
        event.preventDefault();
        finish(false, null);
      }
    });
    input.addEventListener('blur', (event) => finish(true, event.relatedTarget));
    nameSpan.replaceWith(input);
    finishOpen = finish;
    state.editingId = id;
    input.focus();
    input.select();
  }

  return { startRename };
});
