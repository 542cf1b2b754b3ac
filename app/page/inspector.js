// Nestwork page/inspector.js: the selected entry's details, its notes and the editing buttons. What the
// buttons and the notes field do is bound from outside (`bind`).
Planner.part('inspector', ['plan', 'render', 'elements', 'services', 'tree-rows'], function (plan, render, el, services, rows) {
  'use strict';

  const { FOLDER, FILE } = plan;
  const { make, setText, plural, iconFor } = services;

  const EMPTY_TEXT = 'Select a folder or file to add notes, reorder it, or copy its path.';
  const NOTES_PLACEHOLDER = 'Why does this exist? Constraints, owner, next step…';
  const ROOT_FILE_TIP = 'A root file holds no entries — convert it to a folder first';
  // On a file the add buttons add beside it.
  const ADD_LABELS = {
    'add-folder': ['+ Folder inside', '+ Folder beside'],
    'add-file': ['+ File inside', '+ File beside'],
  };

  function describeTag(ref) {
    const node = ref.node;
    if (!ref.parent) return 'root ' + node.type;
    if (node.type === FILE) return 'file';
    const count = node.children.length;
    return count ? 'folder · ' + plural(count, 'item') : 'folder';
  }

  function actionButton(act, label, { full = false, danger = false, id = '', title = '' } = {}) {
    const button = make('button', 'btn btn-small' + (full ? ' full' : '') + (danger ? ' btn-danger' : ''), label);
    button.type = 'button';
    button.setAttribute('data-act', act);
    if (id) button.id = id;
    if (title) button.title = title;
    return button;
  }

  const ACTION_BUTTONS = [
    ['add-folder', '+ Folder inside', {}],
    ['add-file', '+ File inside', {}],
    ['up', 'Move up', { title: 'Move up (Alt+↑)' }],
    ['down', 'Move down', { title: 'Move down (Alt+↓)' }],
    ['indent', 'Indent', {}],
    ['outdent', 'Outdent', {}],
    ['sort', 'Sort', { full: true, id: 'btn-sort', title: 'Sort folders, then files, by name (Alt+Shift+S)' }],
    ['rename', 'Rename', { full: true }],
    ['copy-path', 'Copy path', { full: true }],
    ['toggle-type', 'Convert to file', { full: true, title: 'Convert between folder and file (Alt+Shift+C)' }],
    ['delete', 'Delete', { full: true, danger: true }],
  ];

  // Built once, filled in place: 30 new elements per selection move cost more than the move.
  let inspectorView = null;

  function buildInspectorView() {
    const view = {
      title: make('div', 'inspector-title'),
      icon: make('span', 'row-icon'),
      iconType: null,
      name: make('div', 'inspector-name'),
      tag: make('span', 'tag'),
      path: make('div', 'path-line'),
      warning: make('div', 'inspector-warning'),
      field: null,
      fieldId: null,
      actions: make('div', 'inspector-actions'),
      buttons: {},
    };
    view.warning.id = 'inspector-warning';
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

  // A new field per node, so the textarea's undo never carries one note into another.
  function buildNotesField(node) {
    const field = make('label', 'field');
    const notes = make('textarea', 'code');
    notes.placeholder = NOTES_PLACEHOLDER;
    notes.value = node.note;
    notes.addEventListener('input', () => handlers.note(node.id, notes.value));
    notes.addEventListener('blur', () => handlers['note-end']());
    field.append(make('span', 'section-label', 'Notes'), notes);
    return field;
  }

  // `keepFocus`: the notes field being typed in keeps the focus (a redraw takes it from any other control).
  function drawInspector(ref, problems, keepFocus) {
    const box = el.inspector;
    const typing = keepFocus && inspectorView && inspectorView.field && inspectorView.field.contains(document.activeElement);
    if (box.contains(document.activeElement) && !typing) document.activeElement.blur();
    if (!ref) {
      box.replaceChildren(make('p', 'inspector-empty', EMPTY_TEXT));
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
    setText(view.name, render.label(node));
    setText(view.tag, describeTag(ref));
    setText(view.path, plan.labelPath(ref));
    const disabled = {
      up: first,
      down: last,
      indent: first,
      outdent: ref.depth < 2,
      'toggle-type': rows.hasChildren(node),
      sort: node.type !== FOLDER || node.children.length < 2,
      delete: isRoot,
      'add-folder': isRoot && node.type !== FOLDER,
      'add-file': isRoot && node.type !== FOLDER,
    };
    for (const [act] of ACTION_BUTTONS) {
      const button = view.buttons[act];
      if (button.hidden) button.hidden = false;
      if (button.disabled !== Boolean(disabled[act])) button.disabled = Boolean(disabled[act]);
    }
    setText(view.buttons['toggle-type'], node.type === FOLDER ? 'Convert to file' : 'Convert to folder');
    for (const act of Object.keys(ADD_LABELS)) {
      const button = view.buttons[act];
      setText(button, ADD_LABELS[act][node.type === FOLDER ? 0 : 1]);
      const tip = disabled[act] ? ROOT_FILE_TIP : '';
      if (button.title !== tip) button.title = tip;
    }

    // A field showing this note stays, so a press on it ending a rename keeps it.
    const keep = view.field && view.fieldId === node.id && view.field.lastChild.value === node.note;
    const field = keep ? view.field : buildNotesField(node);
    view.fieldId = node.id;
    if (view.field && view.field.parentNode === box && box.firstChild === view.title) {
      if (field !== view.field) box.replaceChild(field, view.field);
    } else {
      box.replaceChildren(view.title, view.path, field, view.actions);
    }
    view.field = field;
    showNameWarning(view, problems.get(node.id));
  }

  // Shown for several entries: what applies to them all.
  const SEVERAL_ACTS = new Set(['up', 'down', 'indent', 'outdent', 'toggle-type', 'delete']);

  // Several entries: their count and kinds, and the commands that apply to all of them. `about`: what
  // plan.describeNodes says of them.
  function drawSeveral(about, convertLabel) {
    const box = el.inspector;
    if (box.contains(document.activeElement)) document.activeElement.blur();
    const view = inspectorView || (inspectorView = buildInspectorView());
    const type = about.folders ? FOLDER : FILE;
    if (view.iconType !== type) {
      view.icon.replaceChildren(iconFor(type));
      view.iconType = type;
    }
    setText(view.name, plural(about.count, 'entry', 'entries') + ' selected');
    const kinds = [];
    if (about.folders) kinds.push(plural(about.folders, 'folder'));
    if (about.files) kinds.push(plural(about.files, 'file'));
    setText(view.tag, kinds.join(' · '));
    const disabled = {
      up: !about.up, down: !about.down, indent: !about.indent, outdent: !about.outdent,
      'toggle-type': !about.convert, delete: about.withRoot,
    };
    for (const [act] of ACTION_BUTTONS) {
      const button = view.buttons[act];
      button.hidden = !SEVERAL_ACTS.has(act);
      if (button.disabled !== Boolean(disabled[act])) button.disabled = Boolean(disabled[act]);
    }
    setText(view.buttons['toggle-type'], convertLabel);
    view.fieldId = null;
    if (box.firstChild !== view.title || box.childNodes.length !== 2) box.replaceChildren(view.title, view.actions);
  }

  function showNameWarning(view, reason) {
    if (!reason) return view.warning.remove();
    setText(view.warning, reason);
    if (view.warning.previousSibling !== view.path) view.path.after(view.warning);
  }

  // act → handler, and "note" (id, text) and "note-end" for the notes field.
  const handlers = { note: () => {}, 'note-end': () => {} };

  function bind(event, handler) {
    handlers[event] = handler;
  }

  function onInspectorClick(event) {
    const button = event.target.closest('button[data-act]');
    if (!button || button.disabled || !el.inspector.contains(button)) return;
    const act = handlers[button.getAttribute('data-act')];
    if (act) act();
  }

  function registerInspectorHandlers() {
    el.inspector.addEventListener('click', onInspectorClick);
  }

  return { drawInspector, drawSeveral, bind, registerInspectorHandlers, ROOT_FILE_TIP };
});
