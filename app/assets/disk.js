// Nestwork disk.js: the plan to disk and back: creating its folders and files in a folder the user
// picks, downloading it as a zip, and reading a real folder's names in as a plan. Only names are
// read, never file contents; nothing that exists on disk is ever changed.
(function (P) {
  'use strict';

  if (!P) return;
  const { TM, state } = P;
  const { FOLDER, FILE } = TM;
  const { showToast, openDialog, closeDialog, plural } = P.services;

  const ENTRY_CAP = 50000;
  const SKIP_KEY = 'nestwork.planner.skip.v1';
  const DEFAULT_SKIP = '.git, .hg, .svn, node_modules, bower_components, __pycache__, .venv, venv, .tox, ' +
    '.mypy_cache, .pytest_cache, .next, .nuxt, .gradle, .idea, .vs, dist, build, out, target, coverage';

  const MSG = {
    pickFailed: 'That folder cannot be opened',
    readFailed: 'Could not read that folder',
    dropFolder: 'Drop a folder to import it',
    skipNotSaved: 'The skip list could not be saved',
    cancelled: 'cancelled',
  };

  // Why creating stopped, by the error the browser gave.
  const STOP_REASONS = {
    QuotaExceededError: 'the disk is full',
    NotAllowedError: 'permission to change the folder was withdrawn',
    SecurityError: 'permission to change the folder was withdrawn',
    NotFoundError: 'a folder was moved or deleted meanwhile',
    NoModificationAllowedError: 'the folder cannot be changed',
    InvalidModificationError: 'the folder cannot be changed',
  };

  const byId = (id) => document.getElementById(id);
  const el = {};

  // ---------- shared ----------

  function hasFolderAccess() {
    return typeof window.showDirectoryPicker === 'function';
  }

  // The picked folder, or null: a cancelled picker shows nothing, a refused one a toast.
  async function pickFolder(mode) {
    try {
      return await window.showDirectoryPicker({ mode });
    } catch (err) {
      if (!err || err.name !== 'AbortError') showToast(MSG.pickFailed);
      return null;
    }
  }

  // Writes `text()` into the element once before the next frame is drawn, however often it is
  // called in between, or at once (dropping the pending one) when forced: the display is current
  // whenever the page paints, and costs one write per frame.
  function makeProgress(node) {
    let frame = 0;
    let latest = null;
    return (text, force) => {
      latest = text;
      if (force) {
        cancelAnimationFrame(frame);
        frame = 0;
        node.textContent = text();
      } else if (!frame) {
        frame = requestAnimationFrame(() => {
          frame = 0;
          node.textContent = latest();
        });
      }
    };
  }

  // The create dialog's summary line and the import dialog's progress line.
  let showSummary = null;
  let showReadProgress = null;

  // Calls back when the dialog opens or closes, whichever way (native or by attribute).
  function watchDialog(dialog, onOpen, onClose) {
    new MutationObserver(() => (dialog.hasAttribute('open') ? onOpen() : onClose())).observe(dialog, {
      attributes: true, attributeFilter: ['open'],
    });
  }

  function countNodes(node) {
    const stats = TM.countStats(node);
    return stats.folders + stats.files;
  }

  function foldersAndFiles(folders, files) {
    return plural(folders, 'folder') + ' and ' + plural(files, 'file');
  }

  function entries(count) {
    return count + (count === 1 ? ' entry' : ' entries');
  }

  // ---------- the export dialog: zip, and what the names check means there ----------

  function downloadZip() {
    const names = TM.listEntries(state.doc.root).entries.map((e) => (e.type === FOLDER ? e.path + '/' : e.path));
    const bytes = P.zip.buildZip([...new Set(names)].map((name) => ({ name })));
    P.dialogs.saveFile(new Blob([bytes], { type: 'application/zip' }), P.dialogs.downloadName('zip'));
  }

  function describeExportNames() {
    const root = state.doc.root;
    const warned = TM.findWindowsNameProblems(root).size;
    const leftOut = TM.listEntries(root).leftOut;
    const parts = [];
    if (warned) parts.push(plural(warned, 'name') + ' Windows cannot use: kept in the zip and the shell script, skipped by “Create folders…”');
    if (leftOut) parts.push(entries(leftOut) + ' left out of both, for a name that is “.” or “..” or holds “/”, “\\” or a NUL');
    el.exportWarning.textContent = parts.join('. ');
    el.exportWarning.hidden = !parts.length;
  }

  // ---------- creating the plan on disk ----------

  // The run of the create dialog: the picked folder, the survey and what creating did.
  let run = null;

  async function startCreate() {
    const target = await pickFolder('readwrite');
    if (!target) return;
    closeDialog(P.el.exportDialog);
    const root = state.doc.root;
    run = { target, root, problems: TM.findWindowsNameProblems(root), cancelled: false, busy: false };
    el.createTarget.textContent = 'Target folder: “' + target.name + '”';
    el.createRootRow.hidden = root.type !== FOLDER;
    el.createRoot.checked = true;
    el.createRoot.disabled = false;
    el.createRootLabel.textContent = 'Create “' + root.name + '” as a new folder here';
    openDialog(el.createDialog);
    surveyTarget();
  }

  // The entries of a folder on disk by name, and by name in lower case where that is free: Windows
  // sees names that differ only in letter case as one.
  async function readListing(dir) {
    const found = new Map();
    for await (const handle of dir.values()) found.set(handle.name, handle);
    for (const [name, handle] of [...found]) {
      const lower = name.toLowerCase();
      if (!found.has(lower)) found.set(lower, handle);
    }
    return found;
  }

  // What creating would do, changing nothing: the entries to make or found, in pre-order, each with
  // the entry it goes into; the skipped ones with their reasons.
  async function surveyTarget() {
    const current = run;
    const survey = { ops: [], skipped: [], seen: 0 };
    // A change of the checkbox starts a new survey; the one before it stops.
    current.survey = null;
    current.surveying = survey;
    const dropped = () => current.cancelled || current.surveying !== survey;
    const asFolder = run.root.type === FOLDER && el.createRoot.checked;
    const show = showSummary;
    const lookText = () => 'Looking at “' + current.target.name + '”… ' + entries(survey.seen);
    setCreateState('survey');
    show(lookText, true);

    const skip = (node, path, reason) => survey.skipped.push({ path, reason, inside: countNodes(node) - 1 });
    async function visit(nodes, parent, prefix, listing) {
      for (const node of nodes) {
        if (dropped()) return;
        survey.seen++;
        show(lookText);
        const path = prefix + node.name + (node.type === FOLDER ? '/' : '');
        const problem = current.problems.get(node.id);
        if (problem) {
          skip(node, path, problem);
          continue;
        }
        const there = listing && (listing.get(node.name) || listing.get(node.name.toLowerCase()));
        if (there && (there.kind === 'directory') !== (node.type === FOLDER)) {
          skip(node, path, there.kind === 'directory' ? 'a folder is there' : 'a file is there');
          continue;
        }
        const op = { node, parent, path, exists: Boolean(there), handle: there && node.type === FOLDER ? there : null };
        survey.ops.push(op);
        if (node.type === FOLDER && node.children.length) {
          await visit(node.children, op, path, op.exists ? await readListing(there) : null);
        }
      }
    }

    let failure = '';
    try {
      const start = asFolder || current.root.type === FILE ? [current.root] : current.root.children;
      await visit(start, null, '', await readListing(current.target));
    } catch (err) {
      failure = stopReason(err);
    }
    if (dropped()) return;
    current.survey = survey;
    showSurvey(survey, failure);
  }

  function tally(ops, test) {
    let folders = 0;
    let files = 0;
    for (const op of ops) {
      if (!test(op)) continue;
      if (op.node.type === FOLDER) folders++;
      else files++;
    }
    return { folders, files, count: folders + files };
  }

  function showSurvey(survey, failure) {
    const toMake = tally(survey.ops, (op) => !op.exists);
    const summary = failure ? 'Stopped: ' + failure : 'Makes ' + foldersAndFiles(toMake.folders, toMake.files);
    showSummary(() => summary, true);
    showReport([...existingLines(survey), ...skippedLines(survey)]);
    setCreateState(failure ? 'done' : 'ready');
  }

  function existingLines(survey) {
    const found = tally(survey.ops, (op) => op.exists);
    if (!found.count) return [];
    return ['Already there: ' + foldersAndFiles(found.folders, found.files),
      ...survey.ops.filter((op) => op.exists).map((op) => '  ' + op.path)];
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
    el.createConfirm.disabled = phase !== 'ready';
    el.createCancel.hidden = phase !== 'create';
    el.createRoot.disabled = phase === 'create' || phase === 'done';
  }

  function stopReason(err) {
    return (err && STOP_REASONS[err.name]) || (err && err.message) || String(err);
  }

  async function hasWritePermission(handle) {
    const mode = { mode: 'readwrite' };
    if (typeof handle.queryPermission !== 'function') return true;
    if ((await handle.queryPermission(mode)) === 'granted') return true;
    return (await handle.requestPermission(mode)) === 'granted';
  }

  // Makes what the survey found missing, in order; an entry whose folder was not made is not made.
  async function createEntries() {
    const current = run;
    const { survey, target } = current;
    current.busy = true;
    setCreateState('create');
    const total = tally(survey.ops, (op) => !op.exists).count;
    const made = { folders: 0, files: 0 };
    const show = showSummary;
    const progressText = () => 'Creating… ' + (made.folders + made.files) + ' of ' + total;
    show(progressText, true);
    let stopped = '';
    let at = 0;
    try {
      if (!(await hasWritePermission(target))) stopped = 'permission to change “' + target.name + '” was not given';
    } catch (err) {
      stopped = stopReason(err);
    }
    for (; at < survey.ops.length && !stopped; at++) {
      const op = survey.ops[at];
      if (current.cancelled) {
        stopped = MSG.cancelled;
        break;
      }
      if (op.exists) continue;
      const parent = op.parent ? op.parent.handle : target;
      if (!parent) continue;
      try {
        if (op.node.type === FOLDER) {
          op.handle = await parent.getDirectoryHandle(op.node.name, { create: true });
          made.folders++;
        } else {
          await parent.getFileHandle(op.node.name, { create: true });
          made.files++;
        }
        op.made = true;
      } catch (err) {
        // Something of the other kind appeared since the survey: skipped like a clash found then.
        if (err && err.name === 'TypeMismatchError') {
          survey.skipped.push({ path: op.path, reason: 'something else is there', inside: countNodes(op.node) - 1 });
          op.clash = true;
          continue;
        }
        stopped = stopReason(err);
        break;
      }
      show(progressText);
    }
    current.busy = false;
    if (run !== current) return;
    showSummary(() => 'Created ' + foldersAndFiles(made.folders, made.files), true);
    const lines = [];
    if (stopped) {
      const notMade = survey.ops.slice(at).filter((op) => !op.exists && !op.made && !op.clash);
      lines.push('Stopped: ' + stopped, 'Not made: ' + entries(notMade.length), ...notMade.map((op) => '  ' + op.path));
    }
    showReport([...lines, ...existingLines(survey), ...skippedLines(survey)]);
    setCreateState('done');
  }

  function confirmCreate() {
    if (!run || !run.survey || run.busy) return;
    createEntries().catch((err) => {
      showSummary(() => 'Stopped: ' + stopReason(err), true);
      setCreateState('done');
    });
  }

  // Closing the dialog ends its run: a survey is dropped, creating stops after the entry in hand.
  function endCreateRun() {
    if (run) run.cancelled = true;
    run = null;
  }

  // ---------- importing a real folder ----------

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
      showToast(MSG.skipNotSaved);
    }
  }

  function skipSet() {
    return new Set(el.importSkip.value.split(',').map((name) => name.trim().toLowerCase()).filter(Boolean));
  }

  function startImportFolder() {
    if (!hasFolderAccess()) {
      el.importFolderInput.click();
      return;
    }
    pickFolder('read').then((dir) => {
      if (dir) importFolder(dir);
    });
  }

  // Reads the folder's names through its handle, folders first on a stack, never below the depth
  // limit and never more than ENTRY_CAP entries. Null when cancelled.
  async function readFolder(dir, skip, job) {
    const root = { name: dir.name, type: FOLDER, children: [] };
    const result = { root, count: 0, capped: false, unreadable: 0 };
    const show = showReadProgress;
    const text = () => 'Reading “' + dir.name + '”… ' + entries(result.count);
    show(text, true);
    const stack = [[dir, root, 0]];
    while (stack.length && !result.capped) {
      const [folder, record, depth] = stack.pop();
      if (depth >= TM.MAX_DEPTH) continue;
      try {
        for await (const handle of folder.values()) {
          if (job.cancelled) return null;
          if (skip.has(handle.name.toLowerCase())) continue;
          if (result.count >= ENTRY_CAP) {
            result.capped = true;
            break;
          }
          const child = { name: handle.name, type: handle.kind === 'directory' ? FOLDER : FILE, children: [] };
          record.children.push(child);
          result.count++;
          show(text);
          if (child.type === FOLDER) stack.push([handle, child, depth + 1]);
        }
      } catch (err) {
        if (record === root) throw err;
        result.unreadable++;
      }
    }
    return job.cancelled ? null : result;
  }

  // The same from the file list of a folder input, which holds files alone (so no empty folders).
  function readFileList(files, skip) {
    const result = { root: null, count: 0, capped: false, unreadable: 0 };
    const folders = new Map();
    for (const file of files) {
      const parts = (file.webkitRelativePath || file.name).split('/');
      if (!result.root) result.root = { name: parts[0], type: FOLDER, children: [] };
      let record = result.root;
      let path = '';
      for (let i = 1; i < parts.length && i <= TM.MAX_DEPTH; i++) {
        if (skip.has(parts[i].toLowerCase())) break;
        const isFile = i === parts.length - 1;
        path += '/' + parts[i];
        let child = isFile ? null : folders.get(path);
        if (!child) {
          if (result.count >= ENTRY_CAP) {
            result.capped = true;
            return result;
          }
          child = { name: parts[i], type: isFile ? FILE : FOLDER, children: [] };
          record.children.push(child);
          result.count++;
          if (!isFile) folders.set(path, child);
        }
        record = child;
      }
    }
    return result;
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

  function showReading(on) {
    el.importProgress.hidden = !on;
    el.importCancel.hidden = !on;
    el.importFolder.disabled = on;
  }

  async function importFolder(dir) {
    if (reading) reading.cancelled = true;
    const job = { cancelled: false };
    reading = job;
    showReading(true);
    try {
      const result = await readFolder(dir, skipSet(), job);
      if (result && reading === job) applyFolder(result);
    } catch (err) {
      if (reading === job) showToast(MSG.readFailed);
    } finally {
      if (reading === job) {
        reading = null;
        showReading(false);
      }
    }
  }

  function importFileList() {
    const files = el.importFolderInput.files;
    if (!files || !files.length) return;
    applyFolder(readFileList(files, skipSet()));
    el.importFolderInput.value = '';
  }

  function cancelReading() {
    if (reading) reading.cancelled = true;
    reading = null;
    showReading(false);
  }

  // A dropped folder through the older entry interface, seen as a handle: kind, name and values().
  function entryHandle(entry) {
    return {
      kind: entry.isDirectory ? 'directory' : 'file',
      name: entry.name,
      async *values() {
        const reader = entry.createReader();
        for (;;) {
          const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
          if (!batch.length) return;
          for (const child of batch) yield entryHandle(child);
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
    // Both are asked while the drop event lasts: the item is gone afterwards.
    let pending;
    if (typeof item.getAsFileSystemHandle === 'function') {
      pending = item.getAsFileSystemHandle();
    } else {
      const entry = item.webkitGetAsEntry && item.webkitGetAsEntry();
      pending = Promise.resolve(entry ? entryHandle(entry) : null);
    }
    pending.then((handle) => {
      if (handle && handle.kind === 'directory') importFolder(handle);
      else showToast(MSG.dropFolder);
    }, () => showToast(MSG.readFailed));
  }

  // ---------- wiring ----------

  const EL_IDS = {
    exportWarning: 'export-warning', createFolders: 'btn-create-folders', downloadZip: 'btn-download-zip',
    createDialog: 'create-dialog', createTarget: 'create-target', createRootRow: 'create-root-row',
    createRoot: 'create-root-folder', createRootLabel: 'create-root-label', createSummary: 'create-summary',
    createReport: 'create-report', createConfirm: 'btn-create-confirm', createCancel: 'btn-create-cancel',
    importFolder: 'btn-import-folder', importFolderInput: 'import-folder-input', importSkip: 'import-skip',
    importFolderNote: 'import-folder-note', importProgress: 'import-progress', importCancel: 'btn-import-cancel',
  };

  function registerDiskControls() {
    for (const key of Object.keys(EL_IDS)) el[key] = byId(EL_IDS[key]);
    if (Object.values(el).some((node) => !node)) return;
    showSummary = makeProgress(el.createSummary);
    showReadProgress = makeProgress(el.importProgress);
    const access = hasFolderAccess();
    el.createFolders.hidden = !access;
    el.importFolderNote.hidden = access;
    el.importSkip.value = loadSkipList();
    el.downloadZip.addEventListener('click', downloadZip);
    el.createFolders.addEventListener('click', startCreate);
    el.createRoot.addEventListener('change', () => {
      if (run && !run.busy) surveyTarget();
    });
    el.createConfirm.addEventListener('click', confirmCreate);
    el.createCancel.addEventListener('click', () => {
      if (run) run.cancelled = true;
    });
    watchDialog(el.createDialog, () => {}, endCreateRun);
    watchDialog(P.el.exportDialog, describeExportNames, () => {});
    watchDialog(P.el.importDialog, () => {}, cancelReading);
    el.importFolder.addEventListener('click', startImportFolder);
    el.importFolderInput.addEventListener('change', importFileList);
    el.importSkip.addEventListener('change', saveSkipList);
    el.importCancel.addEventListener('click', cancelReading);
    P.el.importDialog.addEventListener('dragover', (event) => {
      if (carriesFiles(event)) event.preventDefault();
    });
    P.el.importDialog.addEventListener('drop', onImportDrop);
  }

  P.disk = { registerDiskControls };
})(window.Planner);
