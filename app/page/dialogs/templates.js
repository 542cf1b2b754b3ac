// Nestwork page/dialogs/templates.js: the template picker: the built-in starting points and the user's
// own templates, saved from the current plan, replaced by name or removed.
Planner.part('templates-dialog', ['plan', 'stored', 'templates', 'elements', 'state', 'services', 'ask', 'storage', 'commands'],
  function (plan, stored, templates, el, state, services, ask, storage, commands) {
    'use strict';

    const { sanitizeName, showToast, openDialog, closeDialog, make, plural } = services;

    const TEMPLATE_NAME_MAX = 60;
    const TEMPLATES = Array.isArray(templates) ? templates : [];

    const MSG = {
      templateUnreadable: 'That template could not be read',
      templateNeedsName: 'A template needs a name',
      templateSaved: 'Template saved',
      templateReplaced: 'Template replaced',
      templateRemoved: 'Template removed',
      nameCut: 'name cut to ' + TEMPLATE_NAME_MAX + ' characters',
    };

    let templateActions = new Map();

    // Another window may have saved one.
    function openTemplates() {
      storage.refreshSavedTemplates(() => {
        renderTemplateList();
        openDialog(el.templateDialog);
        // The list is the dialog's main field.
        const first = el.templateList.querySelector('.template-option');
        if (first) first.focus();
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
        const doc = stored.normalizeDoc(entry.doc);
        if (!doc) return 'Saved nestwork';
        const stats = plan.countStats(doc.root);
        let text = plural(stats.folders, 'folder') + ' · ' + plural(stats.files, 'file');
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
        doc = 'doc' in template ? stored.normalizeDoc(template.doc) : stored.parseDocText(String(template.text));
      } catch (err) {
        doc = null;
      }
      if (!doc) {
        showToast(MSG.templateUnreadable);
        return;
      }
      const question = 'Start from “' + template.name + '”? This replaces the current nestwork.';
      ask.confirm(question, { action: 'Start' }).then((yes) => {
        if (!yes) return;
        closeDialog(el.templateDialog);
        commands.replaceDoc(doc, 'Started from ' + template.name);
      });
    }

    function saveTemplate() {
      ask.prompt('Name this template', sanitizeName(state.doc.root.name) + ' plan', { action: 'Save' }).then((answer) => {
        if (answer == null) return;
        const whole = sanitizeName(answer);
        const name = whole.slice(0, TEMPLATE_NAME_MAX);
        if (!name) {
          showToast(MSG.templateNeedsName);
          return;
        }
        const cut = plan.isNameCut(answer) || whole.length > TEMPLATE_NAME_MAX;
        const match = savedNamed(name);
        if (!match) return keepTemplate(name, null, cut);
        ask.confirm('Replace your saved template “' + match.name + '”?', { action: 'Replace' })
          .then((yes) => yes && keepTemplate(name, match, cut));
      });
    }

    // The last saved template of that name, in any letter case.
    function savedNamed(name) {
      const wanted = name.toLowerCase();
      let match = null;
      for (const entry of state.savedTemplates) {
        if (entry.name.toLowerCase() === wanted) match = entry;
      }
      return match;
    }

    function keepTemplate(name, match, cut) {
      const now = new Date();
      const entry = {
        id: match ? match.id : 'tpl-' + now.getTime().toString(36),
        name,
        savedAt: now.toISOString(),
        doc: JSON.parse(JSON.stringify(state.doc)),
      };
      // A replaced entry keeps its place, a new one goes first.
      storage.changeSavedTemplates((list) => {
        const at = match ? list.findIndex((item) => item.id === entry.id) : -1;
        if (at >= 0) return list.map((item, i) => (i === at ? entry : item));
        // Another window may have saved one in the same millisecond.
        for (let time = now.getTime(); list.some((item) => item.id === entry.id);) entry.id = 'tpl-' + (++time).toString(36);
        return [entry, ...list];
      }, (ok) => {
        if (!ok) return;
        renderTemplateList();
        const saved = match ? MSG.templateReplaced : MSG.templateSaved;
        showToast(cut ? saved + ' — ' + MSG.nameCut : saved);
      });
    }

    function removeTemplate(entry) {
      const question = 'Remove your template “' + entry.name + '”? Your current nestwork is not affected.';
      ask.confirm(question, { action: 'Remove', danger: true }).then((yes) => yes && dropTemplate(entry));
    }

    function dropTemplate(entry) {
      const at = state.savedTemplates.indexOf(entry);
      storage.changeSavedTemplates((list) => list.filter((item) => item.id !== entry.id), (ok) => {
        if (!ok) return;
        renderTemplateList();
        // Focus the entry now in its place (saved templates come first).
        const options = el.templateList.querySelectorAll('.template-option');
        const next = options[Math.min(at, options.length - 1)];
        if (next) next.focus();
        showToast(MSG.templateRemoved);
      });
    }

    function registerTemplateControls() {
      // The rest of the page works without the template controls.
      if (!el.templateList) return;
      if (el.templatesButton) el.templatesButton.addEventListener('click', openTemplates);
      if (el.saveTemplate) el.saveTemplate.addEventListener('click', saveTemplate);
      el.templateList.addEventListener('click', onTemplateListClick);
    }

    return { registerTemplateControls };
  });
