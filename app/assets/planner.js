// Nestwork planner.js: the editor. Takes TreeModel and Templates, wires up the page shell, defines no globals.
(function () {
  'use strict';

  const TM = window.TreeModel;
  // Without the model there is nothing to edit; the static shell stays as it is.
  if (!TM) return;

  const { FOLDER, FILE } = TM;
  const TEMPLATES = Array.isArray(window.Templates) ? window.Templates : [];

  const STORAGE_KEY = 'nestwork.planner.doc.v1';
  const COLLAPSED_KEY = 'nestwork.planner.collapsed.v1';
  const TEMPLATES_KEY = 'nestwork.planner.templates.v1';
  const MAX_UNDO = 60;
  const SAVE_DELAY = 300;
  const TOAST_DELAY = 1800;
  const REVOKE_DELAY = 1000;
  // Depth 0 is the root; the model keeps every plan within depths 0 to 80.
  const MAX_DEPTH = 80;
  const TEMPLATE_NAME_MAX = 60;

  const SVG_NS = 'http://www.w3.org/2000/svg';
  const ICON_PATHS = {
    folder: [['M1.5 4.2A1.7 1.7 0 0 1 3.2 2.5h3l1.6 1.7h5A1.7 1.7 0 0 1 14.5 5.9v6.4a1.7 1.7 0 0 1-1.7 1.7H3.2a1.7 1.7 0 0 1-1.7-1.7z', '']],
    file: [
      ['M4.7 1.5h4.6l3.7 3.7v7.6a1.7 1.7 0 0 1-1.7 1.7H4.7A1.7 1.7 0 0 1 3 12.8V3.2a1.7 1.7 0 0 1 1.7-1.7z', ''],
      ['M9.3 1.5v2.6a1.1 1.1 0 0 0 1.1 1.1H13z', '.45'],
    ],
  };

  const MSG = {
    saved: 'Saved',
    saving: 'Saving…',
    blocked: 'Not saved — storage blocked',
    templateNotKept: 'Storage is full — template not kept',
    rootDelete: 'The root node cannot be deleted',
    indentNeedsFolder: 'Indent needs a folder directly above it',
    depthLimit: 'Nesting is limited to 81 levels',
    noOutdent: 'Nothing to outdent into',
    typeBlocked: 'Move or delete nested items first',
    pathCopied: 'Path copied',
    copyFailed: 'Copy failed',
    copied: 'Copied to clipboard',
    copyFailedSelected: 'Copy failed — text selected',
    fileLoaded: 'File loaded — press Replace nestwork',
    unreadable: 'Could not read that — try an indented list or JSON',
    imported: 'Nestwork imported',
    resetQuestion: 'Replace the current nestwork with the sample project?',
    sampleLoaded: 'Sample nestwork loaded',
    templateUnreadable: 'That template could not be read',
    templateNeedsName: 'A template needs a name',
    templateSaved: 'Template saved',
    templateReplaced: 'Template replaced',
    templateRemoved: 'Template removed',
    emptyInspector: 'Select a folder or file to add notes, reorder it, or copy its path.',
    notesPlaceholder: 'Why does this exist? Constraints, owner, next step…',
  };

  const EXPORT_FORMATS = {
    ascii: { render: TM.toAscii, ext: 'txt', mime: 'text/plain' },
    markdown: { render: TM.toMarkdown, ext: 'md', mime: 'text/plain' },
    indented: { render: (root) => TM.toIndented(root), ext: 'txt', mime: 'text/plain' },
    paths: { render: TM.toPaths, ext: 'txt', mime: 'text/plain' },
    json: { render: TM.toPlainJson, ext: 'json', mime: 'application/json' },
  };

  // ---------- element cache and state ----------

  const el = {};
  const EL_IDS = {
    tree: 'tree', treeEmpty: 'tree-empty', search: 'search', stats: 'stats', saveState: 'save-state',
    inspector: 'inspector', undo: 'btn-undo', redo: 'btn-redo', exportDialog: 'export-dialog',
    exportFormat: 'export-format', exportOutput: 'export-output', importDialog: 'import-dialog',
    importInput: 'import-input', importFile: 'import-file', templateDialog: 'template-dialog',
    templateList: 'template-list', toast: 'toast',
  };
  for (const key of Object.keys(EL_IDS)) el[key] = document.getElementById(EL_IDS[key]);

  const state = {
    doc: loadDoc(),
    collapsed: loadCollapsed(),
    savedTemplates: loadSavedTemplates(),
    selectedId: null,
    query: '',
    editingId: null,
    undoStack: [],
    redoStack: [],
  };
  let saveTimer = null;
  let toastTimer = null;

  // The last tree drawing: rows in display order, their nodes' places in the plan (node, parent's
  // place, index, depth) in the same order, positions by id, and the row marked selected.
  let drawnRows = [];
  let drawnPlaces = [];
  let rowIndex = new Map();
  let markedRow = null;
  // The open inline rename, so that it finishes exactly once.
  let activeRename = null;
  // Dialogs opened by the open attribute because native modal dialogs are missing.
  const fallbackOpen = new Set();
  // Whether a pointer is pressed, and the work that waits for its release (see startRename).
  let pointerDown = false;
  let afterPointer = null;
  let renderCount = 0;
  // Buttons of the template list and what a click on each does.
  let templateActions = new Map();

  // ---------- storage ----------

  function storage() {
    // Reading the property itself throws when storage is disabled.
    return window.localStorage;
  }

  function readStored(key) {
    try {
      return storage().getItem(key);
    } catch (err) {
      return null;
    }
  }

  function parseStored(key) {
    const raw = readStored(key);
    if (typeof raw !== 'string' || raw === '') return undefined;
    try {
      return JSON.parse(raw);
    } catch (err) {
      return undefined;
    }
  }

  function loadDoc() {
    const value = parseStored(STORAGE_KEY);
    if (value !== undefined) {
      const doc = TM.normalizeDoc(value, true);
      if (doc) return doc;
    }
    return TM.starterDoc();
  }

  function loadCollapsed() {
    const value = parseStored(COLLAPSED_KEY);
    // Without a prototype, ids such as "constructor" are not mistaken for entries.
    const map = Object.create(null);
    if (value && typeof value === 'object' && !Array.isArray(value)) {
      for (const id of Object.keys(value)) map[id] = true;
    }
    return map;
  }

  function loadSavedTemplates() {
    const value = parseStored(TEMPLATES_KEY);
    if (!Array.isArray(value)) return [];
    return value.filter((entry) => entry && typeof entry === 'object' && !Array.isArray(entry) &&
      typeof entry.name === 'string' && Boolean(entry.doc));
  }

  function setSaveState(text) {
    el.saveState.textContent = text;
  }

  function save() {
    setSaveState(MSG.saving);
    clearTimeout(saveTimer);
    saveTimer = setTimeout(flushSave, SAVE_DELAY);
  }

  function flushSave() {
    clearTimeout(saveTimer);
    saveTimer = null;
    try {
      const store = storage();
      store.setItem(STORAGE_KEY, JSON.stringify(state.doc));
      store.setItem(COLLAPSED_KEY, JSON.stringify(state.collapsed));
      setSaveState(MSG.saved);
    } catch (err) {
      setSaveState(MSG.blocked);
    }
  }

  function persistSavedTemplates() {
    try {
      storage().setItem(TEMPLATES_KEY, JSON.stringify(state.savedTemplates));
      return true;
    } catch (err) {
      showToast(MSG.templateNotKept);
      return false;
    }
  }

  // ---------- history ----------

  function snapshot() {
    return JSON.stringify(state.doc);
  }

  function pushSnapshot(snap) {
    state.undoStack.push(snap);
    if (state.undoStack.length > MAX_UNDO) state.undoStack.shift();
  }

  function pushUndo() {
    pushSnapshot(snapshot());
  }

  function clearRedo() {
    state.redoStack.length = 0;
  }

  function undo() {
    if (!state.undoStack.length) return;
    state.redoStack.push(snapshot());
    state.doc = JSON.parse(state.undoStack.pop());
    afterHistoryJump('Undo');
  }

  function redo() {
    if (!state.redoStack.length) return;
    pushSnapshot(snapshot());
    state.doc = JSON.parse(state.redoStack.pop());
    afterHistoryJump('Redo');
  }

  function afterHistoryJump(label) {
    if (!TM.find(state.doc.root, state.selectedId)) state.selectedId = state.doc.root.id;
    save();
    render();
    showToast(label);
  }

  function updateHistoryButtons() {
    el.undo.disabled = state.undoStack.length === 0;
    el.redo.disabled = state.redoStack.length === 0;
  }

  function replaceDoc(nextDoc, message) {
    pushUndo();
    clearRedo();
    state.doc = nextDoc;
    state.collapsed = Object.create(null);
    state.selectedId = nextDoc.root.id;
    state.query = '';
    el.search.value = '';
    save();
    render({ focusId: nextDoc.root.id });
    showToast(message);
  }

  function currentRef() {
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

  // ---------- full redraw ----------

  function render(options) {
    const opts = options || {};
    renderCount++;
    renderTree();
    renderInspector();
    renderStatus();
    updateHistoryButtons();
    if (opts.focusId != null) {
      const row = rowEl(opts.focusId);
      if (row) row.focus();
    }
    if (opts.renameId != null) startRename(opts.renameId);
  }

  // ---------- page services ----------

  function sanitizeName(value) {
    return String(value)
      .replace(/[/\\]/g, '-')
      .replace(/\s+/g, ' ')
      .trim()
      .slice(0, 80);
  }

  function showToast(message) {
    el.toast.textContent = message;
    el.toast.hidden = false;
    clearTimeout(toastTimer);
    toastTimer = setTimeout(() => {
      el.toast.hidden = true;
      toastTimer = null;
    }, TOAST_DELAY);
  }

  function openDialog(dialog) {
    if (!dialog) return;
    if (typeof dialog.showModal === 'function') {
      if (!dialog.open) dialog.showModal();
      return;
    }
    fallbackOpen.add(dialog);
    dialog.setAttribute('open', '');
  }

  function closeDialog(dialog) {
    if (!dialog || !dialog.hasAttribute('open')) return;
    fallbackOpen.delete(dialog);
    if (typeof dialog.close === 'function') dialog.close();
    else dialog.removeAttribute('open');
  }

  function anyDialogOpen() {
    return [el.exportDialog, el.importDialog, el.templateDialog].some((d) => d && d.hasAttribute('open'));
  }

  function onFallbackEscape(event) {
    if (event.key !== 'Escape') return;
    // A natively modal dialog is closed by the browser; the ones opened by attribute are ours to close.
    for (const dialog of [el.exportDialog, el.importDialog, el.templateDialog]) {
      if (dialog && dialog.hasAttribute('open') && fallbackOpen.has(dialog)) closeDialog(dialog);
    }
  }

  function onDialogSubmit(event) {
    // The close button submits a form of method "dialog"; without native dialogs that would navigate.
    const dialog = event.currentTarget.closest('dialog');
    if (dialog && fallbackOpen.has(dialog) && typeof dialog.close !== 'function') {
      event.preventDefault();
      closeDialog(dialog);
    }
  }

  function copyText(text) {
    const clip = navigator.clipboard;
    if (clip && typeof clip.writeText === 'function') {
      try {
        return Promise.resolve(clip.writeText(text));
      } catch (err) {
        return Promise.reject(err);
      }
    }
    return new Promise((resolve, reject) => {
      const previous = document.activeElement;
      const area = document.createElement('textarea');
      area.value = text;
      area.readOnly = true;
      area.style.position = 'fixed';
      area.style.top = '0';
      area.style.left = '0';
      area.style.opacity = '0';
      // Everything outside a modal dialog is inert, and an inert text area copies nothing while the
      // copy still reports success: inside an open dialog the area goes into that dialog.
      const host = (previous && previous.closest && previous.closest('dialog[open]')) ||
        document.querySelector('dialog[open]') || document.body;
      host.appendChild(area);
      try {
        area.focus({ preventScroll: true });
        area.select();
        if (document.execCommand('copy')) resolve();
        else reject(new Error('copy failed'));
      } catch (err) {
        reject(err);
      } finally {
        area.remove();
        if (previous && previous !== document.body && previous.isConnected) previous.focus({ preventScroll: true });
      }
    });
  }

  // ---------- glyphs and rows ----------

  function buildIcon(type) {
    const svg = document.createElementNS(SVG_NS, 'svg');
    svg.setAttribute('width', '13');
    svg.setAttribute('height', '13');
    svg.setAttribute('viewBox', '0 0 16 16');
    svg.setAttribute('fill', 'currentColor');
    svg.setAttribute('aria-hidden', 'true');
    svg.setAttribute('focusable', 'false');
    for (const [d, opacity] of ICON_PATHS[type]) {
      const path = document.createElementNS(SVG_NS, 'path');
      path.setAttribute('d', d);
      if (opacity) path.setAttribute('opacity', opacity);
      svg.appendChild(path);
    }
    return svg;
  }

  const ICONS = { folder: buildIcon(FOLDER), file: buildIcon(FILE) };

  function iconFor(type) {
    return ICONS[type === FILE ? 'file' : 'folder'].cloneNode(true);
  }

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

  function plural(count, word) {
    return count + ' ' + word + (count === 1 ? '' : 's');
  }

  function renderStatus() {
    const stats = TM.countStats(state.doc.root);
    el.stats.textContent = plural(stats.folders, 'folder') + ' · ' + plural(stats.files, 'file') +
      ' · depth ' + stats.depth;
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
    renderInspector();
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
    save();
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
    const ref = currentRef();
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
        if (event.shiftKey) outdentSelected();
        else indentSelected();
        break;
      case 'Delete':
      case 'Backspace':
        deleteSelected();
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

  // ---------- editing commands ----------

  function displayName(node) {
    return node.type === FOLDER ? node.name + '/' : node.name;
  }

  // How many levels lie below a node: 0 for a file or an empty folder.
  function levelsBelow(node) {
    let most = 0;
    TM.walk(node, (n, depth) => {
      if (depth > most) most = depth;
    });
    return most;
  }

  function addNode(type) {
    const ref = currentRef();
    let parent;
    let at;
    let parentDepth;
    if (!ref) {
      parent = state.doc.root;
      at = parent.children.length;
      parentDepth = 0;
    } else if (ref.node.type === FOLDER) {
      parent = ref.node;
      at = parent.children.length;
      parentDepth = ref.depth;
    } else {
      parent = ref.parent;
      at = ref.index + 1;
      parentDepth = ref.depth - 1;
    }
    if (!parent || parent.type !== FOLDER) return;
    if (parentDepth + 1 > MAX_DEPTH) {
      showToast(MSG.depthLimit);
      return;
    }
    const node = TM.node(type === FILE ? 'new-file' : 'new-folder', type);
    pushUndo();
    clearRedo();
    parent.children.splice(at, 0, node);
    // A selected folder opens to show its new entry; adding beside a file leaves the folders as they are.
    if (ref && ref.node === parent) delete state.collapsed[parent.id];
    state.selectedId = node.id;
    save();
    render({ focusId: node.id, renameId: node.id });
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
      const name = sanitizeName(input.value);
      const current = TM.find(state.doc.root, id);
      if (commit && current && name && name !== current.node.name) {
        pushUndo();
        clearRedo();
        current.node.name = name;
        save();
      }
      if (!redraw) return;
      if (pointerDown && input.isConnected) {
        // A press elsewhere took the focus. Redrawing now would replace the pressed element and lose
        // its click, so show the name in place and redraw once that click has run.
        const span = make('span', 'row-name');
        fillName(span, current ? current.node.name : input.value, state.query.trim().toLowerCase());
        input.replaceWith(span);
        updateHistoryButtons();
        const rendered = renderCount;
        afterPointer = () => {
          if (renderCount !== rendered) return;
          // The click itself may have opened a rename (the inspector's "Rename", a double-click): the
          // redraw would drop that box, so it opens again on the redrawn row.
          const renaming = state.editingId;
          if (renaming != null && activeRename) {
            activeRename(false, false);
            render({ focusId: renaming, renameId: renaming });
            return;
          }
          const focused = document.activeElement ? rowOf(document.activeElement) : null;
          render({ focusId: focused ? focused.getAttribute('data-id') : id });
        };
        return;
      }
      render({ focusId: id });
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

  function deleteSelected() {
    const ref = currentRef();
    if (!ref) return;
    if (!ref.parent) {
      showToast(MSG.rootDelete);
      return;
    }
    const node = ref.node;
    let count = 0;
    TM.walk(node, () => {
      count++;
    });
    if (count > 1 && !window.confirm('Delete “' + node.name + '” and its ' + (count - 1) + ' nested item(s)?')) return;
    const siblings = ref.parent.children;
    const next = siblings[ref.index + 1] || siblings[ref.index - 1] || ref.parent;
    pushUndo();
    clearRedo();
    siblings.splice(ref.index, 1);
    state.selectedId = next.id;
    save();
    render({ focusId: next.id });
  }

  function moveSelected(direction) {
    const ref = currentRef();
    if (!ref || !ref.parent) return;
    const siblings = ref.parent.children;
    const target = ref.index + direction;
    if (target < 0 || target >= siblings.length) return;
    pushUndo();
    clearRedo();
    siblings.splice(ref.index, 1);
    siblings.splice(target, 0, ref.node);
    save();
    render({ focusId: ref.node.id });
  }

  function indentSelected() {
    const ref = currentRef();
    if (!ref) return;
    const above = ref.parent && ref.index > 0 ? ref.parent.children[ref.index - 1] : null;
    // The model refuses both cases alike; only the editor can tell the user which one it was.
    if (above && above.type === FOLDER && ref.depth + 1 + levelsBelow(ref.node) > MAX_DEPTH) {
      showToast(MSG.depthLimit);
      return;
    }
    const snap = snapshot();
    if (!TM.indent(ref)) {
      showToast(MSG.indentNeedsFolder);
      return;
    }
    pushSnapshot(snap);
    clearRedo();
    save();
    render({ focusId: ref.node.id });
  }

  function outdentSelected() {
    const ref = currentRef();
    if (!ref) return;
    const snap = snapshot();
    if (!TM.outdent(ref)) {
      showToast(MSG.noOutdent);
      return;
    }
    pushSnapshot(snap);
    clearRedo();
    save();
    render({ focusId: ref.node.id });
  }

  function toggleType() {
    const ref = currentRef();
    if (!ref) return;
    const node = ref.node;
    if (hasChildren(node)) {
      showToast(MSG.typeBlocked);
      return;
    }
    pushUndo();
    clearRedo();
    if (node.type === FOLDER) {
      node.type = FILE;
      node.children = [];
    } else {
      node.type = FOLDER;
    }
    save();
    render();
  }

  function copySelectedPath() {
    const ref = currentRef();
    if (!ref) return;
    const path = TM.pathOf(ref) + (ref.node.type === FOLDER ? '/' : '');
    copyText(path).then(() => showToast(MSG.pathCopied), () => showToast(MSG.copyFailed));
  }

  // ---------- inspector ----------

  function make(tag, className, text) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (text != null) node.textContent = text;
    return node;
  }

  function describeTag(ref) {
    const node = ref.node;
    if (!ref.parent) return 'root ' + node.type;
    if (node.type === FILE) return 'file';
    const count = node.children.length;
    return count ? 'folder · ' + plural(count, 'item') : 'folder';
  }

  function actionButton(act, label, { full = false, danger = false, disabled = false } = {}) {
    const button = make('button', 'btn btn-small' + (full ? ' full' : '') + (danger ? ' btn-danger' : ''), label);
    button.type = 'button';
    button.setAttribute('data-act', act);
    if (disabled) button.disabled = true;
    return button;
  }

  const ACTION_BUTTONS = [
    ['add-folder', '+ Folder inside', {}],
    ['add-file', '+ File inside', {}],
    ['up', 'Move up', {}],
    ['down', 'Move down', {}],
    ['indent', 'Indent', {}],
    ['outdent', 'Outdent', {}],
    ['rename', 'Rename', { full: true }],
    ['copy-path', 'Copy path', { full: true }],
    ['toggle-type', 'Convert to file', { full: true }],
    ['delete', 'Delete', { full: true, danger: true }],
  ];

  // The inspector's parts are built once and then filled in place: building its thirty elements anew
  // on every selection move would cost more than the move itself. What it shows is the same.
  let inspectorView = null;

  function buildInspectorView() {
    const view = {
      title: make('div', 'inspector-title'),
      icon: make('span', 'row-icon'),
      iconType: null,
      name: make('div', 'inspector-name'),
      tag: make('span', 'tag'),
      path: make('div', 'path-line'),
      field: null,
      actions: make('div'),
      buttons: {},
    };
    const titleText = make('div');
    titleText.append(view.name, view.tag);
    view.title.append(view.icon, titleText);
    const grid = make('div', 'action-grid');
    for (const [act, label, options] of ACTION_BUTTONS) {
      view.buttons[act] = actionButton(act, label, options);
      grid.appendChild(view.buttons[act]);
    }
    view.actions.append(make('div', 'section-label', 'Edit nestwork'), grid);
    return view;
  }

  function setText(node, text) {
    if (node.textContent !== text) node.textContent = text;
  }

  // A new notes field for every drawing, bound to that drawing's node: its undo history never carries
  // one node's note into another's.
  function buildNotesField(node) {
    const field = make('label', 'field');
    const notes = make('textarea', 'code');
    notes.placeholder = MSG.notesPlaceholder;
    notes.value = node.note;
    notes.addEventListener('input', () => editNote(node, notes.value));
    field.append(make('span', 'section-label', 'Notes'), notes);
    return field;
  }

  function renderInspector() {
    const box = el.inspector;
    const ref = currentRef();
    // A redraw used to take the focus from any control in the inspector; it still does.
    if (box.contains(document.activeElement)) document.activeElement.blur();
    if (!ref) {
      box.replaceChildren(make('p', 'inspector-empty', MSG.emptyInspector));
      return;
    }
    const node = ref.node;
    const isRoot = !ref.parent;
    const first = isRoot || ref.index === 0;
    const last = isRoot || ref.index === ref.parent.children.length - 1;
    const view = inspectorView || (inspectorView = buildInspectorView());

    if (view.iconType !== node.type) {
      view.icon.replaceChildren(iconFor(node.type));
      view.iconType = node.type;
    }
    setText(view.name, displayName(node));
    setText(view.tag, describeTag(ref));
    setText(view.path, TM.pathOf(ref) + (node.type === FOLDER ? '/' : ''));
    const disabled = {
      up: first,
      down: last,
      indent: first,
      outdent: ref.depth < 2,
      'toggle-type': hasChildren(node),
      delete: isRoot,
    };
    for (const [act] of ACTION_BUTTONS) {
      const button = view.buttons[act];
      if (button.disabled !== Boolean(disabled[act])) button.disabled = Boolean(disabled[act]);
    }
    setText(view.buttons['toggle-type'], node.type === FOLDER ? 'Convert to file' : 'Convert to folder');

    const field = buildNotesField(node);
    if (view.field && view.field.parentNode === box && box.firstChild === view.title) {
      box.replaceChild(field, view.field);
    } else {
      box.replaceChildren(view.title, view.path, field, view.actions);
    }
    view.field = field;
  }

  function editNote(node, text) {
    node.note = text;
    const row = rowEl(node.id);
    if (row) {
      const mark = row.querySelector('.row-note');
      if (text && !mark) row.appendChild(NOTE_PROTO.cloneNode(false));
      else if (!text && mark) mark.remove();
    }
    save();
  }

  const INSPECTOR_ACTS = {
    'add-folder': () => addNode(FOLDER),
    'add-file': () => addNode(FILE),
    up: () => moveSelected(-1),
    down: () => moveSelected(1),
    indent: indentSelected,
    outdent: outdentSelected,
    rename: () => {
      if (state.selectedId != null) startRename(state.selectedId);
    },
    'copy-path': copySelectedPath,
    'toggle-type': toggleType,
    delete: deleteSelected,
  };

  function onInspectorClick(event) {
    const button = event.target.closest('button[data-act]');
    if (!button || button.disabled || !el.inspector.contains(button)) return;
    const act = INSPECTOR_ACTS[button.getAttribute('data-act')];
    if (act) act();
  }

  // ---------- page-wide shortcuts ----------

  const SHORTCUTS = {
    z: (shift) => (shift ? redo() : undo()),
    y: () => redo(),
    n: (shift) => addNode(shift ? FOLDER : FILE),
    e: () => openExport(),
  };

  function onShortcut(event) {
    if (!(event.ctrlKey || event.metaKey)) return;
    if (anyDialogOpen()) return;
    const target = event.target;
    if (target instanceof Element && target.closest('input, textarea, select')) return;
    const action = SHORTCUTS[String(event.key).toLowerCase()];
    if (!action) return;
    event.preventDefault();
    action(event.shiftKey);
  }

  // ---------- export and import ----------

  function formatOutput(format) {
    const spec = EXPORT_FORMATS[format] || EXPORT_FORMATS.ascii;
    return spec.render(state.doc.root);
  }

  function openExport() {
    el.exportOutput.value = formatOutput(el.exportFormat.value);
    openDialog(el.exportDialog);
  }

  function copyExport() {
    copyText(el.exportOutput.value).then(() => showToast(MSG.copied), () => {
      el.exportOutput.focus();
      el.exportOutput.select();
      showToast(MSG.copyFailedSelected);
    });
  }

  function downloadName(format) {
    const spec = EXPORT_FORMATS[format] || EXPORT_FORMATS.ascii;
    const base = sanitizeName(state.doc.root.name).toLowerCase().replace(/[^a-z0-9._-]+/g, '-') || 'nestwork';
    return base + '-nestwork.' + spec.ext;
  }

  function downloadExport() {
    const format = el.exportFormat.value;
    const spec = EXPORT_FORMATS[format] || EXPORT_FORMATS.ascii;
    const blob = new Blob([el.exportOutput.value], { type: spec.mime });
    const url = URL.createObjectURL(blob);
    const link = document.createElement('a');
    link.href = url;
    link.download = downloadName(format);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), REVOKE_DELAY);
  }

  function openImport() {
    el.importInput.value = '';
    el.importFile.value = '';
    openDialog(el.importDialog);
  }

  function loadImportFile() {
    const file = el.importFile.files && el.importFile.files[0];
    if (!file) return;
    const reader = new FileReader();
    reader.onload = () => {
      el.importInput.value = typeof reader.result === 'string' ? reader.result : '';
      showToast(MSG.fileLoaded);
    };
    reader.readAsText(file);
  }

  function applyImport() {
    const doc = TM.parseDocText(el.importInput.value);
    if (!doc) {
      showToast(MSG.unreadable);
      return;
    }
    closeDialog(el.importDialog);
    replaceDoc(doc, MSG.imported);
  }

  function resetToSample() {
    if (!window.confirm(MSG.resetQuestion)) return;
    closeDialog(el.importDialog);
    replaceDoc(TM.starterDoc(), MSG.sampleLoaded);
  }

  // ---------- templates ----------

  function openTemplates() {
    renderTemplateList();
    openDialog(el.templateDialog);
  }

  function buildTemplateOption(template, description) {
    const button = make('button', 'template-option');
    button.type = 'button';
    if (!('doc' in template) && template.id != null) button.setAttribute('data-id', String(template.id));
    button.append(make('strong', null, String(template.name)), make('span', null, description));
    return button;
  }

  function describeSaved(entry) {
    try {
      const doc = TM.normalizeDoc(entry.doc);
      if (!doc) return 'Saved nestwork';
      const stats = TM.countStats(doc.root);
      let text = stats.folders + ' folders · ' + stats.files + ' files';
      if (entry.savedAt != null) {
        const date = new Date(entry.savedAt);
        if (!Number.isNaN(date.getTime())) {
          text += ' · saved ' + date.toLocaleDateString(undefined, { day: 'numeric', month: 'short' });
        }
      }
      return text;
    } catch (err) {
      return 'Saved nestwork';
    }
  }

  function renderTemplateList() {
    const list = el.templateList;
    if (!list) return;
    const actions = new Map();
    const blocks = [];
    if (state.savedTemplates.length) {
      const grid = make('div', 'template-grid');
      for (const entry of state.savedTemplates) {
        const row = make('div', 'template-row');
        const option = buildTemplateOption(entry, describeSaved(entry));
        const remove = make('button', 'btn btn-small btn-danger template-remove', 'Remove');
        remove.type = 'button';
        remove.setAttribute('aria-label', 'Remove template ' + entry.name);
        actions.set(option, () => applyTemplate(entry));
        actions.set(remove, () => removeTemplate(entry));
        row.append(option, remove);
        grid.appendChild(row);
      }
      blocks.push(make('div', 'section-label', 'Your templates'), grid);
    }
    if (TEMPLATES.length) {
      const grid = make('div', 'template-grid');
      for (const template of TEMPLATES) {
        const option = buildTemplateOption(template, String(template.summary));
        actions.set(option, () => applyTemplate(template));
        grid.appendChild(option);
      }
      blocks.push(make('div', 'section-label', 'Starting points'), grid);
    }
    if (!blocks.length) blocks.push(make('p', 'hint', 'No templates are bundled with this build.'));
    templateActions = actions;
    list.replaceChildren(...blocks);
  }

  function onTemplateListClick(event) {
    const button = event.target.closest('button');
    const action = button && templateActions.get(button);
    if (action) action();
  }

  function applyTemplate(template) {
    let doc = null;
    try {
      doc = 'doc' in template ? TM.normalizeDoc(template.doc) : TM.parseDocText(String(template.text));
    } catch (err) {
      doc = null;
    }
    if (!doc) {
      showToast(MSG.templateUnreadable);
      return;
    }
    if (!window.confirm('Start from “' + template.name + '”? This replaces the current nestwork.')) return;
    closeDialog(el.templateDialog);
    replaceDoc(doc, 'Started from ' + template.name);
  }

  function saveTemplate() {
    const answer = window.prompt('Name this template', sanitizeName(state.doc.root.name) + ' plan');
    if (answer == null) return;
    const name = sanitizeName(answer).slice(0, TEMPLATE_NAME_MAX);
    if (!name) {
      showToast(MSG.templateNeedsName);
      return;
    }
    const wanted = name.toLowerCase();
    let match = null;
    for (const entry of state.savedTemplates) {
      if (entry.name.toLowerCase() === wanted) match = entry;
    }
    if (match && !window.confirm('Replace your saved template “' + match.name + '”?')) return;
    const now = new Date();
    const entry = {
      id: match ? match.id : 'tpl-' + now.getTime().toString(36),
      name,
      savedAt: now.toISOString(),
      doc: JSON.parse(JSON.stringify(state.doc)),
    };
    const before = state.savedTemplates;
    const next = before.slice();
    if (match) next[next.indexOf(match)] = entry;
    else next.unshift(entry);
    state.savedTemplates = next;
    if (!persistSavedTemplates()) {
      state.savedTemplates = before;
      return;
    }
    renderTemplateList();
    showToast(match ? MSG.templateReplaced : MSG.templateSaved);
  }

  function removeTemplate(entry) {
    if (!window.confirm('Remove your template “' + entry.name + '”? Your current nestwork is not affected.')) return;
    const before = state.savedTemplates;
    state.savedTemplates = before.filter((item) => item.id !== entry.id);
    if (!persistSavedTemplates()) {
      state.savedTemplates = before;
      return;
    }
    renderTemplateList();
    showToast(MSG.templateRemoved);
  }

  // ---------- start-up ----------

  function on(target, type, handler) {
    if (target) target.addEventListener(type, handler);
  }

  function endPointer() {
    pointerDown = false;
    const job = afterPointer;
    afterPointer = null;
    // The click of this release is dispatched before any timer runs.
    if (job) setTimeout(job, 0);
  }

  function registerHandlers() {
    on(el.tree, 'click', onTreeClick);
    on(el.tree, 'dblclick', onTreeDoubleClick);
    on(el.tree, 'keydown', onTreeKey);
    on(el.search, 'input', onSearchInput);
    on(el.search, 'keydown', onSearchKey);
    on(el.inspector, 'click', onInspectorClick);
    on(document.getElementById('btn-add-folder'), 'click', () => addNode(FOLDER));
    on(document.getElementById('btn-add-file'), 'click', () => addNode(FILE));
    on(el.undo, 'click', undo);
    on(el.redo, 'click', redo);
    on(document.getElementById('btn-export'), 'click', openExport);
    on(el.exportFormat, 'change', () => {
      el.exportOutput.value = formatOutput(el.exportFormat.value);
    });
    on(document.getElementById('btn-copy'), 'click', copyExport);
    on(document.getElementById('btn-download'), 'click', downloadExport);
    on(document.getElementById('btn-import'), 'click', openImport);
    on(el.importFile, 'change', loadImportFile);
    on(document.getElementById('btn-apply-import'), 'click', applyImport);
    on(document.getElementById('btn-reset'), 'click', resetToSample);
    // The template controls are optional: without them the rest of the page works.
    if (el.templateList) {
      on(document.getElementById('btn-templates'), 'click', openTemplates);
      on(document.getElementById('btn-save-template'), 'click', saveTemplate);
      on(el.templateList, 'click', onTemplateListClick);
    }
    document.addEventListener('keydown', onShortcut);
    document.addEventListener('keydown', onFallbackEscape);
    for (const dialog of [el.exportDialog, el.importDialog, el.templateDialog]) {
      const form = dialog && dialog.querySelector('form');
      on(form, 'submit', onDialogSubmit);
    }
    document.addEventListener('pointerdown', () => {
      pointerDown = true;
    }, true);
    window.addEventListener('pointerup', endPointer, true);
    window.addEventListener('pointercancel', endPointer, true);
    window.addEventListener('pagehide', flushSave);
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden') flushSave();
    });
  }

  registerHandlers();
  state.selectedId = state.doc.root.id;
  render();
})();
