// Nestwork page/dialogs/plans.js: the plan list: the plan in use first, then the others by their last
// change, each with its counts; open, rename, duplicate, delete; plans kept aside to export or discard.
Planner.part('plans-dialog', ['plan', 'elements', 'state', 'services', 'storage', 'plans'],
  function (plan, el, state, services, storage, plans) {
    'use strict';

    const { openDialog, closeDialog, make, plural } = services;

    const MSG = {
      open: 'open now',
      kept: { unreadable: 'Plan that could not be read', newer: 'Plan from a newer version of Nestwork' },
      keptNote: 'kept aside',
      unavailable: 'did not open — the browser’s storage does not answer',
      notSaved: 'not saved yet',
    };

    // Per list button: what it does.
    let actions = new Map();
    // The list as last drawn: { id, name } per plan.
    let entries = [];

    // The list is the dialog's main field: the plan in use takes the focus.
    function openPlans() {
      drawList();
      openDialog(el.plansDialog);
      const first = el.planList.querySelector('.template-option');
      if (first) first.focus();
    }

    function isOpen() {
      return el.plansDialog && el.plansDialog.hasAttribute('open');
    }

    function describeTime(time) {
      if (typeof time !== 'number') return MSG.notSaved;
      const date = new Date(time);
      const today = new Date();
      const sameDay = date.toDateString() === today.toDateString();
      return 'changed ' + (sameDay ? date.toLocaleTimeString(undefined, { hour: '2-digit', minute: '2-digit' }) :
        date.toLocaleDateString(undefined, { day: 'numeric', month: 'short' }));
    }

    function describeCounts(folders, files) {
      return plural(folders, 'folder') + ' · ' + plural(files, 'file');
    }

    // The plan in use from memory; the others from their stamp records, read when those lack a summary.
    function drawList(focusId) {
      const stats = plan.countStats(state.doc.root);
      const current = { id: storage.currentId(), name: state.doc.root.name, folders: stats.folders, files: stats.files, current: true };
      const others = storage.listStored().map(({ id, record }) => Object.assign({ id }, record || {}));
      others.sort((a, b) => (b.changed || 0) - (a.changed || 0));
      entries = [current, ...others];
      const list = make('div', 'template-grid');
      actions = new Map();
      for (const entry of entries) list.appendChild(buildRow(entry));
      el.planList.replaceChildren(list);
      for (const entry of others) if (typeof entry.name !== 'string') describeStored(entry);
      const focus = focusId && el.planList.querySelector('.template-option[data-id="' + focusId + '"]');
      if (focus) focus.focus();
    }

    function buildRow(entry) {
      const row = make('div', 'template-row');
      row.setAttribute('data-id', entry.id);
      const option = make('button', 'template-option');
      option.type = 'button';
      option.setAttribute('data-id', entry.id);
      fillOption(option, entry);
      row.appendChild(option);
      if (entry.kept) {
        row.append(rowButton(plans.exportKept.bind(null, entry.id), 'Export', 'Export the plan kept aside'),
          rowButton(() => plans.discardKept(entry.id, drawList), 'Discard', 'Discard the plan kept aside', true));
        actions.set(option, () => plans.exportKept(entry.id));
        return row;
      }
      actions.set(option, () => openEntry(entry));
      const name = entry.name || '';
      row.append(
        rowButton(() => plans.renamePlan(entry.id, name, () => drawList(entry.id)), 'Rename', 'Rename plan ' + name),
        rowButton(() => plans.duplicatePlan(entry.id, entries.map((e) => e.name || ''), (id) => drawList(id)), 'Duplicate', 'Duplicate plan ' + name),
        rowButton(() => plans.deletePlan(entry.id, name, entries.slice(1), () => (isOpen() ? drawList() : null)), 'Delete', 'Delete plan ' + name, true),
      );
      return row;
    }

    function fillOption(option, entry) {
      let title = entry.name || '…';
      let detail = '';
      if (entry.kept) {
        title = MSG.kept[entry.kept];
        detail = MSG.keptNote;
      } else if (entry.unavailable) {
        detail = MSG.unavailable;
      } else if (typeof entry.folders === 'number') {
        detail = describeCounts(entry.folders, entry.files) + ' · ' + (entry.current ? MSG.open : describeTime(entry.changed));
      }
      option.replaceChildren(make('strong', null, title), make('span', null, detail));
      if (entry.current) option.setAttribute('aria-current', 'true');
    }

    function rowButton(handler, label, ariaLabel, danger) {
      const button = make('button', 'btn btn-small' + (danger ? ' btn-danger' : ''), label);
      button.type = 'button';
      button.setAttribute('aria-label', ariaLabel);
      actions.set(button, handler);
      return button;
    }

    // A plan whose record tells nothing (stored by an earlier version): read to describe it.
    function describeStored(entry) {
      storage.readPlan(entry.id, (read) => {
        if (read.doc) {
          const stats = plan.countStats(read.doc.root);
          Object.assign(entry, { name: read.doc.root.name, folders: stats.folders, files: stats.files });
        } else if (read.problem === 'unreadable' || read.problem === 'newer') {
          entry.kept = read.problem;
        } else {
          entry.unavailable = true;
        }
        const row = el.planList.querySelector('.template-row[data-id="' + entry.id + '"]');
        if (row) row.replaceWith(buildRow(entry));
      });
    }

    function openEntry(entry) {
      plans.openPlan(entry.id, (done) => {
        if (done) closeDialog(el.plansDialog);
      });
    }

    function onListClick(event) {
      const button = event.target.closest('button');
      const action = button && actions.get(button);
      if (action) action();
    }

    function newPlan() {
      closeDialog(el.plansDialog);
      plans.newPlan();
    }

    // Another window stored, renamed or removed a plan.
    function refreshList() {
      if (isOpen()) drawList();
    }

    function registerPlanControls() {
      if (!el.plansDialog || !el.planList) return;
      el.plansButton.addEventListener('click', openPlans);
      el.newPlan.addEventListener('click', newPlan);
      el.planList.addEventListener('click', onListClick);
    }

    return { registerPlanControls, refreshList, openPlans };
  });
