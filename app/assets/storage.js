// Nestwork storage.js: the plan, the collapse map and the saved templates in the browser's local
// storage: reading them at start-up, the debounced write of plan and collapse map, and the save state.
(function (P) {
  'use strict';

  if (!P) return;
  const { TM, el, state } = P;
  const { showToast } = P.services;

  const STORAGE_KEY = 'nestwork.planner.doc.v1';
  const COLLAPSED_KEY = 'nestwork.planner.collapsed.v1';
  const TEMPLATES_KEY = 'nestwork.planner.templates.v1';
  const SAVE_DELAY = 300;

  const MSG = {
    saved: 'Saved',
    saving: 'Saving…',
    blocked: 'Not saved — storage blocked',
    templateNotKept: 'Storage is full — template not kept',
  };

  let saveTimer = null;

  function storage() {
    // Reading the property itself throws when storage is disabled.
    return window.localStorage;
  }

  function readStored(key) {
    try {
      return storage().getItem(key);
    } catch (err) {
      return null;
    }
  }

  function parseStored(key) {
    const raw = readStored(key);
    if (typeof raw !== 'string' || raw === '') return undefined;
    try {
      return JSON.parse(raw);
    } catch (err) {
      return undefined;
    }
  }

  function loadDoc() {
    const value = parseStored(STORAGE_KEY);
    if (value !== undefined) {
      const doc = TM.normalizeDoc(value, true);
      if (doc) return doc;
    }
    return TM.starterDoc();
  }

  function loadCollapsed() {
    const value = parseStored(COLLAPSED_KEY);
    // Without a prototype, ids such as "constructor" are not mistaken for entries.
    const map = Object.create(null);
    if (value && typeof value === 'object' && !Array.isArray(value)) {
      for (const id of Object.keys(value)) map[id] = true;
    }
    return map;
  }

  function loadSavedTemplates() {
    const value = parseStored(TEMPLATES_KEY);
    if (!Array.isArray(value)) return [];
    return value.filter((entry) => entry && typeof entry === 'object' && !Array.isArray(entry) &&
      typeof entry.name === 'string' && Boolean(entry.doc));
  }

  function setSaveState(text) {
    el.saveState.textContent = text;
  }

  function save() {
    setSaveState(MSG.saving);
    clearTimeout(saveTimer);
    saveTimer = setTimeout(flushSave, SAVE_DELAY);
  }

  function flushSave() {
    clearTimeout(saveTimer);
    saveTimer = null;
    try {
      const store = storage();
      store.setItem(STORAGE_KEY, JSON.stringify(state.doc));
      store.setItem(COLLAPSED_KEY, JSON.stringify(state.collapsed));
      setSaveState(MSG.saved);
    } catch (err) {
      setSaveState(MSG.blocked);
    }
  }

  function persistSavedTemplates() {
    try {
      storage().setItem(TEMPLATES_KEY, JSON.stringify(state.savedTemplates));
      return true;
    } catch (err) {
      showToast(MSG.templateNotKept);
      return false;
    }
  }

  // Writes at once when the page goes away or is hidden, whether or not a change is pending.
  function registerStorageHandlers() {
    window.addEventListener('pagehide', flushSave);
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden') flushSave();
    });
  }

  P.storage = {
    loadDoc, loadCollapsed, loadSavedTemplates, save, flushSave, persistSavedTemplates, registerStorageHandlers,
  };
})(window.Planner);
