// Nestwork dialogs.js: the export, import, template and details dialogs.
(function (P) {
  'use strict';

  if (!P) return;
  const { TM, el, state, TEMPLATES } = P;
  const { sanitizeName, showToast, openDialog, closeDialog, copyText, make, setText } = P.services;
  const { replaceDoc } = P.editor;

  const REVOKE_DELAY = 1000;
  const TEMPLATE_NAME_MAX = 60;

  const MSG = {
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
  };

  // `charset`, `comments`: the options a format takes.
  const EXPORT_FORMATS = {
    ascii: { render: TM.toAscii, ext: 'txt', mime: 'text/plain', charset: true, comments: true },
    markdown: { render: TM.toMarkdown, ext: 'md', mime: 'text/plain', comments: true },
    indented: { render: (root, options) => TM.toIndented(root, '', options), ext: 'txt', mime: 'text/plain', comments: true },
    paths: { render: TM.toPaths, ext: 'txt', mime: 'text/plain' },
    json: { render: TM.toPlainJson, ext: 'json', mime: 'application/json' },
    sh: { render: TM.toShellScript, ext: 'sh', mime: 'text/plain' },
  };

  let templateActions = new Map();

  const asciiBox = document.getElementById('export-ascii');
  const commentsBox = document.getElementById('export-comments');

  // A box keeps its tick while disabled.
  function formatOutput(format) {
    const spec = EXPORT_FORMATS[format] || EXPORT_FORMATS.ascii;
    asciiBox.disabled = !spec.charset;
    commentsBox.disabled = !spec.comments;
    const options = {};
    if (spec.charset && asciiBox.checked) options.charset = 'ascii';
    if (spec.comments && commentsBox.checked) options.comments = true;
    return spec.render(state.doc.root, options);
  }

  function showExport() {
    el.exportOutput.value = formatOutput(el.exportFormat.value);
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
    return TM.exportFileName(sanitizeName(state.doc.root.name), ext);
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
    const spec = EXPORT_FORMATS[el.exportFormat.value] || EXPORT_FORMATS.ascii;
    saveFile(new Blob([el.exportOutput.value], { type: spec.mime }), downloadName(spec.ext));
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
    // The model tells UTF-8, UTF-16 and cmd's code page 437 apart.
    reader.onload = () => {
      el.importInput.value = TM.decodeText(reader.result) || '';
      showToast(MSG.fileLoaded);
    };
    reader.readAsArrayBuffer(file);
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

  // --- templates ---

  // Another window may have saved one.
  function openTemplates() {
    P.storage.refreshSavedTemplates(() => {
      renderTemplateList();
      openDialog(el.templateDialog);
    });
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
    // A replaced entry keeps its place, a new one goes first.
    P.storage.changeSavedTemplates((list) => {
      const at = match ? list.findIndex((item) => item.id === entry.id) : -1;
      if (at >= 0) return list.map((item, i) => (i === at ? entry : item));
      // Another window may have saved one in the same millisecond.
      for (let time = now.getTime(); list.some((item) => item.id === entry.id);) entry.id = 'tpl-' + (++time).toString(36);
      return [entry, ...list];
    }, (ok) => {
      if (!ok) return;
      renderTemplateList();
      showToast(match ? MSG.templateReplaced : MSG.templateSaved);
    });
  }

  function removeTemplate(entry) {
    if (!window.confirm('Remove your template “' + entry.name + '”? Your current nestwork is not affected.')) return;
    const at = state.savedTemplates.indexOf(entry);
    P.storage.changeSavedTemplates((list) => list.filter((item) => item.id !== entry.id), (ok) => {
      if (!ok) return;
      renderTemplateList();
      // Focus the entry now in its place (saved templates come first).
      const options = el.templateList.querySelectorAll('.template-option');
      const next = options[Math.min(at, options.length - 1)];
      if (next) next.focus();
      showToast(MSG.templateRemoved);
    });
  }

  // --- details ---

  function openDetails() {
    setText(el.appVersion, P.VERSION);
    openDialog(el.detailsDialog);
  }

  function on(id, type, handler) {
    const target = document.getElementById(id);
    if (target) target.addEventListener(type, handler);
  }

  function registerDialogControls() {
    on('btn-export', 'click', openExport);
    for (const control of [el.exportFormat, asciiBox, commentsBox]) control.addEventListener('change', showExport);
    on('btn-copy', 'click', copyExport);
    on('btn-download', 'click', downloadExport);
    on('btn-import', 'click', openImport);
    el.importFile.addEventListener('change', loadImportFile);
    on('btn-apply-import', 'click', applyImport);
    on('btn-reset', 'click', resetToSample);
    on('btn-details', 'click', openDetails);
    // The rest works without the template controls.
    if (el.templateList) {
      on('btn-templates', 'click', openTemplates);
      on('btn-save-template', 'click', saveTemplate);
      el.templateList.addEventListener('click', onTemplateListClick);
    }
  }

  P.dialogs = { openExport, registerDialogControls, downloadName, saveFile };
})(window.Planner);
