// Nestwork storage.js: the plan with its collapse map, and the saved templates, in the browser profile.
// What fits stays in local storage, written synchronously; bigger values go to IndexedDB. Each of the
// two values carries a stamp that changes whenever its content does, so that a window sees what another
// window saved, takes it, and never writes over it.
(function (P) {
  'use strict';

  if (!P) return;
  const { TM, el, state } = P;
  const { showToast } = P.services;

  const STORAGE_KEY = 'nestwork.planner.doc.v1';
  const COLLAPSED_KEY = 'nestwork.planner.collapsed.v1';
  const TEMPLATES_KEY = 'nestwork.planner.templates.v1';
  const DOC_STAMP_KEY = 'nestwork.planner.doc-stamp.v1';
  const TEMPLATES_STAMP_KEY = 'nestwork.planner.templates-stamp.v1';
  const SAVE_DELAY = 300;
  // Local storage holds about 5 Mi characters per origin: below 2 Mi each, both values fit together.
  const LOCAL_MAX = 2 * 1024 * 1024;
  const DB_NAME = 'nestwork';
  const DB_STORE = 'values';
  // chromium hands an IndexedDB value above 64 KiB over as a blob of its own, which a closing window
  // can lose; pieces of 30,000 UTF-16 units travel inside the write itself.
  const PIECE = 30000;
  const LOCAL = 'local';
  const DB = 'indexeddb';

  const MSG = {
    saved: 'Saved',
    saving: 'Saving…',
    blocked: 'Not saved — storage blocked',
    templateNotKept: 'Storage is full — template not kept',
  };

  // A stored value: its keys (the first one's text decides the stamp), its stamp key, and what the
  // store holds as far as this window knows: the stamp { stamp, store }, the texts, and the texts
  // last sent there.
  function storedValue(keys, stampKey) {
    return { keys, stampKey, stamp: null, texts: keys.map(() => null), sent: keys.map(() => null), pending: 0 };
  }

  const PLAN = storedValue([STORAGE_KEY, COLLAPSED_KEY], DOC_STAMP_KEY);
  const LIST = storedValue([TEMPLATES_KEY], TEMPLATES_STAMP_KEY);

  let saveTimer = null;
  let loaded = false;
  // Bumped by every write of the plan: only the latest one's outcome shows.
  let planWrites = 0;
  let db = null;
  // Work waiting for the database to open; null once it has opened or failed.
  let dbQueue = [];
  // Set at start-up: takes a plan that another window saved.
  let onStoredPlan = () => {};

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

  function parseText(text) {
    if (typeof text !== 'string' || text === '') return undefined;
    try {
      return JSON.parse(text);
    } catch (err) {
      return undefined;
    }
  }

  function docFrom(text) {
    const value = parseText(text);
    return value === undefined ? null : TM.normalizeDoc(value, true);
  }

  function collapsedFrom(text) {
    const value = parseText(text);
    // Without a prototype, ids such as "constructor" are not mistaken for entries.
    const map = Object.create(null);
    if (value && typeof value === 'object' && !Array.isArray(value)) {
      for (const id of Object.keys(value)) map[id] = true;
    }
    return map;
  }

  function templatesFrom(text) {
    const value = parseText(text);
    if (!Array.isArray(value)) return [];
    return value.filter((entry) => entry && typeof entry === 'object' && !Array.isArray(entry) &&
      typeof entry.name === 'string' && Boolean(entry.doc));
  }

  function readStamp(value) {
    const stamp = parseText(readStored(value.stampKey));
    return stamp && typeof stamp.stamp === 'string' ? { stamp: stamp.stamp, store: stamp.store } : null;
  }

  // Whether another window stored other content since this one last read or wrote the value.
  function storedIsNewer(value) {
    const stamp = readStamp(value);
    const known = value.stamp ? value.stamp.stamp : null;
    if ((stamp ? stamp.stamp : null) !== known) return true;
    // Same content, perhaps moved to the other store.
    if (stamp) value.stamp = stamp;
    return false;
  }

  // ---------- IndexedDB ----------

  function openDb() {
    const settle = (result) => {
      db = result;
      const queue = dbQueue;
      dbQueue = null;
      for (const use of queue) use(db);
    };
    try {
      const request = window.indexedDB.open(DB_NAME, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(DB_STORE);
      request.onsuccess = () => settle(request.result);
      request.onerror = () => settle(null);
    } catch (err) {
      settle(null);
    }
  }

  function withDb(use) {
    if (dbQueue) dbQueue.push(use);
    else use(db);
  }

  // A text is kept as its number of pieces under [key, -1], then the pieces under [key, 0], [key, 1]…
  function piecesOf(key) {
    return IDBKeyRange.bound([key, -1], [key, Infinity]);
  }

  function joinPieces(records) {
    const count = records[0];
    return typeof count === 'number' && records.length === count + 1 ? records.slice(1).join('') : null;
  }

  // Gives the texts under `keys`, or null when the database cannot give all of them.
  function readDb(keys, done) {
    withDb((base) => {
      if (!base) return done(null);
      try {
        const texts = keys.map(() => null);
        const tx = base.transaction(DB_STORE, 'readonly');
        keys.forEach((key, i) => {
          const request = tx.objectStore(DB_STORE).getAll(piecesOf(key));
          request.onsuccess = () => {
            texts[i] = joinPieces(request.result);
          };
        });
        tx.oncomplete = () => done(texts.includes(null) ? null : texts);
        tx.onabort = () => done(null);
      } catch (err) {
        done(null);
      }
    });
  }

  // Every request of the write goes out now, in this task, so that a write at page hide has left
  // before the page goes; `announce` runs before the commit, and the write is dropped if it throws.
  // A null text removes the key.
  function writeDb(keys, texts, announce, done) {
    if (!db) {
      withDb((base) => (base ? writeDb(keys, texts, announce, done) : done(false)));
      return;
    }
    let tx = null;
    try {
      tx = db.transaction(DB_STORE, 'readwrite');
      const store = tx.objectStore(DB_STORE);
      keys.forEach((key, i) => {
        const text = texts[i];
        store.delete(piecesOf(key));
        if (text == null) return;
        let count = 0;
        for (let at = 0; at < text.length; at += PIECE) store.put(text.slice(at, at + PIECE), [key, count++]);
        store.put(count, [key, -1]);
      });
      announce();
      tx.oncomplete = () => done(true);
      tx.onabort = () => done(false);
      if (tx.commit) tx.commit();
    } catch (err) {
      if (tx) {
        tx.onabort = null;
        try {
          tx.abort();
        } catch (ignored) { /* already finished */ }
      }
      done(false);
    }
  }

  // ---------- reading and writing a value ----------

  function removeLocal(keys) {
    try {
      for (const key of keys) storage().removeItem(key);
    } catch (err) { /* nothing to free */ }
  }

  // Gives the texts under `keys` from where `stamp` says they are: at once from local storage, later
  // from IndexedDB. What the database cannot give is read from local storage, where a value stays
  // until its move to the database has completed.
  function readTexts(keys, stamp, done) {
    const readLocal = () => keys.map(readStored);
    if (!stamp || stamp.store !== DB) return done(readLocal());
    readDb(keys, (texts) => done(texts || readLocal()));
  }

  function differs(value, texts) {
    return texts.some((text, i) => text !== value.sent[i]);
  }

  // Writes the texts that differ from what was last sent, where the whole value fits, with a new stamp
  // when the first text changed; `done(ok)` at once for local storage, when the database has it
  // otherwise.
  function writeValue(value, texts, done) {
    const changed = texts.map((text, i) => text !== value.sent[i]);
    const before = value.stamp;
    const stamp = { stamp: changed[0] || !before ? TM.uid() : before.stamp, store: LOCAL };
    if (texts.reduce((sum, text) => sum + text.length, 0) > LOCAL_MAX) stamp.store = DB;
    const record = JSON.stringify(stamp);

    if (stamp.store === LOCAL) {
      try {
        const local = storage();
        value.keys.forEach((key, i) => local.setItem(key, texts[i]));
        local.setItem(value.stampKey, record);
      } catch (err) {
        done(false);
        return;
      }
      value.stamp = stamp;
      value.texts = value.sent = texts;
      if (before && before.store === DB) writeDb(value.keys, value.keys.map(() => null), () => {}, () => {});
      done(true);
      return;
    }

    const moved = !before || before.store !== DB;
    const keys = value.keys.filter((key, i) => moved || changed[i]);
    value.sent = texts;
    value.pending++;
    // Announced as the write leaves: a window that reads after this gets it, as the database orders
    // reads behind the write. Without the announcement the next start would not look there.
    const announce = () => {
      storage().setItem(value.stampKey, record);
      value.stamp = stamp;
    };
    writeDb(keys, texts.filter((text, i) => moved || changed[i]), announce, (ok) => {
      value.pending--;
      if (ok) {
        value.texts = texts;
        // The copy in local storage is only room taken now.
        if (moved) removeLocal(value.keys);
      } else if (value.sent === texts) {
        value.sent = value.texts;
      }
      done(ok);
    });
  }

  // ---------- the plan ----------

  // Start-up: reads the plan, its collapse map and the saved templates, then calls `ready`: at once when
  // all of them are in local storage, once IndexedDB has answered otherwise.
  function loadStored(ready) {
    openDb();
    const planStamp = readStamp(PLAN);
    const listStamp = readStamp(LIST);
    readTexts(PLAN.keys, planStamp, (planTexts) => {
      readTexts(LIST.keys, listStamp, (listTexts) => {
        Object.assign(PLAN, { stamp: planStamp, texts: planTexts, sent: planTexts });
        Object.assign(LIST, { stamp: listStamp, texts: listTexts, sent: listTexts });
        state.doc = docFrom(planTexts[0]) || TM.starterDoc();
        state.collapsed = collapsedFrom(planTexts[1]);
        state.savedTemplates = templatesFrom(listTexts[0]);
        loaded = true;
        ready();
      });
    });
  }

  function setSaveState(text) {
    el.saveState.textContent = text;
  }

  function save() {
    setSaveState(MSG.saving);
    clearTimeout(saveTimer);
    saveTimer = setTimeout(flushSave, SAVE_DELAY);
  }

  // Writes plan and collapse map when they differ from what was last written. A plan that another window
  // saved meanwhile is taken first, so this window's own change stays one undo step away instead.
  function flushSave() {
    clearTimeout(saveTimer);
    saveTimer = null;
    if (!loaded) return;
    if (storedIsNewer(PLAN)) {
      takeStoredPlan(flushSave);
      return;
    }
    const texts = [JSON.stringify(state.doc), JSON.stringify(state.collapsed)];
    if (!differs(PLAN, texts)) {
      // A write still on its way tells its own outcome.
      if (!PLAN.pending) setSaveState(MSG.saved);
      return;
    }
    const serial = ++planWrites;
    writeValue(PLAN, texts, (ok) => {
      if (serial === planWrites && !saveTimer) setSaveState(ok ? MSG.saved : MSG.blocked);
    });
  }

  // Reads the plan that another window stored and hands it up, unless it is what this window has.
  function takeStoredPlan(then) {
    const stamp = readStamp(PLAN);
    readTexts([STORAGE_KEY], stamp, ([text]) => {
      PLAN.stamp = stamp;
      if (text !== PLAN.texts[0]) {
        PLAN.texts = [text, PLAN.texts[1]];
        PLAN.sent = [text, PLAN.sent[1]];
        const doc = docFrom(text);
        if (doc) onStoredPlan(doc);
      }
      if (then) then();
    });
  }

  // ---------- saved templates ----------

  function refreshTemplates(then) {
    const stamp = readStamp(LIST);
    readTexts(LIST.keys, stamp, (texts) => {
      Object.assign(LIST, { stamp, texts, sent: texts });
      state.savedTemplates = templatesFrom(texts[0]);
      if (then) then();
    });
  }

  // Applies `change` (a list to the new list) to the newest stored list, so that a template another
  // window saved meanwhile is kept, and writes the result at once. `done(ok)`; when the write fails
  // the list stays as it was and the toast says so.
  function changeSavedTemplates(change, done) {
    const apply = () => {
      const before = state.savedTemplates;
      const next = change(before);
      state.savedTemplates = next;
      const written = (ok) => {
        if (!ok) {
          if (state.savedTemplates === next) state.savedTemplates = before;
          showToast(MSG.templateNotKept);
        }
        done(ok);
      };
      const text = JSON.stringify(next);
      if (differs(LIST, [text])) writeValue(LIST, [text], written);
      else written(true);
    };
    if (storedIsNewer(LIST)) refreshTemplates(apply);
    else apply();
  }

  function onStorageEvent(event) {
    if (!loaded) return;
    if (event.key === DOC_STAMP_KEY && storedIsNewer(PLAN)) takeStoredPlan(null);
    else if (event.key === TEMPLATES_STAMP_KEY && storedIsNewer(LIST)) refreshTemplates(null);
  }

  // Writes at once when the page goes away or is hidden; `takePlan` receives plans other windows save.
  function registerStorageHandlers(takePlan) {
    onStoredPlan = takePlan;
    window.addEventListener('pagehide', flushSave);
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden') flushSave();
    });
    window.addEventListener('storage', onStorageEvent);
  }

  P.storage = { loadStored, save, flushSave, changeSavedTemplates, registerStorageHandlers };
})(window.Planner);
