// Nestwork page/tree/input.js: the tree's keys, clicks and drags, the filter box, and opening and
// closing folders. Plan changes go to the commands; the collapse map and the filter are the view's own.
Planner.part('tree-input', ['plan', 'elements', 'state', 'storage', 'selection', 'tree-rows', 'row-menu', 'view', 'commands'],
  function (plan, el, state, storage, selection, rows, menu, view, commands) {
    'use strict';

    const { FOLDER } = plan;
    const { list } = rows;

    // px a press moves before it becomes a drag.
    const DRAG_START = 5;
    // ms a collapsed folder is dragged over before it opens.
    const HOVER_OPEN = 700;
    // Drag autoscroll: edge zone (px) and top speed (px a frame).
    const EDGE = 32;
    const EDGE_SPEED = 20;

    let drag = null;
    let swallowClick = false;

    // --- opening and closing folders ---

    function toggleFolder(id, force) {
      const collapse = force === undefined ? !rows.isCollapsed(id) : Boolean(force);
      if (collapse) state.collapsed[id] = true;
      else delete state.collapsed[id];
      storage.save();
      view.showTree();
    }

    // "*" opens the folder and all inside; Ctrl+Shift+ArrowLeft closes all inside.
    function setFoldersBelow(node, collapse) {
      if (!rows.hasChildren(node)) return;
      plan.walk(node, (n) => {
        if (n.type !== FOLDER) return;
        if (!collapse) delete state.collapsed[n.id];
        else if (n !== node && n.children.length) state.collapsed[n.id] = true;
      });
      storage.save();
      view.showTree();
      view.focusNode(state.selectedId);
    }

    // --- selection ---

    function selectAt(at) {
      if (at >= 0 && at < list.count) view.select(list.nodes[at].id, true);
    }

    // Where a move key takes the lead from its row (-1: not listed, which goes to the first).
    const MOVE_KEYS = {
      ArrowDown: (at) => (at < 0 ? 0 : at + 1),
      ArrowUp: (at) => (at < 0 ? 0 : at - 1),
      PageDown: (at) => (at < 0 ? 0 : at + rows.pageRows()),
      PageUp: (at) => (at < 0 ? 0 : at - rows.pageRows()),
      Home: () => 0,
      End: () => list.count - 1,
    };

    // With `extend` (Shift), the selection reaches from where it started to the row the move lands on.
    function moveByKey(key, extend) {
      if (!list.count) return;
      const at = Math.min(list.count - 1, Math.max(0, MOVE_KEYS[key](list.positionOf(state.selectedId))));
      if (!extend) return selectAt(at);
      selection.extendSelection(state, list, list.nodes[at].id);
      return view.showSelection(true);
    }

    function selectAllRows() {
      selection.selectAllVisible(state, list);
      view.showSelection(true);
    }

    // --- mouse ---

    function clickedId(event) {
      const row = event.target.closest('.row-rename') ? null : rows.rowOf(event.target);
      return row && row.getAttribute('data-id');
    }

    function onTreeClick(event) {
      const id = clickedId(event);
      if (!id) return;
      const twisty = event.target.closest('[data-act="toggle"]');
      if (twisty && !twisty.classList.contains('is-hidden')) {
        toggleFolder(id);
      } else if (event.ctrlKey || event.metaKey) {
        selection.toggleSelected(state, list, id);
        return view.showSelection(true);
      } else if (event.shiftKey) {
        selection.extendSelection(state, list, id);
        return view.showSelection(true);
      }
      return view.select(id, true);
    }

    // Right click, Shift+F10 or the Menu key: the commands for the selection, which takes the row if
    // it was not in it.
    function onTreeContextMenu(event) {
      const id = state.editingId == null ? clickedId(event) || (event.target === el.tree ? state.selectedId : null) : null;
      if (!id) return;
      event.preventDefault();
      if (!selection.isSelected(state, id)) view.select(id, true);
      const ref = view.selectedRef();
      if (!ref) return;
      const about = view.describeSelection();
      const rootIsFile = state.doc.root.type !== FOLDER;
      const row = rows.rowEl(state.selectedId);
      let at = { x: event.clientX, y: event.clientY };
      // From the keyboard: under the lead's name.
      if (event.button !== 2 && row) {
        const box = (row.querySelector('.row-name') || row).getBoundingClientRect();
        at = { x: box.left, y: box.bottom };
      }
      menu.openMenu(selection.menuItems(about, ref.node, rootIsFile), at, row || el.tree);
    }

    // Ctrl+X, Ctrl+C and Ctrl+V on the tree: the entries, through the system clipboard.
    function isTreeClipboardEvent(event) {
      const target = event.target;
      return target instanceof Element && el.tree.contains(target) && !target.closest('.row-rename') &&
        state.editingId == null;
    }

    function onCopy(event) {
      if (isTreeClipboardEvent(event) && commands.copySelected(event.clipboardData)) event.preventDefault();
    }

    function onCut(event) {
      if (!isTreeClipboardEvent(event)) return;
      event.preventDefault();
      commands.cutSelected(event.clipboardData);
    }

    function onPaste(event) {
      if (!isTreeClipboardEvent(event)) return;
      event.preventDefault();
      commands.pasteText(event.clipboardData ? event.clipboardData.getData('text/plain') : null);
    }

    function onTreeDoubleClick(event) {
      const id = clickedId(event);
      if (!id) return;
      const ref = plan.find(state.doc.root, id);
      if (!ref) return;
      if (rows.hasChildren(ref.node)) {
        toggleFolder(id);
        view.focusNode(state.selectedId);
      } else {
        view.startRename(id);
      }
    }

    // --- keys ---

    function onModifiedTreeKey(event, ref) {
      if (event.shiftKey && !event.altKey && Object.prototype.hasOwnProperty.call(MOVE_KEYS, event.key)) {
        moveByKey(event.key, true);
        return true;
      }
      if ((event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey && event.key.toLowerCase() === 'a') {
        selectAllRows();
        return true;
      }
      if (event.altKey && (event.key === 'ArrowUp' || event.key === 'ArrowDown')) {
        commands.moveSelected(event.key === 'ArrowUp' ? -1 : 1);
        return true;
      }
      if (event.key === 'ArrowLeft' && event.ctrlKey && event.shiftKey) {
        if (ref) setFoldersBelow(ref.node, true);
        return true;
      }
      return false;
    }

    function openOrEnter(ref) {
      if (!ref || !rows.hasChildren(ref.node)) return;
      if (rows.isCollapsed(ref.node.id)) {
        toggleFolder(ref.node.id, false);
        view.focusNode(state.selectedId);
      } else {
        view.select(ref.node.children[0].id, true);
      }
    }

    function closeOrLeave(ref) {
      if (ref && rows.hasChildren(ref.node) && !rows.isCollapsed(ref.node.id)) {
        toggleFolder(ref.node.id, true);
        view.focusNode(state.selectedId);
      } else if (ref && ref.parent) {
        view.select(ref.parent.id, true);
      }
    }

    // Key → what it does in the tree, given the selected entry.
    const TREE_KEYS = {
      ArrowDown: () => moveByKey('ArrowDown'),
      ArrowUp: () => moveByKey('ArrowUp'),
      PageDown: () => moveByKey('PageDown'),
      PageUp: () => moveByKey('PageUp'),
      Home: () => moveByKey('Home'),
      End: () => moveByKey('End'),
      ArrowRight: openOrEnter,
      ArrowLeft: closeOrLeave,
      '*': (ref) => ref && setFoldersBelow(ref.node, false),
      // Several selected: back to the lead alone first.
      Escape: () => (selection.isSeveral(state) ? view.select(state.selectedId, true) : el.search.focus()),
      Enter: () => state.selectedId != null && view.startRename(state.selectedId),
      F2: () => state.selectedId != null && view.startRename(state.selectedId),
      Tab: (ref, event) => (event.shiftKey ? commands.outdentSelected() : commands.indentSelected()),
      Delete: () => commands.deleteSelected(),
      Backspace: () => commands.deleteSelected(),
    };

    function onTreeKey(event) {
      if (state.editingId != null || event.target.closest('.row-rename')) return;
      if (drag && event.key === 'Escape') {
        endDrag();
        event.preventDefault();
        return;
      }
      const ref = view.selectedRef();
      if (onModifiedTreeKey(event, ref)) {
        event.preventDefault();
        return;
      }
      const action = Object.prototype.hasOwnProperty.call(TREE_KEYS, event.key) ? TREE_KEYS[event.key] : null;
      if (!action) return;
      action(ref, event);
      event.preventDefault();
    }

    // Tabbing in lands on the selected row.
    function onTreeFocus() {
      if (rows.isHoldingFocus() || !el.tree.matches(':focus-visible')) return;
      view.focusNode(state.selectedId);
    }

    // Forget the held row when focus leaves the tree, not when the window loses it.
    function onTreeFocusOut() {
      queueMicrotask(() => {
        if (!el.tree.contains(document.activeElement)) rows.forgetHeldRow();
      });
    }

    // --- the filter ---

    function onSearchInput() {
      state.query = el.search.value;
      view.showTree();
    }

    function onSearchKey(event) {
      if (event.key === 'Escape') {
        el.search.value = '';
        state.query = '';
        view.showTree();
      } else if (event.key === 'ArrowDown' || event.key === 'Enter') {
        event.preventDefault();
        selectAt(list.firstMatch());
      }
    }

    // --- drag and drop ---

    function onPointerDown(event) {
      // Touch scrolls the tree; mouse and pen drag.
      if ((drag && drag.active) || event.button !== 0 || event.pointerType === 'touch') return;
      if (event.target.closest('.row-rename, .twisty')) return;
      drag = null;
      const row = rows.rowOf(event.target);
      const id = row && row.getAttribute('data-id');
      // The root cannot move.
      if (!id || id === state.doc.root.id) return;
      // A row of a selection of several drags them all.
      const several = selection.isSeveral(state) && state.selection.has(id);
      drag = { id, several, pointerId: event.pointerId, x0: event.clientX, y0: event.clientY, x: event.clientX, y: event.clientY,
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
        rows.markDragged(drag.several ? selection.selectedIds(state) : [drag.id]);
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
      if (target) commands.dropNode(id, target.id, target.where);
    }

    function onClickCapture(event) {
      if (!swallowClick) return;
      swallowClick = false;
      event.stopPropagation();
      event.preventDefault();
    }

    function endDrag() {
      if (!drag) return;
      const { pointerId } = drag;
      clearTimeout(drag.hoverTimer);
      cancelAnimationFrame(drag.frame);
      drag = null;
      if (el.tree.hasPointerCapture(pointerId)) el.tree.releasePointerCapture(pointerId);
      el.tree.classList.remove('is-dragging', 'is-drop-refused');
      rows.markDrop(null);
      rows.markDragged([]);
    }

    // Before, after or (on a folder's middle half) into the row under the pointer; below the last row,
    // the end of the root. A place inside the dragged entry, or beside the root, is refused: no line, the
    // cursor says so, and a release there gets the refusal's message.
    function aimDrop() {
      const hit = rows.entryAt(drag.x, drag.y);
      const aim = hit ? aimAtRow(hit.node, hit.part) : aimBelowRows();
      const refused = Boolean(aim && aim.refused);
      drag.target = aim ? aim.target : null;
      rows.markDrop(aim && !refused ? aim.mark : null);
      el.tree.classList.toggle('is-drop-refused', refused);
      aimHover(aim && !refused && aim.target.where === 'into' ? aim.into : null);
    }

    // { target: { id, where } for the model, mark: { id, where, depth } for the line, refused, and the
    // folder it would go into }.
    function aimAtRow(node, part) {
      if (node.id === drag.id) return null;
      const at = list.positionOf(node.id);
      const depth = list.depth[at];
      let where = part < 0.5 ? 'before' : 'after';
      if (node.type === FOLDER) where = part < 0.25 ? 'before' : part >= 0.75 ? 'after' : 'into';
      // Below an open folder's row is the top of its contents.
      if (where === 'after' && list.open[at] && at + 1 < list.count) {
        const first = list.nodes[at + 1];
        if (first.id === drag.id) return null;
        const mark = { id: first.id, where: 'before', depth: depth + 1 };
        return { target: { id: first.id, where: 'before' }, mark, refused: rows.isDragged(at + 1) };
      }
      const refused = rows.isDragged(at) || (at === 0 && where !== 'into');
      return { target: { id: node.id, where }, mark: { id: node.id, where, depth }, refused, into: node };
    }

    function aimBelowRows() {
      const root = list.count ? list.nodes[0] : null;
      if (!root || root.type !== FOLDER || !rows.isBelowRows(drag.x, drag.y)) return null;
      const last = list.nodes[list.count - 1];
      return { target: { id: root.id, where: 'into' }, mark: { id: last.id, where: 'after', depth: 1 }, refused: false, into: root };
    }

    function aimHover(node) {
      const id = node ? node.id : null;
      if (drag.hoverId === id) return;
      clearTimeout(drag.hoverTimer);
      drag.hoverId = id;
      if (!node || !rows.hasChildren(node) || !rows.isCollapsed(id)) return;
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
        rows.drawRows(false);
        aimDrop();
        drag.frame = requestAnimationFrame(step);
      };
      drag.frame = requestAnimationFrame(step);
    }

    function registerTreeHandlers() {
      const tree = el.tree;
      rows.measureRows();
      // The one tab stop (see onTreeFocus).
      tree.tabIndex = 0;
      tree.addEventListener('click', onTreeClick);
      tree.addEventListener('dblclick', onTreeDoubleClick);
      tree.addEventListener('contextmenu', onTreeContextMenu);
      document.addEventListener('copy', onCopy);
      document.addEventListener('cut', onCut);
      document.addEventListener('paste', onPaste);
      tree.addEventListener('keydown', onTreeKey);
      tree.addEventListener('focus', onTreeFocus);
      tree.addEventListener('focusout', onTreeFocusOut);
      tree.addEventListener('scroll', () => rows.drawRows(false), { passive: true });
      tree.addEventListener('pointerdown', onPointerDown);
      tree.addEventListener('pointermove', onPointerMove);
      tree.addEventListener('pointerup', onPointerUp);
      tree.addEventListener('pointercancel', endDrag);
      tree.addEventListener('lostpointercapture', endDrag);
      window.addEventListener('click', onClickCapture, true);
      if (window.ResizeObserver) new ResizeObserver(() => rows.drawRows(false)).observe(tree);
      el.search.addEventListener('input', onSearchInput);
      el.search.addEventListener('keydown', onSearchKey);
    }

    return { registerTreeHandlers };
  });
