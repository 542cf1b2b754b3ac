// Nestwork page/clipboard.js: copied entries. The system clipboard gets them as an ASCII tree, and local
// storage keeps them whole (notes and all) beside that text, for every plan and window of this profile:
// a paste of the same text takes the kept entries, any other text goes through the reader.
Planner.part('clipboard', ['clip', 'services'], function (clip, services) {
  'use strict';

  const CLIPBOARD_KEY = 'nestwork.planner.clipboard.v1';

  function readKept() {
    try {
      const kept = JSON.parse(window.localStorage.getItem(CLIPBOARD_KEY));
      return kept && typeof kept.text === 'string' && Array.isArray(kept.entries) ? kept : null;
    } catch (err) {
      return null;
    }
  }

  // The text for the system clipboard. Storage that refuses keeps only that text.
  function keep(nodes) {
    const text = clip.entriesToText(nodes);
    try {
      window.localStorage.setItem(CLIPBOARD_KEY, JSON.stringify({ text, entries: nodes }));
    } catch (err) {
      try {
        window.localStorage.removeItem(CLIPBOARD_KEY);
      } catch (ignored) { /* nothing kept either way */ }
    }
    return text;
  }

  // Fresh entries from the system clipboard's text, or from the kept ones when that text is theirs or
  // could not be read (null); null when there is nothing to paste.
  function entriesFor(text) {
    const kept = readKept();
    if (kept && (text == null || text === kept.text)) return clip.copyEntries(kept.entries);
    return text ? clip.textToEntries(text) : null;
  }

  // The system clipboard's text, or null where the browser does not give it.
  function readSystemText() {
    const board = navigator.clipboard;
    if (!board || typeof board.readText !== 'function') return Promise.resolve(null);
    return Promise.resolve().then(() => board.readText()).then((text) => text, () => null);
  }

  return { keep, entriesFor, readSystemText, copyText: services.copyText };
});
