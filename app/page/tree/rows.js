// Nestwork page/tree/rows.js: the tree's rows: only those in view (and half a view around them) are in the
// document, placed over a block as high as all rows; a row is rebuilt only when what it shows changes.
Planner.part('tree-rows', ['plan', 'elements', 'state', 'services', 'visible', 'selection'], function (plan, el, state, services, visible, selection) {
  'use strict';

  const { FOLDER, FILE } = plan;
  const { make, iconFor } = services;

  const INDENT_BASE = 6;
  const INDENT_STEP = 14;
  // Rows this deep may outgrow the pane and must not clip (planner.css).
  const DEEP_DEPTH = 16;

  const list = visible.makeVisibleList();
  // Drawn rows by id, and the description each shows (see describeRow).
  const drawn = new Map();
  const shown = new WeakMap();
  let drawnView = '';
  // The lead's row; `marksMany`: the drawn rows show a selection of several.
  let markedRow = null;
  let marksMany = false;
  // Read from planner.css at start-up.
  let rowHeight = 30;
  let padTop = 8;
  // Row removed while focused; the tree holds the focus for it.
  let heldId = null;
  // The row being renamed stays drawn and keeps its box.
  let pinnedId = null;
  // Where a drag would drop, as drawn: { id, where, depth } (depth: where a line starts).
  let dropTarget = null;
  // The entries being dragged, and their rows' places in the list, worked out once a list.
  let draggedIds = [];
  let draggedRanges = null;
  let rangesVersion = -1;

  // Cloned per row. A childless folder hides its twisty yet shows its collapse entry, which an
  // emptied folder keeps.
  function buildRowProto(type, twisty, collapsed) {
    const row = make('div', 'row');
    row.setAttribute('data-type', type);
    row.setAttribute('tabindex', '-1');
    row.setAttribute('role', 'treeitem');
    row.setAttribute('aria-selected', 'false');
    if (twisty) row.setAttribute('aria-expanded', collapsed ? 'false' : 'true');
    const button = make('button', twisty ? 'twisty' : 'twisty is-hidden', collapsed ? '▸' : '▾');
    button.type = 'button';
    button.tabIndex = -1;
    button.setAttribute('data-act', 'toggle');
    button.setAttribute('aria-label', collapsed ? 'Expand' : 'Collapse');
    const icon = make('span', 'row-icon');
    icon.appendChild(iconFor(type));
    row.append(button, icon, make('span', 'row-name'));
    return row;
  }

  // By kind, then [expanded, collapsed].
  const ROW_PROTOS = {
    file: [buildRowProto(FILE, false, false), buildRowProto(FILE, false, true)],
    empty: [buildRowProto(FOLDER, false, false), buildRowProto(FOLDER, false, true)],
    parent: [buildRowProto(FOLDER, true, false), buildRowProto(FOLDER, true, true)],
  };

  const NOTE_PROTO = make('span', 'row-note');
  NOTE_PROTO.title = 'Has notes';

  function isCollapsed(id) {
    return id in state.collapsed;
  }

  function hasChildren(node) {
    return node.type === FOLDER && node.children.length > 0;
  }

  function fillName(span, name, needle) {
    const match = needle ? visible.findMatch(name, needle) : null;
    if (!match) {
      span.textContent = name;
      return;
    }
    span.append(name.slice(0, match[0]), make('mark', null, name.slice(match[0], match[1])), name.slice(match[1]));
  }

  function kindOf(node) {
    if (node.type === FILE) return 'file';
    return node.children.length ? 'parent' : 'empty';
  }

  function showsClosed(at) {
    const node = list.nodes[at];
    return kindOf(node) === 'parent' ? !list.open[at] : isCollapsed(node.id);
  }

  // Key of a row's content; the row is rebuilt when it changes.
  function describeRow(at, problems) {
    const node = list.nodes[at];
    return kindOf(node) + (showsClosed(at) ? '+' : '-') + (node.note ? 'n' : '') +
      '!' + (problems.get(node.id) || '') + (list.isMatch(node) ? '*' + list.needle : '') + '|' + node.name;
  }

  function buildRow(at, problems) {
    const node = list.nodes[at];
    const row = ROW_PROTOS[kindOf(node)][showsClosed(at) ? 1 : 0].cloneNode(true);
    row.setAttribute('data-id', node.id);
    if (list.isMatch(node)) {
      row.className = 'row is-match';
      fillName(row.lastChild, node.name, list.needle);
    } else {
      row.lastChild.textContent = node.name;
    }
    const reason = problems.get(node.id);
    if (reason) {
      const mark = make('span', 'row-warning');
      mark.title = reason;
      row.appendChild(mark);
    }
    if (node.note) row.appendChild(NOTE_PROTO.cloneNode(false));
    return row;
  }

  function setAttr(row, name, value) {
    if (row.getAttribute(name) !== value) row.setAttribute(name, value);
  }

  function placeRow(row, at) {
    const depth = list.depth[at];
    const id = list.nodes[at].id;
    const top = padTop + at * rowHeight + 'px';
    if (row.style.top !== top) row.style.top = top;
    const indent = INDENT_BASE + INDENT_STEP * depth + 'px';
    if (row.style.paddingLeft !== indent) row.style.paddingLeft = indent;
    row.classList.toggle('is-deep', depth >= DEEP_DEPTH);
    setAttr(row, 'aria-level', String(depth + 1));
    setAttr(row, 'aria-setsize', String(list.size[at]));
    setAttr(row, 'aria-posinset', String(list.pos[at]));
    setAttr(row, 'aria-selected', selection.isSelected(state, id) ? 'true' : 'false');
    if (id === state.selectedId) markedRow = row;
    const drop = dropTarget && dropTarget.id === id ? dropTarget.where : '';
    for (const where of ['before', 'after', 'into']) row.classList.toggle('is-drop-' + where, drop === where);
    if (drop) row.style.setProperty('--drop-indent', INDENT_BASE + INDENT_STEP * dropTarget.depth + 'px');
    row.classList.toggle('is-dragged', isDragged(at));
  }

  // [first, end) of each dragged entry's rows: the entry and the rows inside it, in order. One entry is
  // found from the last one looked up (a drag starts on the selected row), several in one pass.
  function rangesOfDragged() {
    if (draggedRanges && rangesVersion === list.version) return draggedRanges;
    draggedRanges = [];
    rangesVersion = list.version;
    if (draggedIds.length === 1) {
      const at = list.positionOf(draggedIds[0]);
      if (at >= 0) draggedRanges.push([at, endOfRows(at)]);
      return draggedRanges;
    }
    const ids = new Set(draggedIds);
    for (let at = 0; at < list.count; at++) {
      if (!ids.has(list.nodes[at].id)) continue;
      const end = endOfRows(at);
      draggedRanges.push([at, end]);
      // What lies inside goes with it.
      at = end - 1;
    }
    return draggedRanges;
  }

  // Past the last row inside the entry at `at`.
  function endOfRows(at) {
    let end = at + 1;
    while (end < list.count && list.depth[end] > list.depth[at]) end++;
    return end;
  }

  // Whether the row at `at` moves with the drag: the last range starting at or before it holds it.
  function isDragged(at) {
    if (!draggedIds.length) return false;
    const ranges = rangesOfDragged();
    let low = 0;
    let high = ranges.length - 1;
    let found = -1;
    while (low <= high) {
      const mid = (low + high) >> 1;
      if (ranges[mid][0] <= at) {
        found = mid;
        low = mid + 1;
      } else {
        high = mid - 1;
      }
    }
    return found >= 0 && at < ranges[found][1];
  }

  function markDragged(ids) {
    draggedIds = ids.slice();
    draggedRanges = null;
    for (const [id, row] of drawn) row.classList.toggle('is-dragged', isDragged(list.positionOf(id)));
  }

  // Windowed: rows in view plus half a view either side, and the pinned row.
  function windowOf() {
    const tree = el.tree;
    const inView = Math.ceil(tree.clientHeight / rowHeight) + 1;
    const margin = Math.ceil(inView / 2);
    const first = Math.max(0, Math.floor((tree.scrollTop - padTop) / rowHeight) - margin);
    const last = Math.min(list.count - 1, first + inView + 2 * margin - 1);
    const wanted = [];
    for (let at = first; at <= last; at++) wanted.push(at);
    const pinned = pinnedId != null ? list.positionOf(pinnedId) : -1;
    if (pinned >= 0 && (pinned < first || pinned > last)) {
      if (pinned < first) wanted.unshift(pinned);
      else wanted.push(pinned);
    }
    return wanted;
  }

  // A row leaving with the focus lends it to the tree until it returns.
  function removeRow(id, row) {
    if (row.contains(document.activeElement)) {
      heldId = id;
      el.tree.focus({ preventScroll: true });
    }
    row.remove();
    drawn.delete(id);
  }

  function rowOf(target) {
    const row = target instanceof Element ? target.closest('.row') : null;
    return row && row.parentNode === el.tree ? row : null;
  }

  function drawRows(force) {
    const tree = el.tree;
    const wanted = list.count ? windowOf() : [];
    const view = list.version + ':' + wanted.join(',');
    if (!force && view === drawnView) return;
    drawnView = view;
    const focused = document.activeElement;
    const focusedRow = rowOf(focused);
    const focusedId = focusedRow && focusedRow.getAttribute('data-id');
    const rows = [];
    const ids = new Set();
    const problems = state.nameProblems();
    markedRow = null;
    marksMany = selection.isSeveral(state);
    for (const at of wanted) {
      const id = list.nodes[at].id;
      ids.add(id);
      let row = drawn.get(id);
      const description = describeRow(at, problems);
      if (row && shown.get(row) !== description && id !== pinnedId) {
        const fresh = buildRow(at, problems);
        row.replaceWith(fresh);
        row = fresh;
      } else if (!row) {
        row = buildRow(at, problems);
      }
      shown.set(row, description);
      drawn.set(id, row);
      placeRow(row, at);
      rows.push(row);
    }
    for (const [id, row] of drawn) if (!ids.has(id)) removeRow(id, row);
    // Only new rows are inserted; those in place stay.
    let cursor = tree.firstChild;
    for (const row of rows) {
      if (row === cursor) cursor = cursor.nextSibling;
      else tree.insertBefore(row, cursor);
    }
    // Refocus a rebuilt or moved row, or the held row once drawn again.
    let back = null;
    if (document.activeElement !== focused && focusedId != null) back = drawn.get(focusedId);
    else if (heldId != null && document.activeElement === tree) back = drawn.get(heldId);
    if (back) {
      heldId = null;
      back.focus({ preventScroll: true });
    }
  }

  // `relist`: the plan, the collapse map or the filter changed since the last drawing.
  function drawTree(relist) {
    if (relist) list.rebuild(state.doc.root, state.collapsed, state.query, state.selectedId, selection.isSeveral(state) ? state.selection : null);
    const tree = el.tree;
    tree.style.setProperty('--rows-height', list.count * rowHeight + 'px');
    tree.classList.toggle('has-rows', list.count > 0);
    drawRows(true);
    if (list.count) {
      el.treeEmpty.hidden = true;
    } else {
      el.treeEmpty.textContent = 'No matches for “' + state.query.trim() + '”.';
      el.treeEmpty.hidden = false;
    }
  }

  // Scroll just enough to show entry `at`; draws it.
  function revealAt(at) {
    const tree = el.tree;
    const top = padTop + at * rowHeight;
    const height = tree.clientHeight;
    let scroll = tree.scrollTop;
    if (top < scroll) scroll = top;
    else if (top + rowHeight > scroll + height) scroll = top + rowHeight - height;
    if (scroll !== tree.scrollTop) tree.scrollTop = scroll;
    drawRows(false);
  }

  function rowEl(id) {
    return drawn.get(id) || null;
  }

  function focusRow(row) {
    row.focus({ preventScroll: true });
    row.scrollIntoView({ block: 'nearest' });
  }

  // Without a drawn row the tree takes the focus: keys still work.
  function focusNode(id) {
    const at = list.positionOf(id);
    if (at >= 0) revealAt(at);
    const row = drawn.get(id);
    if (row) focusRow(row);
    else el.tree.focus({ preventScroll: true });
  }

  // Moves the selection mark to `id`'s row (state.selectedId already says it), with the focus if asked;
  // false when that row was marked already.
  function markSelected(id, focus) {
    const marked = markedRow && markedRow.isConnected ? markedRow : null;
    if (focus) {
      const at = list.positionOf(id);
      if (at >= 0) revealAt(at);
    }
    const row = rowEl(id);
    if (marksMany || selection.isSeveral(state)) {
      if (row && focus) row.focus({ preventScroll: true });
      markSelection();
      return true;
    }
    if (marked && marked === row) {
      if (focus) focusRow(row);
      return false;
    }
    // Focus while layout is clean; the scroll at the end then lays out once.
    if (row && focus) row.focus({ preventScroll: true });
    if (marked) marked.setAttribute('aria-selected', 'false');
    markedRow = row;
    if (row) row.setAttribute('aria-selected', 'true');
    return true;
  }

  // Every drawn row's mark, for a selection of several or one that was.
  function markSelection() {
    for (const [id, row] of drawn) setAttr(row, 'aria-selected', selection.isSelected(state, id) ? 'true' : 'false');
    markedRow = rowEl(state.selectedId);
    marksMany = selection.isSeveral(state);
  }

  // After markSelected and the inspector's drawing: layout is done once.
  function scrollToSelected(id, focus) {
    const row = rowEl(id);
    if (row && focus) row.scrollIntoView({ block: 'nearest' });
    else if (focus) el.tree.focus({ preventScroll: true });
  }

  function markDrop(target) {
    const old = dropTarget;
    if (old && (!target || old.id !== target.id || old.where !== target.where)) {
      const row = rowEl(old.id);
      if (row) row.classList.remove('is-drop-' + old.where);
    }
    dropTarget = target;
    if (target) {
      const row = rowEl(target.id);
      if (row) {
        row.classList.add('is-drop-' + target.where);
        row.style.setProperty('--drop-indent', INDENT_BASE + INDENT_STEP * target.depth + 'px');
      }
    }
  }

  function pin(id) {
    pinnedId = id;
  }

  function forgetHeldRow() {
    heldId = null;
  }

  function isHoldingFocus() {
    return heldId != null;
  }

  function measureRows() {
    const style = getComputedStyle(el.tree);
    rowHeight = parseFloat(style.getPropertyValue('--row-height')) || rowHeight;
    padTop = parseFloat(style.paddingTop) || 0;
  }

  // The entry under a point of the tree, and where in its row (0 top, 1 bottom), or null.
  function entryAt(clientX, clientY) {
    const tree = el.tree;
    const box = tree.getBoundingClientRect();
    const y = clientY - box.top - tree.clientTop + tree.scrollTop - padTop;
    const at = Math.floor(y / rowHeight);
    if (at < 0 || at >= list.count || clientX < box.left || clientX >= box.right) return null;
    return { node: list.nodes[at], part: (y - at * rowHeight) / rowHeight };
  }

  // Whether a point of the tree lies below its last row (within the tree's width).
  function isBelowRows(clientX, clientY) {
    const tree = el.tree;
    const box = tree.getBoundingClientRect();
    const y = clientY - box.top - tree.clientTop + tree.scrollTop - padTop;
    return list.count > 0 && y >= list.count * rowHeight && clientX >= box.left && clientX < box.right && clientY < box.bottom;
  }

  function pageRows() {
    return Math.max(1, Math.floor(el.tree.clientHeight / rowHeight) - 1);
  }

  return {
    list, isCollapsed, hasChildren, drawTree, drawRows, revealAt, rowEl, rowOf, focusNode, markSelected,
    markSelection, scrollToSelected, markDrop, markDragged, isDragged, pin, forgetHeldRow, isHoldingFocus, measureRows,
    entryAt, isBelowRows, pageRows,
  };
});
