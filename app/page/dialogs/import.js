// Nestwork page/dialogs/import.js: the import dialog: pasted or loaded text, or a real folder by its
// names, replacing the plan as one history step; and the reset to the sample.
Planner.part('import-dialog', ['plan', 'stored', 'decode', 'elements', 'services', 'ask', 'folders', 'commands'],
  function (plan, stored, decode, el, services, ask, folders, commands) {
    'use strict';

    const { showToast, openDialog, closeDialog, plural, makeProgress, watchDialog } = services;

    const MSG = {
      fileLoaded: 'File loaded — press Replace nestwork',
      unreadable: 'Could not read that — try an indented list or JSON',
      imported: 'Nestwork imported',
      resetQuestion: 'Replace the current nestwork with the sample project?',
      sampleLoaded: 'Sample nestwork loaded',
    };

    let reading = null;
    let showReading = null;

    function openImport() {
      el.importInput.value = '';
      el.importFile.value = '';
      openDialog(el.importDialog);
    }

    function loadImportFile() {
      const file = el.importFile.files && el.importFile.files[0];
      if (!file) return;
      const reader = new FileReader();
      // The model tells UTF-8, UTF-16 and cmd's code page 437 apart.
      reader.onload = () => {
        el.importInput.value = decode.decodeText(reader.result) || '';
        showToast(MSG.fileLoaded);
      };
      reader.readAsArrayBuffer(file);
    }

    function applyImport() {
      const doc = stored.parseDocText(el.importInput.value);
      if (!doc) {
        showToast(MSG.unreadable);
        return;
      }
      closeDialog(el.importDialog);
      commands.replaceDoc(doc, MSG.imported);
    }

    function resetToSample() {
      ask.confirm(MSG.resetQuestion, { action: 'Replace' }).then((yes) => {
        if (!yes) return;
        closeDialog(el.importDialog);
        commands.replaceDoc(plan.starterDoc(), MSG.sampleLoaded);
      });
    }

    // --- a real folder ---

    function startImportFolder() {
      if (!folders.hasFolderAccess()) return el.importFolderInput.click();
      folders.pickFolder('read').then((dir) => dir && importFolder(dir));
    }

    async function importFolder(dir) {
      if (reading) reading.cancelled = true;
      const job = { cancelled: false };
      reading = job;
      showReadingState(true);
      let count = 0;
      const text = () => 'Reading “' + dir.name + '”… ' + plural(count, 'entry', 'entries');
      showReading(text, true);
      try {
        const result = await folders.readFolder(dir, el.importSkip.value, job, (n) => {
          count = n;
          showReading(text);
        });
        showReading(text, true);
        if (result && reading === job) applyFolder(result);
      } catch (err) {
        if (reading === job) showToast('Could not read that folder');
      } finally {
        if (reading === job) endReading();
      }
    }

    function applyFolder(result) {
      const doc = stored.normalizeDoc({ version: 1, root: result.root });
      plan.sortFolder(doc.root, doc.root.id);
      const notes = ['Imported “' + result.root.name + '”'];
      if (result.capped) notes.push('the first ' + folders.ENTRY_CAP + ' entries; the rest was left out');
      if (result.unreadable) notes.push(plural(result.unreadable, 'folder') + ' could not be read');
      closeDialog(el.importDialog);
      commands.replaceDoc(doc, notes.join(' — '));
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

    function importFileList() {
      const files = el.importFolderInput.files;
      if (files && files.length) importFolder(folders.fileListFolder(files));
      el.importFolderInput.value = '';
    }

    function onImportDrop(event) {
      if (!folders.carriesFiles(event)) return;
      event.preventDefault();
      const pending = folders.droppedHandle(event);
      if (!pending) return;
      pending.then((handle) => {
        if (handle && handle.kind === 'directory') importFolder(handle);
        else showToast('Drop a folder to import it');
      }, () => showToast('Could not read that folder'));
    }

    function registerImportControls() {
      showReading = makeProgress(el.importProgress);
      el.importButton.addEventListener('click', openImport);
      el.importFile.addEventListener('change', loadImportFile);
      el.importApply.addEventListener('click', applyImport);
      el.importReset.addEventListener('click', resetToSample);
      el.importFolderNote.hidden = folders.hasFolderAccess();
      el.importSkip.value = folders.loadSkipList();
      el.importFolder.addEventListener('click', startImportFolder);
      el.importFolderInput.addEventListener('change', importFileList);
      el.importSkip.addEventListener('change', () => folders.saveSkipList(el.importSkip.value));
      el.importCancel.addEventListener('click', endReading);
      watchDialog(el.importDialog, (open) => open || endReading());
      el.importDialog.addEventListener('dragover', (event) => folders.carriesFiles(event) && event.preventDefault());
      el.importDialog.addEventListener('drop', onImportDrop);
    }

    return { registerImportControls };
  });
