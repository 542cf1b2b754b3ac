// Nestwork page/dialogs/export.js: the export dialog: the plan in each text form with its options, copied
// or downloaded, the zip, and what the names of the plan mean for the zip and the disk. A big plan is
// made off the page's thread (export-work), with its progress shown and a way to stop it.
Planner.part('export-dialog', ['plan', 'disk', 'export-work', 'elements', 'state', 'services'],
  function (plan, disk, work, el, state, services) {
    'use strict';

    const { FOLDER } = plan;
    const { sanitizeName, showToast, openDialog, closeDialog, copyText, plural, watchDialog, makeProgress } = services;

    const REVOKE_DELAY = 1000;
    // The chosen format and options, kept for the next opening and the next start.
    const CHOICES_KEY = 'nestwork.planner.export.v1';

    const MSG = {
      copied: 'Copied to clipboard',
      copyFailedSelected: 'Copy failed — text selected',
      copyFailedPartial: 'Copy failed — download the file instead',
      failed: 'Could not make it — ',
    };

    // `charset`, `comments`: the options a format takes.
    const EXPORT_FORMATS = {
      ascii: { ext: 'txt', mime: 'text/plain', charset: true, comments: true },
      markdown: { ext: 'md', mime: 'text/plain', comments: true },
      indented: { ext: 'txt', mime: 'text/plain', comments: true },
      paths: { ext: 'txt', mime: 'text/plain' },
      json: { ext: 'json', mime: 'application/json' },
      sh: { ext: 'sh', mime: 'text/plain' },
    };

    // What the user ticked; a format that has no use for an option shows its box empty and disabled.
    const wanted = { ascii: false, comments: false };

    // The open dialog's work on the plan, and what it made for the format shown: { preview, lines,
    // partial, and text or blob }; null while it is being made.
    let session = null;
    let made = null;
    let serial = 0;
    let showProgress = null;

    function formatOf() {
      return EXPORT_FORMATS[el.exportFormat.value] || EXPORT_FORMATS.ascii;
    }

    function formatName() {
      const option = el.exportFormat.selectedOptions[0];
      return option ? option.textContent : '';
    }

    // 250,000: the first use of the browser's own number formats costs a frame.
    function count(n) {
      return String(n).replace(/\B(?=(\d{3})+$)/g, ',');
    }

    function showOptions(spec) {
      for (const [box, option, takes] of [[el.exportAscii, 'ascii', spec.charset], [el.exportComments, 'comments', spec.comments]]) {
        box.disabled = !takes;
        box.checked = Boolean(takes) && wanted[option];
      }
    }

    function readOptions() {
      const spec = formatOf();
      showOptions(spec);
      const options = {};
      if (wanted.ascii && spec.charset) options.charset = 'ascii';
      if (wanted.comments && spec.comments) options.comments = true;
      return options;
    }

    function loadChoices() {
      let saved = null;
      try {
        saved = JSON.parse(localStorage.getItem(CHOICES_KEY) || 'null');
      } catch (err) {
        saved = null;
      }
      if (!saved || typeof saved !== 'object') return;
      if (Object.prototype.hasOwnProperty.call(EXPORT_FORMATS, saved.format)) el.exportFormat.value = saved.format;
      wanted.ascii = saved.ascii === true;
      wanted.comments = saved.comments === true;
    }

    // A storage that refuses costs only the remembering.
    function saveChoices() {
      try {
        localStorage.setItem(CHOICES_KEY, JSON.stringify({ format: el.exportFormat.value, ...wanted }));
      } catch (err) { /* kept for this page's life */ }
    }

    function onChoice(event) {
      if (event.target === el.exportAscii) wanted.ascii = el.exportAscii.checked;
      if (event.target === el.exportComments) wanted.comments = el.exportComments.checked;
      saveChoices();
      showExport();
    }

    function setStatus(text, working) {
      el.exportStatus.textContent = text;
      el.exportStatus.hidden = text === '';
      el.exportCancel.hidden = !working;
      el.exportStatusRow.hidden = text === '' && !working;
      for (const button of [el.exportCopy, el.exportDownload, el.downloadZip]) button.disabled = Boolean(working);
    }

    // The session for the plan shown now; another window's plan may have come meanwhile.
    function currentSession() {
      if (session && session.root !== state.doc.root) endSession();
      if (!session) {
        session = work.makeSession(state.doc.root, (read) => showProgress(() => 'Reading the plan… ' + count(read) + ' entries'));
      }
      return session;
    }

    function endSession() {
      if (session) session.end();
      session = null;
      made = null;
      serial++;
    }

    function showExport() {
      const options = readOptions();
      const job = ++serial;
      const name = formatName();
      made = null;
      const use = currentSession();
      if (use.big) {
        el.exportOutput.value = '';
        setStatus('Making “' + name + '”…', true);
        use.ready(() => job === serial && showProgress(() => 'Making “' + name + '”…', true), () => {});
      }
      use.text(el.exportFormat.value, options, formatOf().mime, (result) => {
        if (job !== serial) return;
        made = result;
        el.exportOutput.value = result.preview;
        setStatus(result.partial ? 'The first ' + count(work.PREVIEW_LINES) + ' of ' + count(result.lines) +
          ' lines are shown; Copy and Download take them all' : '', false);
      }, (error) => {
        if (job === serial) setStatus(MSG.failed + error, false);
      });
    }

    function openExport() {
      openDialog(el.exportDialog);
      showExport();
    }

    function stopExport() {
      closeDialog(el.exportDialog);
    }

    function copyExport() {
      if (!made) return;
      const partial = made.partial;
      const copied = made.text != null ? copyText(made.text) : copyBlob(made.blob);
      copied.then(() => showToast(MSG.copied), () => {
        el.exportOutput.focus();
        el.exportOutput.select();
        showToast(partial ? MSG.copyFailedPartial : MSG.copyFailedSelected);
      });
    }

    // A big text goes to the clipboard as it is, without passing through the page's thread.
    function copyBlob(blob) {
      const clip = navigator.clipboard;
      if (clip && typeof clip.write === 'function' && typeof ClipboardItem === 'function') {
        return clip.write([new ClipboardItem({ 'text/plain': blob })]).catch(() => blob.text().then(copyText));
      }
      return blob.text().then(copyText);
    }

    function downloadName(ext) {
      return disk.exportFileName(sanitizeName(state.doc.root.name), ext);
    }

    function saveFile(blob, name) {
      const url = URL.createObjectURL(blob);
      const link = document.createElement('a');
      link.href = url;
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(url), REVOKE_DELAY);
    }

    function downloadExport() {
      if (!made) return;
      const spec = formatOf();
      saveFile(made.blob || new Blob([made.text], { type: spec.mime }), downloadName(spec.ext));
    }

    function downloadZip() {
      const use = currentSession();
      if (use.big) setStatus('Making the zip…', true);
      use.zip((blob) => {
        if (use !== session) return;
        if (use.big) setStatus('', false);
        saveFile(blob, downloadName('zip'));
      }, (error) => {
        if (use === session) setStatus(MSG.failed + error, false);
      });
    }

    // As the create dialog reports a skipped entry.
    function describeLeftOut(e) {
      const inside = e.inside ? ' (and ' + plural(e.inside, 'entry', 'entries') + ' inside)' : '';
      return e.path + (e.type === FOLDER ? '/' : '') + ' — ' + e.reason + inside;
    }

    function describeExportNames(open) {
      if (!open) {
        endSession();
        el.exportOutput.value = '';
        setStatus('', false);
        return;
      }
      const warned = state.nameProblems().size;
      const use = currentSession();
      el.exportWarning.hidden = true;
      use.ready(({ leftOut }) => {
        if (use !== session) return;
        const parts = [];
        if (warned) parts.push(plural(warned, 'name') + ' Windows cannot use: skipped by “Create folders…”');
        if (leftOut.length) {
          const count = leftOut.reduce((sum, e) => sum + 1 + e.inside, 0);
          parts.push(plural(count, 'entry', 'entries') + ' left out of the zip and the shell script: ' + leftOut.map(describeLeftOut).join('; '));
        }
        el.exportWarning.textContent = parts.join('. ');
        el.exportWarning.hidden = !parts.length;
      }, () => {});
    }

    function registerExportControls() {
      showProgress = makeProgress(el.exportStatus);
      el.exportButton.addEventListener('click', openExport);
      loadChoices();
      for (const control of [el.exportFormat, el.exportAscii, el.exportComments]) control.addEventListener('change', onChoice);
      el.exportCopy.addEventListener('click', copyExport);
      el.exportDownload.addEventListener('click', downloadExport);
      el.downloadZip.addEventListener('click', downloadZip);
      el.exportCancel.addEventListener('click', stopExport);
      watchDialog(el.exportDialog, describeExportNames);
    }

    return { openExport, registerExportControls };
  });
