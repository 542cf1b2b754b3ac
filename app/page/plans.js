// Nestwork page/plans.js: several plans: opening another, a new one, renaming, copying and deleting; and
// the notice that stays until dismissed, for what storage could not do (a plan kept aside, changes
// another window's save left out).
Planner.part('plans', ['plan', 'elements', 'state', 'services', 'ask', 'storage', 'history', 'view', 'commands'],
  function (plan, el, state, services, ask, storage, history, view, commands) {
    'use strict';

    const { FOLDER } = plan;
    const { showToast, make, sanitizeName } = services;

    const NEW_PLAN_NAME = 'new-plan';
    const KEPT_FILE = 'nestwork-kept-plan.txt';

    const MSG = {
      unreadable: 'The saved plan could not be read; it is kept aside',
      newer: 'The saved plan is from a newer version of Nestwork; it is kept aside',
      unavailable: (name) => 'The saved plan' + (name ? ' “' + name + '”' : '') +
        ' did not open — the browser’s storage does not answer; it is kept, open it from Plans later',
      unread: 'The saved plans cannot be read; changes here are kept as a new plan beside them',
      refused: (names) => 'Updated from another window — not applied here: ' + names.map((n) => '“' + n + '”').join(', '),
      exportKept: 'Export it',
      discardKept: 'Discard it',
      discardQuestion: 'Discard the plan that could not be read? Export it first to keep a copy.',
      discarded: 'Plan discarded',
      opened: (name) => 'Opened “' + name + '”',
      created: 'New plan',
      duplicated: 'Plan duplicated',
      renamed: 'Plan renamed',
      deleted: 'Plan deleted',
      notKept: 'Plan not kept — storage blocked',
      renameQuestion: 'Rename the plan',
      deleteQuestion: (name) => 'Delete the plan “' + name + '”? This cannot be undone.',
      needsName: 'A plan needs a name',
    };

    // What the notice's buttons do, by data-act.
    let noticeActs = {};

    // --- the notice ---

    // `actions`: [label, act, handler]; a dismiss button always comes last.
    function showNotice(text, actions) {
      if (!el.notice) return;
      noticeActs = { dismiss: hideNotice };
      const buttons = (actions || []).map(([label, act, handler]) => {
        noticeActs[act] = handler;
        return noticeButton(label, act, 'btn btn-small');
      });
      const dismiss = noticeButton('✕', 'dismiss', 'btn btn-small btn-ghost');
      dismiss.setAttribute('aria-label', 'Dismiss');
      el.notice.replaceChildren(make('span', 'notice-text', text), ...buttons, dismiss);
      el.notice.hidden = false;
    }

    function noticeButton(label, act, className) {
      const button = make('button', className, label);
      button.type = 'button';
      button.setAttribute('data-act', act);
      return button;
    }

    function hideNotice() {
      if (el.notice) el.notice.hidden = true;
      noticeActs = {};
    }

    function onNoticeClick(event) {
      const button = event.target.closest('button[data-act]');
      const act = button && noticeActs[button.getAttribute('data-act')];
      if (act) act();
    }

    // A plan that could not be opened at start-up: `problem` as storage gives it.
    function showProblem(problem) {
      if (problem.kind === 'unread') return showNotice(MSG.unread);
      if (problem.kind === 'unavailable') return showNotice(MSG.unavailable(problem.name));
      showKept(problem.id, problem.kind);
    }

    function showKept(id, kind) {
      showNotice(kind === 'newer' ? MSG.newer : MSG.unreadable, [
        [MSG.exportKept, 'export-kept', () => exportKept(id)],
        [MSG.discardKept, 'discard-kept', () => discardKept(id, hideNotice)],
      ]);
    }

    function showRefused(names) {
      showNotice(MSG.refused(names));
    }

    // --- kept texts ---

    function exportKept(id) {
      storage.readRawPlan(id, (text) => {
        if (text != null) services.saveFile(new Blob([text], { type: 'text/plain;charset=utf-8' }), KEPT_FILE);
      });
    }

    function discardKept(id, done) {
      ask.confirm(MSG.discardQuestion, { action: 'Discard', danger: true }).then((yes) => {
        if (!yes) return;
        storage.removePlan(id);
        showToast(MSG.discarded);
        if (done) done();
      });
    }

    // --- plans ---

    // The plan on screen becomes `doc`, with nothing of the last plan's history, filter or selection.
    function show(doc, collapsed, look) {
      state.doc = doc;
      state.collapsed = collapsed;
      state.query = '';
      el.search.value = '';
      history.clear();
      state.selectedId = doc.root.id;
      view.render(Object.assign({ focusId: doc.root.id }, look));
    }

    // done(true) as it is shown (a dialog closed then gives the focus back before the plan takes it);
    // the plan in use is stored first.
    function openPlan(id, done) {
      if (id === storage.currentId()) return done(true);
      storage.flushSave(false, () => {
        storage.readPlan(id, (read) => {
          if (!read.doc) {
            if (read.problem === 'unreadable' || read.problem === 'newer') showKept(id, read.problem);
            else showNotice(MSG.unavailable(read.name));
            return done(false);
          }
          done(true);
          storage.usePlan(id, read);
          show(read.doc, read.collapsed);
          showToast(MSG.opened(read.doc.root.name));
        });
      });
    }

    // A plan stored at once and opened, as a new plan of the list.
    function startPlan(doc, message, look, done) {
      storage.flushSave(false, () => {
        storage.storePlan(doc, Object.create(null), (read) => {
          if (!read) {
            showToast(MSG.notKept);
            return done && done(false);
          }
          storage.usePlan(read.id, read);
          show(doc, Object.create(null), look);
          showToast(message);
          if (done) done(true);
        });
      });
    }

    // An empty root, its rename box open.
    function newPlan(done) {
      const root = plan.node(NEW_PLAN_NAME, FOLDER);
      startPlan({ version: 1, root }, MSG.created, { renameId: root.id }, done);
    }

    // The plan of `id` as stored, or the one in use as it is: done(doc, collapsed) or done(null).
    function readAny(id, done) {
      if (id === storage.currentId()) return done(JSON.parse(JSON.stringify(state.doc)), Object.assign(Object.create(null), state.collapsed));
      storage.readPlan(id, (read) => (read.doc ? done(read.doc, read.collapsed, read) : done(null)));
    }

    function duplicatePlan(id, names, done) {
      readAny(id, (doc, collapsed) => {
        if (!doc) return done(null);
        doc.root.name = plan.copyName(doc.root.name, names.map((name) => ({ name })));
        storage.storePlan(doc, collapsed, (read) => {
          showToast(read ? MSG.duplicated : MSG.notKept);
          done(read ? read.id : null);
        });
      });
    }

    // The plan's name is its root's: in the plan in use a rename is an edit like any other.
    function renamePlan(id, name, done) {
      ask.prompt(MSG.renameQuestion, name, { action: 'Rename' }).then((answer) => (answer == null ? done(false) : renameTo(id, answer, done)));
    }

    function renameTo(id, answer, done) {
      const next = sanitizeName(answer);
      if (!next) {
        showToast(MSG.needsName);
        return done(false);
      }
      if (id === storage.currentId()) {
        commands.finishRename(state.doc.root.id, next, true);
        return done(true);
      }
      storage.readPlan(id, (read) => {
        if (!read.doc) return done(false);
        read.doc.root.name = next;
        // On top of what is stored: a window that has it open takes it with its own changes.
        storage.storePlan(read.doc, read.collapsed, (kept) => {
          showToast(kept ? MSG.renamed : MSG.notKept);
          done(Boolean(kept));
        }, id, read.lineage);
      });
    }

    // The plan in use gives way to the plan changed last, or to the sample as a new plan.
    function deletePlan(id, name, others, done) {
      ask.confirm(MSG.deleteQuestion(name), { action: 'Delete', danger: true }).then((yes) => (yes ? deleteNow(id, others, done) : done(false)));
    }

    function deleteNow(id, others, done) {
      const current = id === storage.currentId();
      storage.removePlan(id);
      showToast(MSG.deleted);
      if (!current) return done(true);
      const next = others.find((entry) => entry.id !== id);
      const fallback = () => startPlan(plan.starterDoc(), MSG.deleted, {}, () => done(true));
      if (!next) return fallback();
      storage.readPlan(next.id, (read) => {
        if (!read.doc) return fallback();
        storage.usePlan(next.id, read);
        show(read.doc, read.collapsed);
        done(true);
      });
    }

    function registerNoticeControls() {
      if (el.notice) el.notice.addEventListener('click', onNoticeClick);
    }

    return {
      showNotice, hideNotice, showProblem, showRefused, exportKept, discardKept, openPlan, startPlan, newPlan,
      duplicatePlan, renamePlan, deletePlan, registerNoticeControls,
    };
  });
