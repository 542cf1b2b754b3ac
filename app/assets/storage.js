// Nestwork storage.js: the plan with its collapse map, and the saved templates, in the browser profile:
// in local storage where they fit, else in IndexedDB. Each value's stamp changes with its content, so
// that a window sees and takes what another saved, and never writes over it.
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
  // Local storage holds about 5 Mi characters per origin: both values fit below 2 Mi each.
  const LOCAL_MAX = 2 * 1024 * 1024;
  const DB_NAME = 'nestwork';
  const DB_STORE = 'values';
  // chromium sends an IndexedDB value above 64 KiB as a blob, which a closing window can lose; pieces
  // of 30,000 units travel in the write. Whole texts read back four times faster: only a write while
  // the page is hidden or going is cut.
  const PIECE = 30000;
  const LOCAL = 'local';
  const DB = 'indexeddb';

  const MSG = {
    saved: 'Saved',
    saving: 'Saving…',
    blocked: 'Not saved — storage blocked',
    templateNotKept: 'Storage is full — template not kept',
  };

  // A stored value: its keys (the first one's text decides the stamp), its stamp key, and as this
  // window knows them: the stamp { stamp, store }, the stored and the last sent texts, the writes on
  // their way (and of them, those whole), and what waits for another window's write to land.
  function storedValue(keys, stampKey) {
    const none = keys.map(() => null);
    return { keys, stampKey, stamp: null, texts: none, sent: none, pending: 0, whole: 0, waiting: null };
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

  // A text is a head { stamp, pieces } under [key, -1], then its pieces under [key, 0], [key, 1]…
  function piecesOf(key) {
    return IDBKeyRange.bound([key, -1], [key, Infinity]);
  }

  function joinPieces(records) {
    const head = records[0];
    if (!head || typeof head !== 'object' || records.length !== head.pieces + 1) return null;
    return { text: records.slice(1).join(''), stamp: head.stamp };
  }

  // Per key { text, stamp } or null; null for all when the database cannot be read.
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

  // Every request goes out in this task, so that a write at page hide leaves before the page goes;
  // `announce` runs before the commit (if it throws, the write is dropped). A null text removes the key.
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

  // ---------- reading and writing a value ----------

  function removeLocal(keys) {
    try {
      for (const key of keys) storage().removeItem(key);
    } catch (err) { /* nothing to free */ }
  }

  // The texts from where `stamp` says, and whether they are the stamp's: a database write is announced
  // before it lands. What the database lacks comes from local storage, where a value stays until moved.
  function readTexts(keys, stamp, done) {
    const readLocal = () => keys.map(readStored);
    if (!stamp || stamp.store !== DB) return done(readLocal(), true);
    readDb(keys, (found) => {
      // A database that cannot be read holds nothing newer either.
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

  // Writes the texts that differ from those last sent (all with `force`) where the value fits, with a
  // new stamp when the first text changed; `done(ok)` once the store has them.
  function writeValue(value, texts, { hiding = false, force = false }, done) {
    const changed = texts.map((text, i) => force || text !== value.sent[i]);
    const before = value.stamp;
    const stamp = { stamp: texts[0] !== value.sent[0] || !before ? TM.uid() : before.stamp, store: LOCAL };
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
    // New content or a new place is announced as the write leaves, marked as on its way, and again
    // when it has landed, so that a window that read too early reads again. A failure takes it back.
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
        // The copy in local storage is only room taken now.
        if (moved) removeLocal(value.keys);
      } else {
        if (value.sent === texts) value.sent = value.texts;
        if (value.stamp === stamp) value.stamp = before;
      }
      done(ok);
    });
  }

  // Hands what another window stored to `take`, then runs `then`. A write not landed yet is read again
  // when it lands or at this window's next write; `then` waits.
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

  // ---------- the plan ----------

  // Start-up: reads both values, then calls `ready`, at once when IndexedDB holds neither.
  function loadStored(ready) {
    openDb();
    let left = 2;
    const read = (value) => {
      const stamp = readStamp(value);
      readTexts(value.keys, stamp, (texts) => {
        Object.assign(value, { stamp, texts, sent: texts });
        if (--left) return;
        state.doc = docFrom(PLAN.texts[0]) || TM.starterDoc();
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

  // Writes plan and collapse map when they changed. A plan another window saved meanwhile is taken
  // first, so that this window's change stays one undo step away. While the page is hidden or going,
  // a whole-text write still on its way goes again in pieces.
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
      // A write still on its way tells its own outcome.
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

  // ---------- saved templates ----------

  function takeTemplates(text) {
    state.savedTemplates = templatesFrom(text);
  }

  // Runs `then` once the list in memory is the newest stored one.
  function refreshSavedTemplates(then) {
    if (storedIsNewer(LIST)) refresh(LIST, takeTemplates, then);
    else then();
  }

  // Applies `change` (list to new list) to the newest stored list, keeping what another window saved,
  // and writes at once; a failed write leaves the list as it was and says so.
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

  // The page is hidden or going: the plan is written at once, and a template list sent whole goes again
  // in pieces.
  function writeOnHide() {
    flushSave(true);
    if (LIST.whole > 0) writeValue(LIST, LIST.sent, { hiding: true, force: true }, () => {});
  }

  // Writes at once when the page goes away or is hidden; `takeOther` receives plans other windows save.
  function registerStorageHandlers(takeOther) {
    onStoredPlan = takeOther;
    window.addEventListener('pagehide', writeOnHide);
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden') writeOnHide();
    });
    window.addEventListener('storage', onStorageEvent);
  }

  P.storage = { loadStored, save, flushSave, refreshSavedTemplates, changeSavedTemplates, registerStorageHandlers };
})(window.Planner);
