// Nestwork tree-view.js: the tree pane: the rows of the plan, the selection, collapsing folders, the
// filter, the status line, the mouse and keyboard in the tree, and the inline rename box.
(function (P) {
  'use strict';

  if (!P) return;
  const { TM, el, state } = P;
  const { FOLDER, FILE } = TM;
  const { make, plural, iconFor } = P.services;
  const editor = P.editor;

  // The last tree drawing: rows in display order, their nodes' places in the plan (node, parent's
  // place, index, depth) in the same order, positions by id, and the row marked selected.
  let drawnRows = [];
  let drawnPlaces = [];
  let rowIndex = new Map();
  let markedRow = null;
  // The open inline rename, so that it finishes exactly once.
  let activeRename = null;
  // Whether a pointer is pressed, and the work that waits for its release (see startRename).
  let pointerDown = false;
  let afterPointer = null;
  // Full redraws of the page so far, so that work held for a pointer's release can tell if one came.
  let fullRedraws = 0;

  // One prepared row per kind of node and collapse state; each drawing clones them instead of building
  // rows piece by piece. Only a folder with children shows its twisty, but every twisty tells whether
  // the node has a collapse entry: an emptied folder keeps its entry.
  function buildRowProto(type, twisty, collapsed) {
    const row = document.createElement('div');
    row.className = 'row';
    row.setAttribute('data-type', type);
    row.setAttribute('tabindex', '-1');
    row.setAttribute('role', 'treeitem');
    row.setAttribute('aria-selected', 'false');
    if (twisty) row.setAttribute('aria-expanded', collapsed ? 'false' : 'true');
    const button = document.createElement('button');
    button.type = 'button';
    button.className = twisty ? 'twisty' : 'twisty is-hidden';
    button.setAttribute('data-act', 'toggle');
    button.textContent = collapsed ? '▸' : '▾';
    button.setAttribute('aria-label', collapsed ? 'Expand' : 'Collapse');
    const icon = document.createElement('span');
    icon.className = 'row-icon';
    icon.appendChild(iconFor(type));
    const name = document.createElement('span');
    name.className = 'row-name';
    row.append(button, icon, name);
    return row;
  }

  // By kind, then [expanded, collapsed].
  const ROW_PROTOS = {
    file: [buildRowProto(FILE, false, false), buildRowProto(FILE, false, true)],
    empty: [buildRowProto(FOLDER, false, false), buildRowProto(FOLDER, false, true)],
    parent: [buildRowProto(FOLDER, true, false), buildRowProto(FOLDER, true, true)],
  };

  function buildNoteMark() {
    const mark = document.createElement('span');
    mark.className = 'row-note';
    mark.title = 'Has notes';
    return mark;
  }

  const NOTE_PROTO = buildNoteMark();

  // The names Windows cannot use (id → reason), checked once per full redraw: only then can the plan
  // have changed.
  let nameCheck = null;
  let nameCheckAt = -1;

  function nameProblems() {
    if (nameCheckAt !== fullRedraws) {
      nameCheck = TM.findWindowsNameProblems(state.doc.root);
      nameCheckAt = fullRedraws;
    }
    return nameCheck;
  }

  // The warning mark of a row whose name Windows cannot use, or null.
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

  // Where the lower-cased filter starts and ends in the name's own letters, or null.
  function findMatch(name, needle) {
    const lower = name.toLowerCase();
    if (lower.length === name.length) {
      const at = lower.indexOf(needle);
      return at < 0 ? null : [at, at + needle.length];
    }
    // Lower-casing changed the length (e.g. "İ"): map positions back character by character.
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
    // A match that ends inside one character's folding covers that whole character.
    if (end > 0 && starts[end - 1] === to) to = starts[end - 1] + String.fromCodePoint(name.codePointAt(to)).length;
    return [starts[at], to];
  }

  function fillName(span, name, needle) {
    const match = needle ? findMatch(name, needle) : null;
    if (!match) {
      span.textContent = name;
      return false;
    }
    const mark = document.createElement('mark');
    mark.textContent = name.slice(match[0], match[1]);
    span.append(name.slice(0, match[0]), mark, name.slice(match[1]));
    return true;
  }

  function buildRow(node, depth, needle, matches) {
    let kind = 'parent';
    if (node.type === FILE) kind = 'file';
    else if (!node.children.length) kind = 'empty';
    const row = ROW_PROTOS[kind][isCollapsed(node.id) ? 1 : 0].cloneNode(true);
    row.setAttribute('data-id', node.id);
    // The indentation (6px + 14px per level) comes from planner.css by aria-level: rows then share
    // their computed style instead of each carrying an inline one.
    row.setAttribute('aria-level', String(depth + 1));
    if (node.id === state.selectedId) row.setAttribute('aria-selected', 'true');
    if (matches && matches.has(node.id)) {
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

  // Ids of the nodes to draw under a filter: the matches and every folder that leads to one.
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

  function renderTree() {
    const tree = el.tree;
    const scrollTop = tree.scrollTop;
    const needle = state.query.trim().toLowerCase();
    let matches = null;
    let keep = null;
    if (needle) {
      matches = new Set();
      keep = new Set();
      collectFiltered(state.doc.root, needle, matches, keep);
    }
    const frag = document.createDocumentFragment();
    const rows = [];
    const places = [];
    const index = new Map();
    let selected = null;
    const drawNode = (node, parent, at, depth) => {
      if (keep && !keep.has(node.id)) return;
      const row = buildRow(node, depth, needle, matches);
      const place = { node, parent, index: at, depth };
      if (node.id === state.selectedId) selected = row;
      index.set(node.id, rows.length);
      rows.push(row);
      places.push(place);
      frag.appendChild(row);
      if (node.type === FOLDER && (keep || !isCollapsed(node.id))) {
        const kids = node.children;
        for (let i = 0; i < kids.length; i++) drawNode(kids[i], place, i, depth + 1);
      }
    };
    drawNode(state.doc.root, null, -1, 0);
    tree.replaceChildren(frag);
    tree.scrollTop = scrollTop;
    drawnRows = rows;
    drawnPlaces = places;
    rowIndex = index;
    markedRow = selected;
    if (rows.length) {
      el.treeEmpty.hidden = true;
    } else {
      el.treeEmpty.textContent = 'No matches for “' + state.query.trim() + '”.';
      el.treeEmpty.hidden = false;
    }
  }

  function renderStatus() {
    const stats = TM.countStats(state.doc.root);
    const warned = nameProblems().size;
    el.stats.textContent = plural(stats.folders, 'folder') + ' · ' + plural(stats.files, 'file') +
      ' · depth ' + stats.depth + (warned ? ' · ' + plural(warned, 'name') + ' Windows cannot use' : '');
  }


  function rowEl(id) {
    const at = rowIndex.get(id);
    return at === undefined ? null : drawnRows[at];
  }

  function visibleRows() {
    return drawnRows.slice();
  }

  function visibleIds() {
    return drawnRows.map((row) => row.getAttribute('data-id'));
  }

  function focusRow(row) {
    row.focus({ preventScroll: true });
    row.scrollIntoView({ block: 'nearest' });
  }

  function selectNode(id, options) {
    const focus = Boolean(options && options.focus);
    const marked = markedRow && markedRow.isConnected ? markedRow : null;
    state.selectedId = id;
    const row = rowEl(id);
    if (marked && marked === row) {
      if (focus) focusRow(row);
      return;
    }
    // Focus first, while the page is still laid out: the scroll at the end then brings the page up to
    // date once, for the two marks and the inspector together.
    if (row && focus) row.focus({ preventScroll: true });
    if (marked) marked.setAttribute('aria-selected', 'false');
    markedRow = row;
    if (row) row.setAttribute('aria-selected', 'true');
    P.redraw({ only: 'inspector' });
    if (row && focus) row.scrollIntoView({ block: 'nearest' });
  }

  function moveSelection(offset) {
    if (!drawnRows.length) return;
    const at = rowIndex.get(state.selectedId);
    let target = 0;
    if (at !== undefined) target = Math.min(drawnRows.length - 1, Math.max(0, at + offset));
    selectNode(drawnRows[target].getAttribute('data-id'), { focus: true });
  }

  function toggleFolder(id, force) {
    const collapse = force === undefined ? !isCollapsed(id) : Boolean(force);
    if (collapse) state.collapsed[id] = true;
    else delete state.collapsed[id];
    P.storage.save();
    renderTree();
  }

  function refocusSelected() {
    const row = rowEl(state.selectedId);
    if (row) focusRow(row);
  }

  function rowOf(target) {
    const row = target instanceof Element ? target.closest('.row') : null;
    return row && row.parentNode === el.tree ? row : null;
  }

  // Until the frame after a redraw, the browser may not have laid out the contents of a row that the
  // containment in planner.css skips, and reports the row itself as clicked. Asking for the twisty's
  // box lays it out, so the click's position tells whether it was on the twisty.
  function twistyAt(row, x, y) {
    const twisty = row.querySelector('.twisty');
    if (!twisty) return null;
    const box = twisty.getBoundingClientRect();
    return x >= box.left && x < box.right && y >= box.top && y < box.bottom ? twisty : null;
  }

  function onTreeClick(event) {
    if (event.target.closest('.row-rename')) return;
    const row = rowOf(event.target);
    if (!row) return;
    const id = row.getAttribute('data-id');
    let twisty = event.target.closest('[data-act="toggle"]');
    if (!twisty && event.target === row) twisty = twistyAt(row, event.clientX, event.clientY);
    if (twisty && !twisty.classList.contains('is-hidden')) toggleFolder(id);
    selectNode(id, { focus: true });
  }

  function onTreeDoubleClick(event) {
    if (event.target.closest('.row-rename')) return;
    const row = rowOf(event.target);
    if (!row) return;
    const id = row.getAttribute('data-id');
    const ref = TM.find(state.doc.root, id);
    if (!ref) return;
    if (hasChildren(ref.node)) {
      toggleFolder(id);
      refocusSelected();
    } else {
      startRename(id);
    }
  }

  function onTreeKey(event) {
    if (state.editingId != null || event.target.closest('.row-rename')) return;
    const ref = selectedRef();
    switch (event.key) {
      case 'ArrowDown':
        moveSelection(1);
        break;
      case 'ArrowUp':
        moveSelection(-1);
        break;
      case 'ArrowRight':
        if (ref && hasChildren(ref.node)) {
          if (isCollapsed(ref.node.id)) {
            toggleFolder(ref.node.id, false);
            refocusSelected();
          } else {
            selectNode(ref.node.children[0].id, { focus: true });
          }
        }
        break;
      case 'ArrowLeft':
        if (ref && hasChildren(ref.node) && !isCollapsed(ref.node.id)) {
          toggleFolder(ref.node.id, true);
          refocusSelected();
        } else if (ref && ref.parent) {
          selectNode(ref.parent.id, { focus: true });
        }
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

  function onSearchInput() {
    state.query = el.search.value;
    renderTree();
  }

  function onSearchKey(event) {
    if (event.key === 'Escape') {
      el.search.value = '';
      state.query = '';
      renderTree();
    } else if (event.key === 'ArrowDown' || event.key === 'Enter') {
      event.preventDefault();
      if (drawnRows.length) selectNode(drawnRows[0].getAttribute('data-id'), { focus: true });
    }
  }

  function startRename(id) {
    // Only one rename box at a time: an open one commits first (that redraws the rows).
    if (activeRename) activeRename(true);
    const row = rowEl(id);
    const ref = TM.find(state.doc.root, id);
    const nameSpan = row && row.querySelector('.row-name');
    if (!row || !ref || !nameSpan) return;
    const input = document.createElement('input');
    input.type = 'text';
    input.className = 'row-rename';
    input.value = ref.node.name;
    input.spellcheck = false;
    input.setAttribute('aria-label', 'Rename');
    let finished = false;
    // With `redraw` false the box closes without a redraw, for a caller that redraws itself.
    const finish = (commit, redraw = true) => {
      if (finished) return;
      finished = true;
      activeRename = null;
      state.editingId = null;
      if (commit) editor.renameNode(id, input.value);
      const current = TM.find(state.doc.root, id);
      if (!redraw) return;
      if (pointerDown && input.isConnected) {
        // A press elsewhere took the focus. Redrawing now would replace the pressed element and lose
        // its click, so show the name in place and redraw once that click has run.
        const span = make('span', 'row-name');
        fillName(span, current ? current.node.name : input.value, state.query.trim().toLowerCase());
        input.replaceWith(span);
        const rendered = fullRedraws;
        afterPointer = () => {
          if (fullRedraws !== rendered) return;
          // The click itself may have opened a rename (the inspector's "Rename", a double-click): the
          // redraw would drop that box, so it opens again on the redrawn row.
          const renaming = state.editingId;
          if (renaming != null && activeRename) {
            activeRename(false, false);
            P.redraw({ focusId: renaming, renameId: renaming });
            return;
          }
          const focused = document.activeElement ? rowOf(document.activeElement) : null;
          P.redraw({ focusId: focused ? focused.getAttribute('data-id') : id });
        };
        return;
      }
      P.redraw({ focusId: id });
    };
    input.addEventListener('keydown', (event) => {
      event.stopPropagation();
      if (event.key === 'Enter') {
        event.preventDefault();
        finish(true);
      } else if (event.key === 'Escape') {
        event.preventDefault();
        finish(false);
      }
    });
    input.addEventListener('blur', () => finish(true));
    nameSpan.replaceWith(input);
    activeRename = finish;
    state.editingId = id;
    input.focus();
    input.select();
  }

  // The node reference of the selected node, read from the last drawing when it has a row there.
  function selectedRef() {
    if (state.selectedId == null) return null;
    return drawnRef(state.selectedId) || TM.find(state.doc.root, state.selectedId);
  }

  // The node reference that `find` would give for a drawn node, read from the place the last tree
  // drawing recorded: a selection move then costs no walk of the whole plan. Null when the node has no
  // drawn row or the plan has changed shape since that drawing.
  function drawnRef(id) {
    const at = rowIndex.get(id);
    if (at === undefined) return null;
    const place = drawnPlaces[at];
    if (place.node.id !== id) return null;
    const ancestors = [];
    let step = place;
    for (; step.parent; step = step.parent) {
      const parent = step.parent.node;
      if (parent.type !== FOLDER || parent.children[step.index] !== step.node) return null;
      ancestors.push(parent);
    }
    if (step.node !== state.doc.root) return null;
    ancestors.reverse();
    return {
      node: place.node,
      parent: place.parent ? place.parent.node : null,
      index: place.index,
      depth: place.depth,
      ancestors,
    };
  }

  function updateNoteMark(id, hasNote) {
    const row = rowEl(id);
    if (!row) return;
    const mark = row.querySelector('.row-note');
    if (hasNote && !mark) row.appendChild(NOTE_PROTO.cloneNode(false));
    else if (!hasNote && mark) mark.remove();
  }

  function countFullRedraw() {
    fullRedraws++;
  }

  function endPointer() {
    pointerDown = false;
    const job = afterPointer;
    afterPointer = null;
    // The click of this release is dispatched before any timer runs.
    if (job) setTimeout(job, 0);
  }

  function registerTreeHandlers() {
    el.tree.addEventListener('click', onTreeClick);
    el.tree.addEventListener('dblclick', onTreeDoubleClick);
    el.tree.addEventListener('keydown', onTreeKey);
    el.search.addEventListener('input', onSearchInput);
    el.search.addEventListener('keydown', onSearchKey);
    document.addEventListener('pointerdown', () => {
      pointerDown = true;
    }, true);
    window.addEventListener('pointerup', endPointer, true);
    window.addEventListener('pointercancel', endPointer, true);
  }

  P.tree = {
    renderTree, renderStatus, rowEl, selectNode, moveSelection, toggleFolder, startRename, selectedRef,
    visibleRows, visibleIds, hasChildren, updateNoteMark, registerTreeHandlers, countFullRedraw, nameProblems,
  };
})(window.Planner);
