// Nestwork page/storage.js: plan, collapse map and templates in local storage, IndexedDB if too big.
// Stamps that change with content let a window take, not overwrite, another's save.
Planner.part('storage', ['plan', 'stored', 'elements', 'state', 'services'], function (plan, stored, el, state, services) {
  'use strict';

  const { showToast } = services;

  const STORAGE_KEY = 'nestwork.planner.doc.v1';
  const COLLAPSED_KEY = 'nestwork.planner.collapsed.v1';
  const TEMPLATES_KEY = 'nestwork.planner.templates.v1';
  const DOC_STAMP_KEY = 'nestwork.planner.doc-stamp.v1';
  const TEMPLATES_STAMP_KEY = 'nestwork.planner.templates-stamp.v1';
  const SAVE_DELAY = 300;
  // Local storage: ~5 Mi characters per origin, room for both at 2 Mi.
  const LOCAL_MAX = 2 * 1024 * 1024;
  const DB_NAME = 'nestwork';
  const DB_STORE = 'values';
  // chromium turns IndexedDB values over 64 KiB into blobs, which a closing window can lose; whole
  // texts read 4x faster, so only writes at hide are split into smaller pieces.
  const PIECE = 30000;
  const LOCAL = 'local';
  const DB = 'indexeddb';

  const MSG = {
    saved: 'Saved',
    saving: 'Saving…',
    blocked: 'Not saved — storage blocked',
    templateNotKept: 'Storage is full — template not kept',
  };

  // The first key's text sets the stamp. As known here: texts stored and sent, writes in flight
  // (`whole`: unsplit ones), and what waits for another window's write to land.
  function storedValue(keys, stampKey) {
    const none = keys.map(() => null);
    return { keys, stampKey, stamp: null, texts: none, sent: none, pending: 0, whole: 0, waiting: null };
  }

  const PLAN = storedValue([STORAGE_KEY, COLLAPSED_KEY], DOC_STAMP_KEY);
  const LIST = storedValue([TEMPLATES_KEY], TEMPLATES_STAMP_KEY);

  let saveTimer = null;
  let loaded = false;
  // Only the latest plan write's outcome shows.
  let planWrites = 0;
  let db = null;
  // Work awaiting the database; null once it settles.
  let dbQueue = [];
  let onStoredPlan = () => {};

  function storage() {
    // The property itself throws when storage is disabled.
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
    return value === undefined ? null : stored.normalizeDoc(value, true);
  }

  function collapsedFrom(text) {
    const value = parseText(text);
    // No prototype: "constructor" and the like are not entries.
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

  // Whether another window stored other content since our last read or write.
  function storedIsNewer(value) {
    const stamp = readStamp(value);
    const known = value.stamp ? value.stamp.stamp : null;
    if ((stamp ? stamp.stamp : null) !== known) return true;
    // Same content, perhaps moved to the other store.
    if (stamp) value.stamp = stamp;
    return false;
  }

  // --- IndexedDB ---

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

  // A text: head { stamp, pieces } at [key, -1], then pieces at [key, 0], [key, 1]…
  function piecesOf(key) {
    return IDBKeyRange.bound([key, -1], [key, Infinity]);
  }

  function joinPieces(records) {
    const head = records[0];
    if (!head || typeof head !== 'object' || records.length !== head.pieces + 1) return null;
    return { text: records.slice(1).join(''), stamp: head.stamp };
  }

  // Per key { text, stamp } or null; null if the database can't be read.
  function readDb(keys, done) {
    withDb((base) => {
      if (!base) return done(null);
      try {
        const found = keys.map(() => null);
        const tx = base.transaction(DB_STORE, 'readonly');
        keys.forEach((key, i) => {
          const request = tx.objectStore(DB_STORE).getAll(piecesOf(key));
          request.onsuccess = () => {
            found[i] = joinPieces(request.result);
          };
        });
        tx.oncomplete = () => done(found);
        tx.onabort = () => done(null);
      } catch (err) {
        done(null);
      }
    });
  }

  // All requests leave in this task, so a write at hide gets out before the page goes. A throw in
  // `announce` drops the write; a null text removes the key.
  function writeDb(keys, texts, stamp, piece, announce, done) {
    if (!db) {
      withDb((base) => (base ? writeDb(keys, texts, stamp, piece, announce, done) : done(false)));
      return;
    }
    const size = piece || Infinity;
    let tx = null;
    try {
      tx = db.transaction(DB_STORE, 'readwrite');
      const store = tx.objectStore(DB_STORE);
      keys.forEach((key, i) => {
        const text = texts[i];
        store.delete(piecesOf(key));
        if (text == null) return;
        let count = 0;
        for (let at = 0; at < text.length; at += size) store.put(text.slice(at, at + size), [key, count++]);
        store.put({ stamp, pieces: count }, [key, -1]);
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

  // --- reading and writing a value ---

  function removeLocal(keys) {
    try {
      for (const key of keys) storage().removeItem(key);
    } catch (err) { /* nothing to free */ }
  }

  // The texts `stamp` points to, and whether they are its own: a database write is announced
  // before it lands. Local storage, kept until a move lands, fills what the database lacks.
  function readTexts(keys, stamp, done) {
    const readLocal = () => keys.map(readStored);
    if (!stamp || stamp.store !== DB) return done(readLocal(), true);
    readDb(keys, (found) => {
      // An unreadable database holds nothing newer either.
      if (!found) return done(readLocal(), true);
      const texts = found.map((entry, i) => (entry ? entry.text : readStored(keys[i])));
      done(texts, Boolean(found[0]) && found[0].stamp === stamp.stamp);
    });
  }

  function differs(value, texts) {
    return texts.some((text, i) => text !== value.sent[i]);
  }

  function writeStamp(value, record) {
    if (record === null) storage().removeItem(value.stampKey);
    else storage().setItem(value.stampKey, record);
  }

  // Writes changed texts (all if `force`) where they fit, with a new stamp if the first changed.
  function writeValue(value, texts, { hiding = false, force = false }, done) {
    const changed = texts.map((text, i) => force || text !== value.sent[i]);
    const before = value.stamp;
    const stamp = { stamp: texts[0] !== value.sent[0] || !before ? plan.uid() : before.stamp, store: LOCAL };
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
      if (before && before.store === DB) writeDb(value.keys, value.keys.map(() => null), null, 0, () => {}, () => {});
      done(true);
      return;
    }

    const moved = !before || before.store !== DB;
    const keys = value.keys.filter((key, i) => moved || changed[i]);
    // New stamp or store: marked unlanded as the write leaves, so an early reader reads again once
    // it lands. A failure takes it back.
    const claim = stamp.stamp !== (before && before.stamp) || moved ? JSON.stringify({ ...stamp, landed: false }) : null;
    const earlier = readStored(value.stampKey);
    const ours = () => claim !== null && readStored(value.stampKey) === claim;
    value.sent = texts;
    value.pending++;
    if (!hiding) value.whole++;
    writeDb(keys, texts.filter((text, i) => moved || changed[i]), stamp.stamp, hiding ? PIECE : 0, () => {
      if (claim) writeStamp(value, claim);
      value.stamp = stamp;
    }, (ok) => {
      value.pending--;
      if (!hiding) value.whole--;
      try {
        if (ours()) writeStamp(value, ok ? record : earlier);
      } catch (err) { /* the database has it all the same */ }
      if (ok) {
        value.texts = texts;
        // The local copy now only takes room.
        if (moved) removeLocal(value.keys);
      } else {
        if (value.sent === texts) value.sent = value.texts;
        if (value.stamp === stamp) value.stamp = before;
      }
      done(ok);
    });
  }

  // An unlanded write is read again when it lands or at our next write; `then` waits.
  function refresh(value, take, then) {
    const stamp = readStamp(value);
    readTexts(value.keys.slice(0, 1), stamp, ([text], landed) => {
      if (!landed) {
        if (then) value.waiting = then;
        return;
      }
      value.stamp = stamp;
      if (text !== value.texts[0]) {
        value.texts = [text, ...value.texts.slice(1)];
        value.sent = [text, ...value.sent.slice(1)];
        take(text);
      }
      const next = then || value.waiting;
      value.waiting = null;
      if (next) next();
    });
  }

  // --- the plan ---

  // `ready` runs synchronously if IndexedDB holds neither value.
  function loadStored(ready) {
    openDb();
    let left = 2;
    const read = (value) => {
      const stamp = readStamp(value);
      readTexts(value.keys, stamp, (texts) => {
        Object.assign(value, { stamp, texts, sent: texts });
        if (--left) return;
        state.doc = docFrom(PLAN.texts[0]) || plan.starterDoc();
        state.collapsed = collapsedFrom(PLAN.texts[1]);
        state.savedTemplates = templatesFrom(LIST.texts[0]);
        loaded = true;
        ready();
      });
    };
    read(PLAN);
    read(LIST);
  }

  function setSaveState(text) {
    el.saveState.textContent = text;
  }

  function save() {
    setSaveState(MSG.saving);
    clearTimeout(saveTimer);
    saveTimer = setTimeout(flushSave, SAVE_DELAY);
  }

  // A plan another window saved meanwhile is taken first, keeping our change one undo away. At
  // hide, a whole-text write in flight goes again in pieces.
  function flushSave(hiding) {
    clearTimeout(saveTimer);
    saveTimer = null;
    if (!loaded) return;
    if (storedIsNewer(PLAN)) {
      refresh(PLAN, takePlan, () => flushSave(hiding));
      return;
    }
    const texts = [JSON.stringify(state.doc), JSON.stringify(state.collapsed)];
    const again = hiding === true && PLAN.whole > 0;
    if (!differs(PLAN, texts) && !again) {
      // A write in flight reports its own outcome.
      if (!PLAN.pending) setSaveState(MSG.saved);
      return;
    }
    const serial = ++planWrites;
    writeValue(PLAN, texts, { hiding: hiding === true, force: again }, (ok) => {
      if (serial === planWrites && !saveTimer) setSaveState(ok ? MSG.saved : MSG.blocked);
    });
  }

  function takePlan(text) {
    const doc = docFrom(text);
    if (doc) onStoredPlan(doc);
  }

  // --- saved templates ---

  function takeTemplates(text) {
    state.savedTemplates = templatesFrom(text);
  }

  function refreshSavedTemplates(then) {
    if (storedIsNewer(LIST)) refresh(LIST, takeTemplates, then);
    else then();
  }

  // Keeps other windows' saves; a failed write restores the list and says so.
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
      if (differs(LIST, [text])) writeValue(LIST, [text], {}, written);
      else written(true);
    };
    refreshSavedTemplates(apply);
  }

  function onStorageEvent(event) {
    if (!loaded) return;
    if (event.key === DOC_STAMP_KEY && storedIsNewer(PLAN)) refresh(PLAN, takePlan, null);
    else if (event.key === TEMPLATES_STAMP_KEY && storedIsNewer(LIST)) refresh(LIST, takeTemplates, null);
  }

  // A template list sent whole goes again in pieces.
  function writeOnHide() {
    flushSave(true);
    if (LIST.whole > 0) writeValue(LIST, LIST.sent, { hiding: true, force: true }, () => {});
  }

  function registerStorageHandlers(takeOther) {
    onStoredPlan = takeOther;
    window.addEventListener('pagehide', writeOnHide);
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden') writeOnHide();
    });
    window.addEventListener('storage', onStorageEvent);
  }

  return { loadStored, save, flushSave, refreshSavedTemplates, changeSavedTemplates, registerStorageHandlers };
});
