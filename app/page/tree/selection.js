// Nestwork page/tree/selection.js: several entries selected at once, as a tree with several selectable
// rows has them: the lead (`state.selectedId`, which has the focus) and, while more than it is selected,
// the set of all selected ids (`state.selection`); and the commands a row's menu offers for them. Pure:
// Node tests it without a page.
Planner.part('selection', ['plan'], function (plan) {
  'use strict';

  const { FOLDER } = plan;

  // A set that lacks the lead is stale: whoever set the lead alone meant it alone.
  function isSeveral(state) {
    return state.selection.size > 1 && state.selection.has(state.selectedId);
  }

  // In no particular order; the model puts them in the plan's.
  function selectedIds(state) {
    if (isSeveral(state)) return [...state.selection];
    return state.selectedId == null ? [] : [state.selectedId];
  }

  function isSelected(state, id) {
    return isSeveral(state) ? state.selection.has(id) : id === state.selectedId;
  }

  function selectOnly(state, id) {
    state.selectedId = id;
    state.selection = new Set();
    state.anchorId = id;
  }

  // Several at once, `lead` among them.
  function selectMany(state, ids, lead) {
    state.selection = ids.length > 1 ? new Set(ids) : new Set();
    state.selectedId = lead;
    state.anchorId = lead;
  }

  // Ctrl+click: the row joins or leaves the selection and becomes where Shift ranges start. The last
  // selected row stays selected; the lead (and the focus) goes to the row, or when it leaves, to the
  // selected row nearest to it.
  function toggleSelected(state, list, id) {
    const ids = new Set(selectedIds(state));
    if (!ids.has(id)) {
      ids.add(id);
      selectMany(state, [...ids], id);
      return;
    }
    if (ids.size === 1) return;
    ids.delete(id);
    selectMany(state, [...ids], nearestSelected(list, ids, id));
    state.anchorId = id;
  }

  function nearestSelected(list, ids, id) {
    const at = list.positionOf(id);
    for (let step = 1; at >= 0 && step < list.count; step++) {
      for (const k of [at + step, at - step]) {
        if (k >= 0 && k < list.count && ids.has(list.nodes[k].id)) return list.nodes[k].id;
      }
    }
    return ids.values().next().value;
  }

  // Shift+click or Shift+arrow: every row from where the range starts to `id`, which leads. A range
  // from the same start changes only by the rows it gains or loses.
  function extendSelection(state, list, id) {
    const to = list.positionOf(id);
    if (to < 0) return;
    let anchor = state.anchorId;
    const anchored = anchor != null && (isSeveral(state) ? state.selection.has(anchor) : anchor === state.selectedId);
    if (!anchored) anchor = state.selectedId;
    const range = isSeveral(state) && list.pickedFor === state.selection ? list.pickedRange : null;
    let from = range && list.nodes[range.anchor] && list.nodes[range.anchor].id === anchor ? range.anchor : list.positionOf(anchor);
    if (from < 0) {
      from = to;
      anchor = id;
    }
    const first = Math.min(from, to);
    const last = Math.max(from, to);
    if (range && range.anchor === from && first < last) {
      for (let at = range.from; at <= range.to; at++) if (at < first || at > last) state.selection.delete(list.nodes[at].id);
      for (let at = first; at <= last; at++) if (at < range.from || at > range.to) state.selection.add(list.nodes[at].id);
      state.selectedId = id;
    } else {
      const ids = [];
      for (let at = first; at <= last; at++) ids.push(list.nodes[at].id);
      selectMany(state, ids, id);
    }
    state.anchorId = anchor;
    if (first < last) list.notePicked(state.selection, first, last, from);
  }

  // Ctrl+A: every drawn row; the lead stays.
  function selectAllVisible(state, list) {
    const ids = [];
    for (let at = 0; at < list.count; at++) ids.push(list.nodes[at].id);
    if (!ids.length) return;
    const lead = ids.includes(state.selectedId) ? state.selectedId : ids[0];
    const anchor = state.anchorId;
    selectMany(state, ids, lead);
    state.anchorId = anchor != null && state.selection.has(anchor) ? anchor : lead;
    if (ids.length > 1) list.notePicked(state.selection, 0, list.count - 1, list.positionOf(state.anchorId));
  }

  // The row menu's entries for the selection, in order, with their keys; null for a separator.
  // `about`: what plan.describeNodes says of the selection; `node`: the lead when it is alone.
  function menuItems(about, node, rootIsFile) {
    const one = about.count === 1;
    const items = [
      { act: 'cut', label: 'Cut', keys: 'Ctrl+X', disabled: about.withRoot },
      { act: 'copy', label: 'Copy', keys: 'Ctrl+C' },
      { act: 'paste', label: 'Paste', keys: 'Ctrl+V', disabled: rootIsFile },
      null,
    ];
    if (one) {
      const inside = node.type === FOLDER ? ' inside' : ' beside';
      items.push(
        { act: 'add-folder', label: 'New folder' + inside, keys: 'Ctrl+Shift+N', disabled: rootIsFile },
        { act: 'add-file', label: 'New file' + inside, keys: 'Ctrl+N', disabled: rootIsFile },
        { act: 'rename', label: 'Rename', keys: 'F2' },
      );
    }
    items.push({ act: 'duplicate', label: 'Duplicate', keys: 'Ctrl+D', disabled: about.withRoot });
    if (one) items.push({ act: 'copy-path', label: 'Copy path' });
    items.push(
      null,
      { act: 'up', label: 'Move up', keys: 'Alt+↑', disabled: !about.up },
      { act: 'down', label: 'Move down', keys: 'Alt+↓', disabled: !about.down },
      { act: 'indent', label: 'Indent', keys: 'Tab', disabled: !about.indent },
      { act: 'outdent', label: 'Outdent', keys: 'Shift+Tab', disabled: !about.outdent },
    );
    if (one && node.type === FOLDER) {
      items.push({ act: 'sort', label: 'Sort', keys: 'Alt+Shift+S', disabled: node.children.length < 2 });
    }
    items.push({ act: 'toggle-type', label: convertLabel(about), keys: 'Alt+Shift+C', disabled: !about.convert });
    items.push(null, { act: 'delete', label: 'Delete', keys: 'Del', disabled: about.withRoot });
    return items;
  }

  // "Convert to file", "Convert to folders"; "Convert" for a mix of both.
  function convertLabel(about) {
    if (about.convertTo === null) return 'Convert';
    return 'Convert to ' + about.convertTo + (about.count > 1 ? 's' : '');
  }

  return {
    isSeveral, selectedIds, isSelected, selectOnly, selectMany, toggleSelected, extendSelection, selectAllVisible,
    menuItems, convertLabel,
  };
});
