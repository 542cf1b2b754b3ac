// Nestwork disk.js: plan to folders in a picked folder or a zip; a real folder's names to a plan.
// Never reads contents or changes what exists.
(function (P) {
  'use strict';

  if (!P) return;
  const { TM, state } = P;
  const { FOLDER, FILE } = TM;
  const { showToast, openDialog, closeDialog, plural } = P.services;

  const ENTRY_CAP = 50000;
  const PROGRESS_MS = 180;
  const SKIP_KEY = 'nestwork.planner.skip.v1';
  const DEFAULT_SKIP = '.git, .hg, .svn, node_modules, bower_components, __pycache__, .venv, venv, .tox, ' +
    '.mypy_cache, .pytest_cache, .next, .nuxt, .gradle, .idea, .vs, dist, build, out, target, coverage';

  const STOP_REASONS = {
    QuotaExceededError: 'the disk is full',
    NotAllowedError: 'permission to change the folder was withdrawn',
    SecurityError: 'permission to change the folder was withdrawn',
    NotFoundError: 'a folder was moved or deleted meanwhile',
    NoModificationAllowedError: 'the folder cannot be changed',
    InvalidModificationError: 'the folder cannot be changed',
  };

  const EL_IDS = {
    exportWarning: 'export-warning', createFolders: 'btn-create-folders', downloadZip: 'btn-download-zip',
    createDialog: 'create-dialog', createTarget: 'create-target', createRootRow: 'create-root-row',
    createRoot: 'create-root-folder', createRootLabel: 'create-root-label', createSummary: 'create-summary',
    createReport: 'create-report', createConfirm: 'btn-create-confirm', createCancel: 'btn-create-cancel',
    importFolder: 'btn-import-folder', importFolderInput: 'import-folder-input', importSkip: 'import-skip',
    importFolderNote: 'import-folder-note', importProgress: 'import-progress', importCancel: 'btn-import-cancel',
  };
  const el = {};

  // --- shared ---

  function hasFolderAccess() {
    return typeof window.showDirectoryPicker === 'function';
  }

  async function pickFolder(mode) {
    try {
      return await window.showDirectoryPicker({ mode });
    } catch (err) {
      if (!err || err.name !== 'AbortError') showToast('That folder cannot be opened');
      return null;
    }
  }

  // Throttled: a large plan makes frames dear; a write per entry would slow work to one a frame.
  function makeProgress(node) {
    let timer = 0;
    let last = -Infinity;
    let latest = null;
    const write = () => {
      timer = 0;
      last = performance.now();
      node.textContent = latest();
    };
    return (text, force) => {
      latest = text;
      if (force) {
        clearTimeout(timer);
        write();
      } else if (!timer) {
        timer = setTimeout(write, Math.max(0, last + PROGRESS_MS - performance.now()));
      }
    };
  }

  let showSummary = null;
  let showReading = null;

  // Catches native and fallback opens alike.
  function watchDialog(dialog, onChange) {
    new MutationObserver(() => onChange(dialog.hasAttribute('open'))).observe(dialog, {
      attributes: true, attributeFilter: ['open'],
    });
  }

  function entries(count) {
    return count + (count === 1 ? ' entry' : ' entries');
  }

  function countNodes(node) {
    const stats = TM.countStats(node);
    return stats.folders + stats.files;
  }

  // --- the export dialog ---

  function downloadZip() {
    const bytes = P.zip.buildPlanZip(state.doc.root);
    P.dialogs.saveFile(new Blob([bytes], { type: 'application/zip' }), P.dialogs.downloadName('zip'));
  }

  function describeExportNames(open) {
    if (!open) return;
    const warned = P.tree.nameProblems().size;
    const leftOut = TM.listEntries(state.doc.root).leftOut;
    const parts = [];
    if (warned) parts.push(plural(warned, 'name') + ' Windows cannot use: skipped by “Create folders…”');
    if (leftOut.length) {
      const count = leftOut.reduce((sum, e) => sum + 1 + e.inside, 0);
      parts.push(entries(count) + ' left out of the zip and the shell script: ' + leftOut.map((e) =>
        e.path + (e.type === FOLDER ? '/' : '') + ' — ' + e.reason + (e.inside ? ' (and ' + entries(e.inside) + ' inside)' : '')).join('; '));
    }
    el.exportWarning.textContent = parts.join('. ');
    el.exportWarning.hidden = !parts.length;
  }

  // --- creating on disk ---

  let run = null;

  async function startCreate() {
    const target = await pickFolder('readwrite');
    if (!target) return;
    closeDialog(P.el.exportDialog);
    const root = state.doc.root;
    // The tree's check, kept up to date by every edit; a copy, as the run outlasts this click.
    run = { target, root, problems: new Map(P.tree.nameProblems()), cancelled: false };
    el.createTarget.textContent = 'Target folder: “' + target.name + '”';
    el.createRootRow.hidden = root.type !== FOLDER;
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
    const text = () => 'Looking at “' + current.target.name + '”… ' + entries(survey.seen);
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
          survey.skipped.push({ path, reason, inside: countNodes(node) - 1 });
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
      const asFolder = current.root.type === FILE || el.createRoot.checked;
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
    return ['Skipped: ' + entries(survey.skipped.length), ...survey.skipped.map((s) =>
      '  ' + s.path + ' — ' + s.reason + (s.inside ? ' (and ' + entries(s.inside) + ' inside)' : ''))];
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
        if (op.skipped) survey.skipped.push({ path: op.path, reason: 'something else is there', inside: countNodes(op.node) - 1 });
        else stopped = stopReason(err);
      }
    }
    if (run !== current) return;
    showSummary(() => 'Created ' + tally(survey.ops, (op) => op.made).text, true);
    const notMade = survey.ops.filter((op) => !op.exists && !op.made && !op.skipped);
    const lines = stopped ? ['Stopped: ' + stopped, 'Not made: ' + entries(notMade.length), ...notMade.map((op) => '  ' + op.path)] : [];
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

  // --- importing a folder ---

  let reading = null;

  function loadSkipList() {
    try {
      const stored = localStorage.getItem(SKIP_KEY);
      return stored === null ? DEFAULT_SKIP : stored;
    } catch (err) {
      return DEFAULT_SKIP;
    }
  }

  function saveSkipList() {
    try {
      localStorage.setItem(SKIP_KEY, el.importSkip.value);
    } catch (err) {
      showToast('The skip list could not be saved');
    }
  }

  function startImportFolder() {
    if (!hasFolderAccess()) return el.importFolderInput.click();
    pickFolder('read').then((dir) => dir && importFolder(dir));
  }

  async function readFolder(dir, job) {
    const skip = new Set(el.importSkip.value.split(',').map((name) => name.trim().toLowerCase()).filter(Boolean));
    const result = { root: { name: dir.name, type: FOLDER, children: [] }, count: 0, capped: false, unreadable: 0 };
    const text = () => 'Reading “' + dir.name + '”… ' + entries(result.count);
    showReading(text, true);
    const stack = [[dir, result.root, 0]];
    while (stack.length && !result.capped) {
      const [folder, record, depth] = stack.pop();
      if (depth >= TM.MAX_DEPTH) continue;
      try {
        for await (const handle of folder.values()) {
          if (job.cancelled) return null;
          if (skip.has(handle.name.toLowerCase())) continue;
          if (result.count === ENTRY_CAP) {
            result.capped = true;
            break;
          }
          const child = { name: handle.name, type: handle.kind === 'directory' ? FOLDER : FILE, children: [] };
          record.children.push(child);
          result.count++;
          showReading(text);
          if (child.type === FOLDER) stack.push([handle, child, depth + 1]);
        }
      } catch (err) {
        if (record === result.root) throw err;
        result.unreadable++;
      }
    }
    showReading(text, true);
    return job.cancelled ? null : result;
  }

  async function importFolder(dir) {
    if (reading) reading.cancelled = true;
    const job = { cancelled: false };
    reading = job;
    showReadingState(true);
    try {
      const result = await readFolder(dir, job);
      if (result && reading === job) applyFolder(result);
    } catch (err) {
      if (reading === job) showToast('Could not read that folder');
    } finally {
      if (reading === job) endReading();
    }
  }

  function applyFolder(result) {
    const doc = TM.normalizeDoc({ version: 1, root: result.root });
    TM.sortFolder(doc.root, doc.root.id);
    const notes = ['Imported “' + result.root.name + '”'];
    if (result.capped) notes.push('the first ' + ENTRY_CAP + ' entries; the rest was left out');
    if (result.unreadable) notes.push(plural(result.unreadable, 'folder') + ' could not be read');
    closeDialog(P.el.importDialog);
    P.editor.replaceDoc(doc, notes.join(' — '));
  }

  function showReadingState(on) {
    el.importProgress.hidden = !on;
    el.importCancel.hidden = !on;
    el.importFolder.disabled = on;
  }

  function endReading() {
    if (reading) reading.cancelled = true;
    reading = null;
    showReadingState(false);
  }

  // A folder input's files as a handle (empty folders are not listed).
  function fileListFolder(files) {
    const folder = (name) => ({ kind: 'directory', name, kids: new Map(), values() { return this.kids.values(); } });
    let root = null;
    for (const file of files) {
      const parts = file.webkitRelativePath.split('/');
      let at = root || (root = folder(parts[0]));
      for (let i = 1; i < parts.length - 1; i++) {
        if (!at.kids.has(parts[i])) at.kids.set(parts[i], folder(parts[i]));
        at = at.kids.get(parts[i]);
      }
      at.kids.set(parts[parts.length - 1], { kind: 'file', name: parts[parts.length - 1] });
    }
    return root;
  }

  function importFileList() {
    const files = el.importFolderInput.files;
    if (files && files.length) importFolder(fileListFolder(files));
    el.importFolderInput.value = '';
  }

  // A dropped folder's old entry API as a handle.
  function entryHandle(entry) {
    return {
      kind: entry.isDirectory ? 'directory' : 'file',
      name: entry.name,
      async *values() {
        const reader = entry.createReader();
        for (let batch; (batch = await new Promise((ok, fail) => reader.readEntries(ok, fail))).length;) {
          yield* batch.map(entryHandle);
        }
      },
    };
  }

  function carriesFiles(event) {
    return Boolean(event.dataTransfer) && [...event.dataTransfer.types].includes('Files');
  }

  function onImportDrop(event) {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    const item = [...event.dataTransfer.items].find((i) => i.kind === 'file');
    if (!item) return;
    // Asked during the drop: the item is gone after it.
    const pending = item.getAsFileSystemHandle ? item.getAsFileSystemHandle()
      : Promise.resolve(item.webkitGetAsEntry && item.webkitGetAsEntry()).then((entry) => entry && entryHandle(entry));
    pending.then((handle) => {
      if (handle && handle.kind === 'directory') importFolder(handle);
      else showToast('Drop a folder to import it');
    }, () => showToast('Could not read that folder'));
  }

  // --- wiring ---

  function registerDiskControls() {
    for (const key of Object.keys(EL_IDS)) el[key] = document.getElementById(EL_IDS[key]);
    if (Object.values(el).some((node) => !node)) return;
    showSummary = makeProgress(el.createSummary);
    showReading = makeProgress(el.importProgress);
    el.createFolders.hidden = !hasFolderAccess();
    el.importFolderNote.hidden = hasFolderAccess();
    el.importSkip.value = loadSkipList();
    el.downloadZip.addEventListener('click', downloadZip);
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
    watchDialog(P.el.exportDialog, describeExportNames);
    watchDialog(P.el.importDialog, (open) => open || endReading());
    el.importFolder.addEventListener('click', startImportFolder);
    el.importFolderInput.addEventListener('change', importFileList);
    el.importSkip.addEventListener('change', saveSkipList);
    el.importCancel.addEventListener('click', endReading);
    P.el.importDialog.addEventListener('dragover', (event) => carriesFiles(event) && event.preventDefault());
    P.el.importDialog.addEventListener('drop', onImportDrop);
  }

  P.disk = { registerDiskControls };
})(window.Planner);
