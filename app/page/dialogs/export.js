// Nestwork page/dialogs/export.js: the export dialog: the plan in each text form with its options, copied
// or downloaded, the zip, and what the names of the plan mean for the zip and the disk.
Planner.part('export-dialog', ['plan', 'render', 'disk', 'zip', 'elements', 'state', 'services'],
  function (plan, render, disk, zip, el, state, services) {
    'use strict';

    const { FOLDER } = plan;
    const { sanitizeName, showToast, openDialog, copyText, plural, watchDialog } = services;

    const REVOKE_DELAY = 1000;
    // The chosen format and options, kept for the next opening and the next start.
    const CHOICES_KEY = 'nestwork.planner.export.v1';

    const MSG = {
      copied: 'Copied to clipboard',
      copyFailedSelected: 'Copy failed — text selected',
    };

    // `charset`, `comments`: the options a format takes.
    const EXPORT_FORMATS = {
      ascii: { render: render.toAscii, ext: 'txt', mime: 'text/plain', charset: true, comments: true },
      markdown: { render: render.toMarkdown, ext: 'md', mime: 'text/plain', comments: true },
      indented: { render: (root, options) => render.toIndented(root, '', options), ext: 'txt', mime: 'text/plain', comments: true },
      paths: { render: render.toPaths, ext: 'txt', mime: 'text/plain' },
      json: { render: render.toPlainJson, ext: 'json', mime: 'application/json' },
      sh: { render: disk.toShellScript, ext: 'sh', mime: 'text/plain' },
    };

    // What the user ticked; a format that has no use for an option shows its box empty and disabled.
    const wanted = { ascii: false, comments: false };

    function formatOf() {
      return EXPORT_FORMATS[el.exportFormat.value] || EXPORT_FORMATS.ascii;
    }

    function showOptions(spec) {
      for (const [box, option, takes] of [[el.exportAscii, 'ascii', spec.charset], [el.exportComments, 'comments', spec.comments]]) {
        box.disabled = !takes;
        box.checked = Boolean(takes) && wanted[option];
      }
    }

    function formatOutput() {
      const spec = formatOf();
      showOptions(spec);
      const options = {};
      if (wanted.ascii && spec.charset) options.charset = 'ascii';
      if (wanted.comments && spec.comments) options.comments = true;
      return spec.render(state.doc.root, options);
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

    function showExport() {
      el.exportOutput.value = formatOutput();
    }

    function openExport() {
      showExport();
      openDialog(el.exportDialog);
    }

    function copyExport() {
      copyText(el.exportOutput.value).then(() => showToast(MSG.copied), () => {
        el.exportOutput.focus();
        el.exportOutput.select();
        showToast(MSG.copyFailedSelected);
      });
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
      const spec = formatOf();
      saveFile(new Blob([el.exportOutput.value], { type: spec.mime }), downloadName(spec.ext));
    }

    function downloadZip() {
      const bytes = zip.buildPlanZip(state.doc.root);
      saveFile(new Blob([bytes], { type: 'application/zip' }), downloadName('zip'));
    }

    // As the create dialog reports a skipped entry.
    function describeLeftOut(e) {
      const inside = e.inside ? ' (and ' + plural(e.inside, 'entry', 'entries') + ' inside)' : '';
      return e.path + (e.type === FOLDER ? '/' : '') + ' — ' + e.reason + inside;
    }

    function describeExportNames(open) {
      if (!open) return;
      const warned = state.nameProblems().size;
      const leftOut = disk.listEntries(state.doc.root).leftOut;
      const parts = [];
      if (warned) parts.push(plural(warned, 'name') + ' Windows cannot use: skipped by “Create folders…”');
      if (leftOut.length) {
        const count = leftOut.reduce((sum, e) => sum + 1 + e.inside, 0);
        parts.push(plural(count, 'entry', 'entries') + ' left out of the zip and the shell script: ' + leftOut.map(describeLeftOut).join('; '));
      }
      el.exportWarning.textContent = parts.join('. ');
      el.exportWarning.hidden = !parts.length;
    }

    function registerExportControls() {
      el.exportButton.addEventListener('click', openExport);
      loadChoices();
      for (const control of [el.exportFormat, el.exportAscii, el.exportComments]) control.addEventListener('change', onChoice);
      el.exportCopy.addEventListener('click', copyExport);
      el.exportDownload.addEventListener('click', downloadExport);
      el.downloadZip.addEventListener('click', downloadZip);
      watchDialog(el.exportDialog, describeExportNames);
    }

    return { openExport, registerExportControls };
  });
