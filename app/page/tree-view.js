// Nestwork tree-view.js: tree pane: windowed rows, selection, filter, status, drag, keys, rename.
(function (P) {
  'use strict';

  if (!P) return;
  const { TM, el, state } = P;
  const { FOLDER, FILE } = TM;
  const { make, plural, iconFor } = P.services;
  const editor = P.editor;

  const INDENT_BASE = 6;
  const INDENT_STEP = 14;
  // Rows this deep may outgrow the pane and must not clip (planner.css).
  const DEEP_DEPTH = 16;
  // px a press moves before it becomes a drag.
  const DRAG_START = 5;
  // ms a collapsed folder is dragged over before it opens.
  const HOVER_OPEN = 700;
  // Drag autoscroll: edge zone (px) and top speed (px a frame).
  const EDGE = 32;
  const EDGE_SPEED = 20;

  // Visible entries in display order, as columns (pos/size: place and count among siblings;
  // open: children listed), reused so big-plan edits leave little garbage.
  const list = {
    count: 0, nodes: [], depth: new Uint8Array(0), parent: new Int32Array(0), index: new Int32Array(0),
    pos: new Int32Array(0), size: new Int32Array(0), open: new Uint8Array(0),
  };
  let lastAt = -1;
  // Set when the last list held every node.
  let listedStats = null;
  let needle = '';
  let matches = null;
  // Drawn rows by id, and the description each shows (see describeRow).
  const drawn = new Map();
  const shown = new WeakMap();
  let drawnView = '';
  let listVersion = 0;
  let markedRow = null;
  // Read from planner.css at start-up.
  let rowHeight = 30;
  let padTop = 8;
  // Row removed while focused; the tree holds the focus for it.
  let heldId = null;
  // Open inline rename (its row stays drawn); ends exactly once.
  let activeRename = null;
  let renamingId = null;
  let drag = null;
  let swallowClick = false;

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

  // Names Windows cannot use (id → reason) in the plan under `checkedRoot`: checked whole for a new
  // plan, and after an edit only where it changed, as a whole check walks every node.
  let nameCheck = null;
  let checkedRoot = null;

  function nameProblems() {
    const root = state.doc.root;
    if (!nameCheck || checkedRoot !== root) {
      nameCheck = TM.findWindowsNameProblems(root);
      checkedRoot = root;
    }
    return nameCheck;
  }

  // An edit of the plan, by the record that undoes it.
  function noteEdit(undo) {
    if (!nameCheck || checkedRoot !== state.doc.root) return;
    if (!TM.updateWindowsNameProblems(nameCheck, checkedRoot, undo)) nameCheck = null;
  }

  function rowWarning(node) {
    const reason = nameProblems().get(node.id);
    if (!reason) return null;
    const mark = make('span', 'row-warning');
    mark.title = reason;
    return mark;
  }

  function isCollapsed(id) {
    return id in state.collapsed;
  }

  function hasChildren(node) {
    return node.type === FOLDER && node.children.length > 0;
  }

  // [start, end] of the needle in the original name, or null.
  function findMatch(name, needle) {
    const lower = name.toLowerCase();
    if (lower.length === name.length) {
      const at = lower.indexOf(needle);
      return at < 0 ? null : [at, at + needle.length];
    }
    // Lower-casing changed the length (e.g. "İ"): map positions back per character.
    const starts = [];
    let folded = '';
    for (let i = 0; i < name.length;) {
      const cp = name.codePointAt(i);
      const ch = String.fromCodePoint(cp);
      const low = ch.toLowerCase();
      for (let k = 0; k < low.length; k++) starts.push(i);
      folded += low;
      i += ch.length;
    }
    starts.push(name.length);
    const at = folded.indexOf(needle);
    if (at < 0) return null;
    const end = at + needle.length;
    let to = starts[end];
    // A match ending inside a character's folding covers all of it.
    if (end > 0 && starts[end - 1] === to) to = starts[end - 1] + String.fromCodePoint(name.codePointAt(to)).length;
    return [starts[at], to];
  }

  function fillName(span, name, needle) {
    const match = needle ? findMatch(name, needle) : null;
    if (!match) {
      span.textContent = name;
      return;
    }
    span.append(name.slice(0, match[0]), make('mark', null, name.slice(match[0], match[1])), name.slice(match[1]));
  }

  // --- visible list ---

  // `keep`: the matches and their ancestors.
  function collectFiltered(node, needle, matches, keep) {
    let found = false;
    if (node.name.toLowerCase().includes(needle)) {
      matches.add(node.id);
      found = true;
    }
    if (node.type === FOLDER) {
      const kids = node.children;
      for (let i = 0; i < kids.length; i++) {
        if (collectFiltered(kids[i], needle, matches, keep)) found = true;
      }
    }
    if (found) keep.add(node.id);
    return found;
  }

  function growList() {
    const room = Math.max(1024, list.depth.length * 2);
    for (const column of ['depth', 'parent', 'index', 'pos', 'size', 'open']) {
      const grown = new list[column].constructor(room);
      grown.set(list[column]);
      list[column] = grown;
    }
  }

  function hasEntries(map) {
    for (const key in map) if (Object.prototype.hasOwnProperty.call(map, key)) return true;
    return false;
  }

  // Depth first, no recursion; under a filter, collapsed folders with kept children count as open.
  // Statistics when every node was listed.
  function listEntries(root, keep) {
    const { nodes } = list;
    let { depth, parent, index, pos, size, open } = list;
    if (keep && !keep.size) {
      list.count = 0;
      lastAt = -1;
      return null;
    }
    const collapsed = state.collapsed;
    const anyCollapsed = hasEntries(collapsed);
    // The last selected node, found by identity: cheaper than by id.
    const selected = lastAt >= 0 && lastAt < list.count && nodes[lastAt].id === state.selectedId ? nodes[lastAt] : null;
    lastAt = -1;
    // Per open folder: children, next index, position, listed count, count so far.
    const kidsOf = [];
    const next = [];
    const owner = [];
    const listed = [];
    const count = [];
    let whole = !keep;
    let folders = 0;
    let deepest = 0;
    let n = 0;
    let top = -1;
    let node = root;
    let i = -1;
    for (;;) {
      if (n >= depth.length) {
        growList();
        ({ depth, parent, index, pos, size, open } = list);
      }
      nodes[n] = node;
      depth[n] = top + 1;
      parent[n] = top < 0 ? -1 : owner[top];
      index[n] = i;
      pos[n] = top < 0 ? 1 : count[top];
      size[n] = top < 0 ? 1 : listed[top];
      open[n] = 0;
      if (node === selected) lastAt = n;
      if (top + 2 > deepest) deepest = top + 2;
      if (node.type === FOLDER) {
        folders++;
        const kids = node.children;
        let shown = kids.length;
        if (keep) {
          shown = 0;
          for (let k = 0; k < kids.length; k++) if (keep.has(kids[k].id)) shown++;
        }
        if (kids.length && anyCollapsed && node.id in collapsed && !(keep && shown)) {
          whole = false;
        } else if (kids.length) {
          open[n] = 1;
          if (shown) {
            top++;
            kidsOf[top] = kids;
            next[top] = 0;
            owner[top] = n;
            listed[top] = shown;
            count[top] = 0;
          }
        }
      }
      n++;
      // Next listed child; spent folders pop.
      node = null;
      while (top >= 0) {
        const kids = kidsOf[top];
        let k = next[top];
        if (keep) while (k < kids.length && !keep.has(kids[k].id)) k++;
        if (k < kids.length) {
          next[top] = k + 1;
          count[top]++;
          node = kids[k];
          i = k;
          break;
        }
        top--;
      }
      if (!node) break;
    }
    list.count = n;
    return whole ? { folders, files: n - folders, depth: deepest } : null;
  }

  function rebuildList() {
    needle = state.query.trim().toLowerCase();
    matches = null;
    let keep = null;
    if (needle) {
      matches = new Set();
      keep = new Set();
      collectFiltered(state.doc.root, needle, matches, keep);
    }
    listedStats = listEntries(state.doc.root, keep);
    // Drop nodes a longer list left past the end.
    list.nodes.length = list.count;
    listVersion++;
  }

  // Position or -1; neighbours of the last hit cost no search.
  function positionOf(id) {
    if (id == null) return -1;
    const { nodes, count } = list;
    for (let at = lastAt - 1; at <= lastAt + 1; at++) {
      if (at >= 0 && at < count && nodes[at].id === id) return (lastAt = at);
    }
    for (let at = 0; at < count; at++) {
      if (nodes[at].id === id) return (lastAt = at);
    }
    return -1;
  }

  // --- drawing the rows in view ---

  function kindOf(node) {
    if (node.type === FILE) return 'file';
    return node.children.length ? 'parent' : 'empty';
  }

  function showsClosed(at) {
    const node = list.nodes[at];
    return kindOf(node) === 'parent' ? !list.open[at] : isCollapsed(node.id);
  }

  // Key of a row's content; the row is rebuilt when it changes.
  function describeRow(at) {
    const node = list.nodes[at];
    const match = matches !== null && matches.has(node.id);
    return kindOf(node) + (showsClosed(at) ? '+' : '-') + (node.note ? 'n' : '') +
      '!' + (nameProblems().get(node.id) || '') + (match ? '*' + needle : '') + '|' + node.name;
  }

  function buildRow(at) {
    const node = list.nodes[at];
    const row = ROW_PROTOS[kindOf(node)][showsClosed(at) ? 1 : 0].cloneNode(true);
    row.setAttribute('data-id', node.id);
    if (matches !== null && matches.has(node.id)) {
      row.className = 'row is-match';
      fillName(row.lastChild, node.name, needle);
    } else {
      row.lastChild.textContent = node.name;
    }
    const warning = rowWarning(node);
    if (warning) row.appendChild(warning);
    if (node.note) row.appendChild(NOTE_PROTO.cloneNode(false));
    return row;
  }

  function setAttr(row, name, value) {
    if (row.getAttribute(name) !== value) row.setAttribute(name, value);
  }

  function dropClass(id) {
    const target = drag && drag.target;
    return target && target.id === id ? 'is-drop-' + target.where : '';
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
    const selected = id === state.selectedId;
    setAttr(row, 'aria-selected', selected ? 'true' : 'false');
    if (selected) markedRow = row;
    const drop = dropClass(id);
    for (const where of ['before', 'after', 'into']) row.classList.toggle('is-drop-' + where, drop === 'is-drop-' + where);
  }

  // Windowed: rows in view plus half a view either side, and the row being renamed.
  function windowOf() {
    const tree = el.tree;
    const inView = Math.ceil(tree.clientHeight / rowHeight) + 1;
    const margin = Math.ceil(inView / 2);
    const first = Math.max(0, Math.floor((tree.scrollTop - padTop) / rowHeight) - margin);
    const last = Math.min(list.count - 1, first + inView + 2 * margin - 1);
    const wanted = [];
    for (let at = first; at <= last; at++) wanted.push(at);
    const pinned = renamingId != null ? positionOf(renamingId) : -1;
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

  function drawRows(force) {
    const tree = el.tree;
    const wanted = list.count ? windowOf() : [];
    const view = listVersion + ':' + wanted.join(',');
    if (!force && view === drawnView) return;
    drawnView = view;
    const focused = document.activeElement;
    const focusedRow = rowOf(focused);
    const focusedId = focusedRow && focusedRow.getAttribute('data-id');
    const rows = [];
    const ids = new Set();
    markedRow = null;
    for (const at of wanted) {
      const id = list.nodes[at].id;
      ids.add(id);
      let row = drawn.get(id);
      const description = describeRow(at);
      // The row being renamed keeps its box.
      if (row && shown.get(row) !== description && id !== renamingId) {
        const fresh = buildRow(at);
        row.replaceWith(fresh);
        row = fresh;
      } else if (!row) {
        row = buildRow(at);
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

  function renderTree() {
    rebuildList();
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

  // After renderTree: a full list has counted the nodes already.
  function renderStatus() {
    const stats = listedStats || TM.countStats(state.doc.root);
    const warned = nameProblems().size;
    el.stats.textContent = plural(stats.folders, 'folder') + ' · ' + plural(stats.files, 'file') +
      ' · depth ' + stats.depth + (warned ? ' · ' + plural(warned, 'name') + ' Windows cannot use' : '');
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

  // Ids of all visible entries, drawn or not.
  function visibleIds() {
    return list.nodes.map((node) => node.id);
  }

  function focusRow(row) {
    row.focus({ preventScroll: true });
    row.scrollIntoView({ block: 'nearest' });
  }

  // Without a drawn row the tree takes the focus: keys still work.
  function focusNode(id) {
    const at = positionOf(id);
    if (at >= 0) revealAt(at);
    const row = drawn.get(id);
    if (row) focusRow(row);
    else el.tree.focus({ preventScroll: true });
  }

  function selectNode(id, options) {
    const focus = Boolean(options && options.focus);
    const marked = markedRow && markedRow.isConnected ? markedRow : null;
    state.selectedId = id;
    if (focus) {
      const at = positionOf(id);
      if (at >= 0) revealAt(at);
    }
    const row = rowEl(id);
    if (marked && marked === row) {
      if (focus) focusRow(row);
      return;
    }
    // Focus while layout is clean; the scroll at the end then lays out once.
    if (row && focus) row.focus({ preventScroll: true });
    if (marked) marked.setAttribute('aria-selected', 'false');
    markedRow = row;
    if (row) row.setAttribute('aria-selected', 'true');
    P.redraw({ only: 'inspector' });
    if (row && focus) row.scrollIntoView({ block: 'nearest' });
    else if (focus) el.tree.focus({ preventScroll: true });
  }

  function selectAt(at) {
    if (at >= 0 && at < list.count) selectNode(list.nodes[at].id, { focus: true });
  }

  function moveSelection(offset) {
    if (!list.count) return;
    const at = positionOf(state.selectedId);
    selectAt(at < 0 ? 0 : Math.min(list.count - 1, Math.max(0, at + offset)));
  }

  function pageRows() {
    return Math.max(1, Math.floor(el.tree.clientHeight / rowHeight) - 1);
  }

  function toggleFolder(id, force) {
    const collapse = force === undefined ? !isCollapsed(id) : Boolean(force);
    if (collapse) state.collapsed[id] = true;
    else delete state.collapsed[id];
    P.storage.save();
    renderTree();
  }

  // "*" opens the folder and all inside; Ctrl+Shift+ArrowLeft closes all inside.
  function setFoldersBelow(node, collapse) {
    if (!hasChildren(node)) return;
    TM.walk(node, (n) => {
      if (n.type !== FOLDER) return;
      if (!collapse) delete state.collapsed[n.id];
      else if (n !== node && n.children.length) state.collapsed[n.id] = true;
    });
    P.storage.save();
    renderTree();
    focusNode(state.selectedId);
  }

  function rowOf(target) {
    const row = target instanceof Element ? target.closest('.row') : null;
    return row && row.parentNode === el.tree ? row : null;
  }

  function clickedId(event) {
    const row = event.target.closest('.row-rename') ? null : rowOf(event.target);
    return row && row.getAttribute('data-id');
  }

  function onTreeClick(event) {
    const id = clickedId(event);
    if (!id) return;
    const twisty = event.target.closest('[data-act="toggle"]');
    if (twisty && !twisty.classList.contains('is-hidden')) toggleFolder(id);
    selectNode(id, { focus: true });
  }

  function onTreeDoubleClick(event) {
    const id = clickedId(event);
    if (!id) return;
    const ref = TM.find(state.doc.root, id);
    if (!ref) return;
    if (hasChildren(ref.node)) {
      toggleFolder(id);
      focusNode(state.selectedId);
    } else {
      startRename(id);
    }
  }

  function onModifiedTreeKey(event, ref) {
    if (event.altKey && (event.key === 'ArrowUp' || event.key === 'ArrowDown')) {
      editor.moveSelected(event.key === 'ArrowUp' ? -1 : 1);
      return true;
    }
    if (event.key === 'ArrowLeft' && event.ctrlKey && event.shiftKey) {
      if (ref) setFoldersBelow(ref.node, true);
      return true;
    }
    return false;
  }

  function onTreeKey(event) {
    if (state.editingId != null || event.target.closest('.row-rename')) return;
    if (drag && event.key === 'Escape') {
      endDrag();
      event.preventDefault();
      return;
    }
    const ref = selectedRef();
    if (onModifiedTreeKey(event, ref)) {
      event.preventDefault();
      return;
    }
    switch (event.key) {
      case 'ArrowDown':
        moveSelection(1);
        break;
      case 'ArrowUp':
        moveSelection(-1);
        break;
      case 'PageDown':
        moveSelection(pageRows());
        break;
      case 'PageUp':
        moveSelection(-pageRows());
        break;
      case 'Home':
        selectAt(0);
        break;
      case 'End':
        selectAt(list.count - 1);
        break;
      case 'ArrowRight':
        if (ref && hasChildren(ref.node)) {
          if (isCollapsed(ref.node.id)) {
            toggleFolder(ref.node.id, false);
            focusNode(state.selectedId);
          } else {
            selectNode(ref.node.children[0].id, { focus: true });
          }
        }
        break;
      case 'ArrowLeft':
        if (ref && hasChildren(ref.node) && !isCollapsed(ref.node.id)) {
          toggleFolder(ref.node.id, true);
          focusNode(state.selectedId);
        } else if (ref && ref.parent) {
          selectNode(ref.parent.id, { focus: true });
        }
        break;
      case '*':
        if (ref) setFoldersBelow(ref.node, false);
        break;
      case 'Escape':
        el.search.focus();
        break;
      case 'Enter':
      case 'F2':
        if (state.selectedId != null) startRename(state.selectedId);
        break;
      case 'Tab':
        if (event.shiftKey) editor.outdentSelected();
        else editor.indentSelected();
        break;
      case 'Delete':
      case 'Backspace':
        editor.deleteSelected();
        break;
      default:
        return;
    }
    event.preventDefault();
  }

  // Tabbing in lands on the selected row.
  function onTreeFocus() {
    if (heldId != null || !el.tree.matches(':focus-visible')) return;
    focusNode(state.selectedId);
  }

  // Forget the held row when focus leaves the tree, not when the window loses it.
  function onTreeFocusOut() {
    queueMicrotask(() => {
      if (!el.tree.contains(document.activeElement)) heldId = null;
    });
  }

  function onSearchInput() {
    state.query = el.search.value;
    renderTree();
  }

  function firstMatch() {
    if (matches === null) return list.count ? 0 : -1;
    for (let at = 0; at < list.count; at++) if (matches.has(list.nodes[at].id)) return at;
    return -1;
  }

  function onSearchKey(event) {
    if (event.key === 'Escape') {
      el.search.value = '';
      state.query = '';
      renderTree();
    } else if (event.key === 'ArrowDown' || event.key === 'Enter') {
      event.preventDefault();
      selectAt(firstMatch());
    }
  }

  // A caret left in the page makes every later redraw slower.
  function clearSelection() {
    const selection = window.getSelection();
    if (selection && selection.rangeCount) selection.removeAllRanges();
  }

  function startRename(id) {
    // One rename box at a time: commit an open one first (it redraws).
    if (activeRename) activeRename(true, null);
    const at = positionOf(id);
    const ref = TM.find(state.doc.root, id);
    if (at < 0 || !ref) return;
    renamingId = id;
    revealAt(at);
    const row = rowEl(id);
    const nameSpan = row && row.querySelector('.row-name');
    if (!nameSpan) {
      renamingId = null;
      return;
    }
    const input = make('input', 'row-rename');
    input.type = 'text';
    input.value = ref.node.name;
    input.spellcheck = false;
    input.setAttribute('aria-label', 'Rename');
    let finished = false;
    // `next` took the focus, if anything: the redraw leaves it there so a click elsewhere works.
    const finish = (commit, next) => {
      if (finished) return;
      finished = true;
      activeRename = null;
      state.editingId = null;
      renamingId = null;
      clearSelection();
      if (input.isConnected) input.replaceWith(nameSpan);
      if (commit) editor.renameNode(id, input.value);
      P.redraw(next ? {} : { focusId: id });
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
    activeRename = finish;
    state.editingId = id;
    input.focus();
    input.select();
  }

  function selectedRef() {
    if (state.selectedId == null) return null;
    return listedRef(state.selectedId) || TM.find(state.doc.root, state.selectedId);
  }

  // TM.find's result read from the list: a selection move walks no plan. Null if unlisted or stale.
  function listedRef(id) {
    const at = positionOf(id);
    if (at < 0) return null;
    const ancestors = [];
    let step = at;
    for (; list.parent[step] >= 0; step = list.parent[step]) {
      const parent = list.nodes[list.parent[step]];
      if (parent.type !== FOLDER || parent.children[list.index[step]] !== list.nodes[step]) return null;
      ancestors.push(parent);
    }
    if (list.nodes[step] !== state.doc.root) return null;
    ancestors.reverse();
    return {
      node: list.nodes[at],
      parent: ancestors.length ? ancestors[ancestors.length - 1] : null,
      index: list.index[at],
      depth: list.depth[at],
      ancestors,
    };
  }

  function updateNoteMark(id, hasNote) {
    const row = rowEl(id);
    if (!row) return;
    const mark = row.querySelector('.row-note');
    if (hasNote && !mark) row.appendChild(NOTE_PROTO.cloneNode(false));
    else if (!hasNote && mark) mark.remove();
    const at = positionOf(id);
    if (at >= 0) shown.set(row, describeRow(at));
  }

  // --- drag and drop ---

  function onPointerDown(event) {
    // Touch scrolls the tree; mouse and pen drag.
    if ((drag && drag.active) || event.button !== 0 || event.pointerType === 'touch') return;
    if (event.target.closest('.row-rename, .twisty')) return;
    drag = null;
    const row = rowOf(event.target);
    const id = row && row.getAttribute('data-id');
    // The root cannot move.
    if (!id || id === state.doc.root.id) return;
    drag = { id, pointerId: event.pointerId, x0: event.clientX, y0: event.clientY, x: event.clientX, y: event.clientY,
      active: false, target: null, hoverId: null, hoverTimer: 0, frame: 0 };
  }

  function onPointerMove(event) {
    if (!drag || event.pointerId !== drag.pointerId) return;
    // A release outside the tree before the drag began was missed.
    if (!(event.buttons & 1)) {
      endDrag();
      return;
    }
    drag.x = event.clientX;
    drag.y = event.clientY;
    if (!drag.active) {
      if (Math.hypot(drag.x - drag.x0, drag.y - drag.y0) < DRAG_START) return;
      drag.active = true;
      el.tree.setPointerCapture(event.pointerId);
      el.tree.classList.add('is-dragging');
    }
    aimDrop();
    scrollWhileNearEdge();
  }

  function onPointerUp(event) {
    if (!drag || event.pointerId !== drag.pointerId) return;
    const { active, id, target } = drag;
    endDrag();
    if (!active) return;
    // The click this release makes belongs to the drop.
    swallowClick = true;
    setTimeout(() => {
      swallowClick = false;
    }, 0);
    if (target) editor.dropNode(id, target.id, target.where);
  }

  function onClickCapture(event) {
    if (!swallowClick) return;
    swallowClick = false;
    event.stopPropagation();
    event.preventDefault();
  }

  function endDrag() {
    if (!drag) return;
    const { target, pointerId } = drag;
    clearTimeout(drag.hoverTimer);
    cancelAnimationFrame(drag.frame);
    drag = null;
    if (el.tree.hasPointerCapture(pointerId)) el.tree.releasePointerCapture(pointerId);
    el.tree.classList.remove('is-dragging');
    const row = target && rowEl(target.id);
    if (row) row.classList.remove('is-drop-' + target.where);
  }

  // Before, after or (on a folder's middle half) into the row under the pointer.
  function aimDrop() {
    const tree = el.tree;
    const box = tree.getBoundingClientRect();
    const y = drag.y - box.top - tree.clientTop + tree.scrollTop - padTop;
    const at = Math.floor(y / rowHeight);
    let target = null;
    if (at >= 0 && at < list.count && drag.x >= box.left && drag.x < box.right) {
      const node = list.nodes[at];
      const part = (y - at * rowHeight) / rowHeight;
      let where = part < 0.5 ? 'before' : 'after';
      if (node.type === FOLDER) where = part < 0.25 ? 'before' : part >= 0.75 ? 'after' : 'into';
      if (node.id !== drag.id) target = { id: node.id, where };
    }
    const old = drag.target;
    if (old && (!target || old.id !== target.id || old.where !== target.where)) {
      const row = rowEl(old.id);
      if (row) row.classList.remove('is-drop-' + old.where);
    }
    drag.target = target;
    if (target) {
      const row = rowEl(target.id);
      if (row) row.classList.add('is-drop-' + target.where);
    }
    aimHover(target && target.where === 'into' ? list.nodes[at] : null);
  }

  function aimHover(node) {
    const id = node ? node.id : null;
    if (drag.hoverId === id) return;
    clearTimeout(drag.hoverTimer);
    drag.hoverId = id;
    if (!node || !hasChildren(node) || !isCollapsed(id)) return;
    drag.hoverTimer = setTimeout(() => {
      if (!drag || drag.hoverId !== id) return;
      toggleFolder(id, false);
      aimDrop();
    }, HOVER_OPEN);
  }

  function edgeSpeed() {
    const box = el.tree.getBoundingClientRect();
    const top = Math.max(box.top, 0);
    const bottom = Math.min(box.bottom, window.innerHeight);
    const speed = (depth) => Math.ceil(EDGE_SPEED * Math.min(1, depth / EDGE));
    if (drag.y < top + EDGE) return -speed(top + EDGE - drag.y);
    if (drag.y > bottom - EDGE) return speed(drag.y - (bottom - EDGE));
    return 0;
  }

  function scrollWhileNearEdge() {
    if (drag.frame || !edgeSpeed()) return;
    const step = () => {
      if (!drag) return;
      drag.frame = 0;
      const speed = edgeSpeed();
      if (!speed) return;
      el.tree.scrollTop += speed;
      drawRows(false);
      aimDrop();
      drag.frame = requestAnimationFrame(step);
    };
    drag.frame = requestAnimationFrame(step);
  }

  function registerTreeHandlers() {
    const tree = el.tree;
    const style = getComputedStyle(tree);
    rowHeight = parseFloat(style.getPropertyValue('--row-height')) || rowHeight;
    padTop = parseFloat(style.paddingTop) || 0;
    // The one tab stop (see onTreeFocus).
    tree.tabIndex = 0;
    tree.addEventListener('click', onTreeClick);
    tree.addEventListener('dblclick', onTreeDoubleClick);
    tree.addEventListener('keydown', onTreeKey);
    tree.addEventListener('focus', onTreeFocus);
    tree.addEventListener('focusout', onTreeFocusOut);
    tree.addEventListener('scroll', () => drawRows(false), { passive: true });
    tree.addEventListener('pointerdown', onPointerDown);
    tree.addEventListener('pointermove', onPointerMove);
    tree.addEventListener('pointerup', onPointerUp);
    tree.addEventListener('pointercancel', endDrag);
    tree.addEventListener('lostpointercapture', endDrag);
    window.addEventListener('click', onClickCapture, true);
    if (window.ResizeObserver) new ResizeObserver(() => drawRows(false)).observe(tree);
    el.search.addEventListener('input', onSearchInput);
    el.search.addEventListener('keydown', onSearchKey);
  }

  P.tree = {
    renderTree, renderStatus, rowEl, selectNode, startRename, selectedRef, visibleIds, hasChildren,
    updateNoteMark, registerTreeHandlers, focusNode, nameProblems, noteEdit,
  };
})(window.Planner);
