// Nestwork page/dialogs/create.js: "Create folders…": the plan made as folders and empty files in a picked
// folder. It looks first, changes nothing that exists, skips names Windows cannot use, and can be stopped.
Planner.part('create-dialog', ['plan', 'names', 'elements', 'state', 'services', 'folders'], function (plan, names, el, state, services, folders) {
  'use strict';

  const { FOLDER, FILE } = plan;
  const { openDialog, closeDialog, plural, makeProgress, watchDialog } = services;

  const STOP_REASONS = {
    QuotaExceededError: 'the disk is full',
    NotAllowedError: 'permission to change the folder was withdrawn',
    SecurityError: 'permission to change the folder was withdrawn',
    NotFoundError: 'a folder was moved or deleted meanwhile',
    NoModificationAllowedError: 'the folder cannot be changed',
    InvalidModificationError: 'the folder cannot be changed',
  };

  let showSummary = null;

  let run = null;

  async function startCreate() {
    const target = await folders.pickFolder('readwrite');
    if (!target) return;
    closeDialog(el.exportDialog);
    const root = state.doc.root;
    // The tree's check, kept up to date by every edit; a copy, as the run outlasts this click.
    run = { target, root, problems: new Map(state.nameProblems()), cancelled: false };
    el.createTarget.textContent = 'Target folder: “' + target.name + '”';
    el.createRootRow.hidden = root.type !== FOLDER || names.isHereRoot(root);
    el.createRoot.checked = true;
    el.createRootLabel.textContent = 'Create “' + root.name + '” as a new folder here';
    openDialog(el.createDialog);
    surveyTarget();
  }

  // Entries by name, and by lower-case name where free: Windows ignores case.
  async function readListing(dir) {
    const found = new Map();
    for await (const handle of dir.values()) found.set(handle.name, handle);
    for (const [name, handle] of [...found]) if (!found.has(name.toLowerCase())) found.set(name.toLowerCase(), handle);
    return found;
  }

  // What creating would do, changing nothing.
  async function surveyTarget() {
    const current = run;
    const survey = { ops: [], skipped: [], seen: 0 };
    current.survey = survey;
    const dropped = () => current.cancelled || current.survey !== survey;
    const text = () => 'Looking at “' + current.target.name + '”… ' + plural(survey.seen, 'entry', 'entries');
    current.ready = false;
    setCreateState('survey');
    showSummary(text, true);

    async function visit(nodes, parent, prefix, listing) {
      for (const node of nodes) {
        if (dropped()) return;
        survey.seen++;
        showSummary(text);
        const path = prefix + node.name + (node.type === FOLDER ? '/' : '');
        const there = listing && (listing.get(node.name) || listing.get(node.name.toLowerCase()));
        let reason = current.problems.get(node.id);
        if (!reason && there && (there.kind === 'directory') !== (node.type === FOLDER)) {
          reason = there.kind === 'directory' ? 'a folder is there' : 'a file is there';
        }
        if (reason) {
          survey.skipped.push({ path, reason, inside: plan.countEntries(node) - 1 });
          continue;
        }
        const op = { node, parent, path, exists: Boolean(there), handle: node.type === FOLDER ? there : null };
        survey.ops.push(op);
        if (node.type === FOLDER && node.children.length) {
          await visit(node.children, op, path, there ? await readListing(there) : null);
        }
      }
    }

    let failure = '';
    try {
      // A root "." is the picked folder itself.
      const asFolder = (current.root.type === FILE || el.createRoot.checked) && !names.isHereRoot(current.root);
      await visit(asFolder ? [current.root] : current.root.children, null, '', await readListing(current.target));
    } catch (err) {
      failure = stopReason(err);
    }
    if (dropped()) return;
    const make = tally(survey.ops, (op) => !op.exists);
    showSummary(() => (failure ? 'Stopped: ' + failure : 'Makes ' + make.text), true);
    showReport([...existingLines(survey), ...skippedLines(survey)]);
    current.ready = !failure;
    setCreateState(failure ? 'done' : 'ready');
  }

  function tally(ops, test) {
    let folders = 0;
    let files = 0;
    for (const op of ops) {
      if (test(op)) op.node.type === FOLDER ? folders++ : files++;
    }
    return { count: folders + files, text: plural(folders, 'folder') + ' and ' + plural(files, 'file') };
  }

  function existingLines(survey) {
    const found = tally(survey.ops, (op) => op.exists);
    if (!found.count) return [];
    return ['Already there: ' + found.text, ...survey.ops.filter((op) => op.exists).map((op) => '  ' + op.path)];
  }

  function skippedLines(survey) {
    if (!survey.skipped.length) return [];
    return ['Skipped: ' + plural(survey.skipped.length, 'entry', 'entries'), ...survey.skipped.map((s) =>
      '  ' + s.path + ' — ' + s.reason + (s.inside ? ' (and ' + plural(s.inside, 'entry', 'entries') + ' inside)' : ''))];
  }

  function showReport(lines) {
    el.createReport.textContent = lines.join('\n');
    el.createReport.hidden = !lines.length;
  }

  function setCreateState(phase) {
    el.createSummary.classList.toggle('is-running', phase === 'survey' || phase === 'create');
    el.createConfirm.disabled = phase !== 'ready';
    el.createCancel.hidden = phase !== 'create';
    el.createRoot.disabled = phase === 'create' || phase === 'done';
  }

  function stopReason(err) {
    return (err && (STOP_REASONS[err.name] || err.message)) || String(err);
  }

  async function mayWrite(handle) {
    const mode = { mode: 'readwrite' };
    return (await handle.queryPermission(mode)) === 'granted' || (await handle.requestPermission(mode)) === 'granted';
  }

  async function createEntries(current) {
    const { survey, target } = current;
    current.ready = false;
    setCreateState('create');
    const total = tally(survey.ops, (op) => !op.exists).count;
    let done = 0;
    const text = () => 'Creating… ' + done + ' of ' + total;
    showSummary(text, true);
    let stopped = '';
    try {
      if (!(await mayWrite(target))) stopped = 'permission to change “' + target.name + '” was not given';
    } catch (err) {
      stopped = stopReason(err);
    }
    for (const op of survey.ops) {
      if (!stopped && current.cancelled) stopped = 'cancelled';
      if (stopped || op.exists) continue;
      const parent = op.parent ? op.parent.handle : target;
      op.skipped = !parent;
      if (op.skipped) continue;
      try {
        const options = { create: true };
        if (op.node.type === FOLDER) op.handle = await parent.getDirectoryHandle(op.node.name, options);
        else await parent.getFileHandle(op.node.name, options);
        op.made = true;
        done++;
        showSummary(text);
      } catch (err) {
        // The other kind came since the survey: skipped, as in the survey.
        op.skipped = Boolean(err) && err.name === 'TypeMismatchError';
        if (op.skipped) survey.skipped.push({ path: op.path, reason: 'something else is there', inside: plan.countEntries(op.node) - 1 });
        else stopped = stopReason(err);
      }
    }
    if (run !== current) return;
    showSummary(() => 'Created ' + tally(survey.ops, (op) => op.made).text, true);
    const notMade = survey.ops.filter((op) => !op.exists && !op.made && !op.skipped);
    const lines = stopped ? ['Stopped: ' + stopped, 'Not made: ' + plural(notMade.length, 'entry', 'entries'), ...notMade.map((op) => '  ' + op.path)] : [];
    showReport([...lines, ...existingLines(survey), ...skippedLines(survey)]);
    setCreateState('done');
  }

  function confirmCreate() {
    const current = run;
    if (!current || !current.ready) return;
    createEntries(current).catch((err) => {
      showSummary(() => 'Stopped: ' + stopReason(err), true);
      setCreateState('done');
    });
  }

  function registerCreateControls() {
    showSummary = makeProgress(el.createSummary);
    el.createFolders.hidden = !folders.hasFolderAccess();
    el.createFolders.addEventListener('click', startCreate);
    // The box is off while and after creating, so a change surveys again.
    el.createRoot.addEventListener('change', () => run && surveyTarget());
    el.createConfirm.addEventListener('click', confirmCreate);
    el.createCancel.addEventListener('click', () => run && (run.cancelled = true));
    // Closing the dialog ends its run; creating stops after the entry in hand.
    watchDialog(el.createDialog, (open) => {
      if (open || !run) return;
      run.cancelled = true;
      run = null;
    });
  }

  return { registerCreateControls };
});
