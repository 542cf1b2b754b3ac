// Nestwork page/storage.js: the plans, their collapse maps and the saved templates in local storage,
// IndexedDB when too big. Each plan has keys of its own; each stored plan carries the stamp of its save
// and the stamps it was built on, so that a window finding another's save carries its own changes onto
// it instead of writing over it. What cannot be read is never written over.
Planner.part('storage', ['plan', 'stored', 'rebase', 'elements', 'state', 'services'],
  function (plan, stored, rebase, el, state, services) {
    'use strict';

    const { showToast } = services;

    const PREFIX = 'nestwork.planner.';
    const TEMPLATES_KEY = PREFIX + 'templates.v1';
    const TEMPLATES_STAMP_KEY = PREFIX + 'templates-stamp.v1';
    // The plan in use, opened at the next start.
    const CURRENT_KEY = PREFIX + 'current.v1';
    const PLAN_KEY_RE = /^nestwork\.planner\.doc(?:-stamp)?\.(?:([0-9a-z]+)\.)?v1$/;
    const SAVE_DELAY = 300;
    // How often an open rename box is looked at, to write once it closes.
    const RENAME_POLL = 50;
    // Local storage: ~5 Mi characters per origin, room for a plan and its map at 2 Mi.
    const LOCAL_MAX = 2 * 1024 * 1024;
    // Plans this small are written at once: nothing waits for a closing window.
    const SMALL_ENTRIES = 1000;
    const SMALL_CHARS = 256 * 1024;
    const DB_NAME = 'nestwork';
    const DB_STORE = 'values';
    // A database that has not answered by then (a blocked upgrade, a browser that hangs) counts as absent.
    const DB_WAIT = 5000;
    // chromium turns IndexedDB values over 64 KiB into blobs, which a closing window can lose; whole
    // texts read 4x faster, so only writes at hide are split into smaller pieces.
    const PIECE = 30000;
    const LOCAL = 'local';
    const DB = 'indexeddb';
    // Stamps a save names as built on, and own saves remembered.
    const LINEAGE = 32;
    // Characters at the end of a stored plan that hold its stamps: LINEAGE ids and their punctuation.
    const SAVED_TAIL = 64 * LINEAGE;
    // Own saved changes kept until another window's save shows it has them.
    const KEPT_CHUNKS = 30;

    const MSG = {
      saved: 'Saved',
      saving: 'Saving…',
      blocked: 'Not saved — storage blocked',
      tooBig: 'Not saved — the plan is too big to store',
      templateNotKept: 'Storage is full — template not kept',
      templatesUnread: 'Saved templates cannot be read — template not kept',
    };

    let saveTimer = null;
    let loaded = false;
    // Only the latest plan write's outcome shows.
    let planWrites = 0;
    let db = null;
    // Work awaiting the database; null once it settles.
    let dbQueue = [];
    const hooks = { beforeTake: () => {}, take: () => {}, listChanged: () => {} };

    // --- local storage ---

    // Throws when storage cannot be read (the property itself when it is disabled).
    function getLocal(key) {
      return window.localStorage.getItem(key);
    }

    function readLocal(key) {
      try {
        return getLocal(key);
      } catch (err) {
        return null;
      }
    }

    function setLocal(key, value) {
      window.localStorage.setItem(key, value);
    }

    function removeLocal(keys) {
      try {
        for (const key of keys) window.localStorage.removeItem(key);
      } catch (err) { /* nothing to free */ }
    }

    // Back to what it was before a write that failed; no earlier value is no value.
    function putBack(key, earlier) {
      try {
        if (earlier === null) window.localStorage.removeItem(key);
        else setLocal(key, earlier);
      } catch (err) {
        removeLocal([key]);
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

    // A stamp record: { stamp, store, name, folders, files, changed }, or null.
    function recordFrom(text) {
      const value = parseText(text);
      return value && typeof value.stamp === 'string' ? value : null;
    }

    function planKeys(id) {
      const tail = id ? '.' + id + '.v1' : '.v1';
      return { doc: PREFIX + 'doc' + tail, collapsed: PREFIX + 'collapsed' + tail, stamp: PREFIX + 'doc-stamp' + tail };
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

    // --- IndexedDB ---

    function openDb() {
      let timer = 0;
      const settle = (base) => {
        clearTimeout(timer);
        if (!dbQueue) {
          if (base) base.close();
          return;
        }
        db = base;
        // Another window's upgrade waits for no one: close, and open again behind it.
        if (db) {
          db.onversionchange = () => {
            db.close();
            db = null;
            dbQueue = [];
            openDb();
          };
        }
        const queue = dbQueue;
        dbQueue = null;
        for (const use of queue) use(db);
      };
      const request = (version) => {
        try {
          const open = version ? window.indexedDB.open(DB_NAME, version) : window.indexedDB.open(DB_NAME);
          open.onupgradeneeded = () => {
            if (!open.result.objectStoreNames.contains(DB_STORE)) open.result.createObjectStore(DB_STORE);
          };
          open.onsuccess = () => {
            const base = open.result;
            if (base.objectStoreNames.contains(DB_STORE)) return settle(base);
            // Made by someone else without our store: one version up makes it.
            base.close();
            if (!version) request(base.version + 1);
            else settle(null);
          };
          open.onerror = () => settle(null);
          // An upgrade blocked by another window: the time limit decides.
          open.onblocked = () => {};
        } catch (err) {
          settle(null);
        }
      };
      timer = setTimeout(() => settle(null), DB_WAIT);
      request(0);
    }

    // A database given up on is asked again, under the same time limit.
    function withDb(use) {
      if (!dbQueue && !db) {
        dbQueue = [];
        openDb();
      }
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
      return records.slice(1).join('');
    }

    // Per key its text or null; null if the database cannot be read.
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
          if (text.length <= size) store.put(text, [key, count++]);
          else for (let at = 0; at < text.length; at += size) store.put(text.slice(at, at + size), [key, count++]);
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

    function removeDb(keys) {
      writeDb(keys, keys.map(() => null), null, 0, () => {}, () => {});
    }

    // --- stored plans ---

    // The stamp a stored plan text carries, read from its end without parsing the plan: { stamp, past }.
    // It is the last member, within its last few hundred characters.
    function savedOf(text) {
      if (typeof text !== 'string') return null;
      const tail = text.length > SAVED_TAIL ? text.slice(-SAVED_TAIL) : text;
      const at = tail.lastIndexOf('"saved":');
      const value = at < 0 ? undefined : parseText(tail.slice(at + 8, -1));
      return value && typeof value.stamp === 'string' && Array.isArray(value.past) ? value : null;
    }

    // A slot's stored plan: { text, collapsedText, saved } (text null when there is none), or null
    // when it cannot be read now. A move not landed in the database is still in local storage.
    function readPlanTexts(keys, record, done) {
      const fromLocal = () => {
        try {
          return { text: getLocal(keys.doc), collapsedText: getLocal(keys.collapsed) };
        } catch (err) {
          return null;
        }
      };
      // A text stored before stamps went into it names no stamp.
      const finish = (found) => {
        if (found) found.saved = savedOf(found.text);
        done(found);
      };
      if (!record || record.store !== DB) return finish(fromLocal());
      readDb([keys.doc, keys.collapsed], (texts) => {
        if (!texts) return finish(null);
        if (texts[0] === null) return finish(fromLocal());
        finish({ text: texts[0], collapsedText: texts[1] });
      });
    }

    // What a stored text holds: { doc } or { problem: 'unreadable' | 'newer' }.
    function planFrom(text, idsLater) {
      const value = parseText(text);
      if (!value || typeof value !== 'object' || Array.isArray(value)) return { problem: 'unreadable' };
      if (typeof value.version === 'number' && value.version > 1) return { problem: 'newer' };
      const root = value.root;
      const doc = value.version === 1 && root && typeof root === 'object' && !Array.isArray(root) ?
        stored.normalizeDoc(value, true, idsLater) : null;
      return doc ? { doc } : { problem: 'unreadable' };
    }

    // The plan of a slot as a window takes it: { doc, collapsed, lineage, size, raw, collapsedText }
    // or { problem: 'none' | 'unreadable' | 'newer' | 'unavailable' | 'unread', name }.
    function readPlan(id, done, idsLater) {
      const keys = planKeys(id);
      let raw;
      try {
        raw = getLocal(keys.stamp);
      } catch (err) {
        return done({ problem: 'unread' });
      }
      const record = recordFrom(raw);
      const name = record && typeof record.name === 'string' ? record.name : '';
      readPlanTexts(keys, record, (found) => {
        if (!found) return done({ problem: record && record.store === DB ? 'unavailable' : 'unread', name });
        if (found.text == null || found.text === '') return done({ problem: 'none', raw });
        const read = planFrom(found.text, idsLater);
        if (read.problem) return done({ problem: read.problem, name });
        const saved = found.saved;
        done({
          // No map stored is as good as an empty one: nothing to write for it.
          doc: read.doc, collapsed: collapsedFrom(found.collapsedText),
          collapsedText: found.collapsedText == null ? '{}' : found.collapsedText,
          lineage: saved ? [saved.stamp].concat(saved.past) : [], size: found.text.length, raw,
        });
      });
    }

    // The plan ids stored: the stamp keys and the first plan's own key. Throws when storage cannot be read.
    function listPlanIds() {
      const ids = new Set();
      const local = window.localStorage;
      for (let i = 0; i < local.length; i++) {
        const match = PLAN_KEY_RE.exec(local.key(i) || '');
        if (match) ids.add(match[1] || '');
      }
      return [...ids];
    }

    function readCurrentId() {
      const value = parseText(getLocal(CURRENT_KEY));
      return typeof value === 'string' ? value : null;
    }

    // --- the plan in use ---

    function openSlot(id) {
      return {
        id, keys: planKeys(id),
        // The stamp record as last read or written, and the stored map's text (small).
        seen: null, collapsedText: null,
        // Stamps this plan is built on, newest first; own saves remembered.
        lineage: [], own: [],
        // Own changes since what was last taken: { undos, stamps, written }.
        chunks: [],
        edits: 0, sentEdits: 0, writtenEdits: 0, sentCollapsed: null,
        size: 0, store: LOCAL, pending: 0, whole: 0, checking: null, currentWritten: false,
        summary: null, stored: false, gone: false, textWaiting: false,
      };
    }

    let open = openSlot('');

    function adopt(id, read) {
      open = openSlot(id);
      if (read && read.doc) {
        open.seen = read.raw;
        open.lineage = read.lineage.slice(0, LINEAGE);
        open.size = read.size;
        open.collapsedText = open.sentCollapsed = read.collapsedText;
        open.stored = true;
      } else if (read) {
        open.seen = read.raw || null;
      }
      const record = recordFrom(open.seen);
      if (record) open.store = record.store === DB ? DB : LOCAL;
    }

    function setSaveState(text) {
      el.saveState.textContent = text;
    }

    // At most SMALL_ENTRIES counted: the walk stops there.
    function isSmall() {
      if (open.size > SMALL_CHARS) return false;
      const stack = [state.doc.root];
      let count = 0;
      while (stack.length) {
        const n = stack.pop();
        if (++count > SMALL_ENTRIES) return false;
        for (let i = 0; i < n.children.length; i++) stack.push(n.children[i]);
      }
      return true;
    }

    // `change`: the undo record of a change to the plan; none for the collapse map.
    function save(change) {
      if (change) noteChange(change);
      setSaveState(MSG.saving);
      clearTimeout(saveTimer);
      saveTimer = null;
      if (isSmall()) queueMicrotask(flushSave);
      else saveTimer = setTimeout(flushSave, SAVE_DELAY);
    }

    function noteChange(undo) {
      open.edits++;
      let chunk = open.chunks[open.chunks.length - 1];
      if (!chunk || chunk.written) {
        chunk = { undos: [], stamps: [], written: false };
        open.chunks.push(chunk);
      }
      const last = chunk.undos[chunk.undos.length - 1];
      // Keys typed in one note: its first record already takes it back.
      if (last && undo.op === 'note' && last.op === 'note' && last.id === undo.id) return;
      chunk.undos.push(undo);
    }

    // The plan as stored: the document with the stamp of this save and those it is built on.
    function planText(stamp) {
      return JSON.stringify(Object.assign({}, state.doc, { saved: { stamp, past: open.lineage.slice(0, LINEAGE - 1) } }));
    }

    // Another window's save is taken first, with this window's own changes on top. At hide, a
    // whole-text write in flight goes again in pieces. `sent()` once the write has left.
    function flushSave(hiding, sent) {
      clearTimeout(saveTimer);
      saveTimer = null;
      const left = typeof sent === 'function' ? sent : () => {};
      if (!loaded || open.gone) return left();
      if (hiding !== true && heldByRename()) return left();
      if (checkStored(() => flushSave(hiding, left))) return undefined;
      const collapsedText = JSON.stringify(state.collapsed);
      const again = hiding === true && open.whole > 0;
      const docChanged = open.edits !== open.sentEdits || again || !open.stored;
      if (!docChanged && collapsedText === open.sentCollapsed) {
        // A write in flight reports its own outcome.
        if (!open.pending) setSaveState(MSG.saved);
        return left();
      }
      const stamp = plan.uid();
      let text = null;
      if (docChanged) {
        try {
          text = planText(stamp);
        } catch (err) {
          // Longer than the longest string the browser makes: the stored plan stays as it was.
          setSaveState(MSG.tooBig);
          return left();
        }
      }
      const serial = ++planWrites;
      writePlan(text, collapsedText, stamp, hiding === true, (ok) => {
        if (serial === planWrites && !saveTimer) setSaveState(ok ? MSG.saved : MSG.blocked);
      });
      return left();
    }

    function summaryOf() {
      if (!open.summary || isSmall()) {
        const stats = plan.countStats(state.doc.root);
        open.summary = { folders: stats.folders, files: stats.files };
      }
      return open.summary;
    }

    // A big plan's counts for the next record, when the page is idle.
    function countLater() {
      const idle = window.requestIdleCallback || ((fn) => setTimeout(fn, 50));
      idle(() => {
        open.summary = null;
        summaryOf();
      });
    }

    // `text` null: the plan is as stored, only the map changed.
    function writePlan(text, collapsedText, stamp, hiding, done) {
      const slot = open;
      const earlier = slot.seen;
      const before = recordFrom(earlier);
      const size = text === null ? slot.size : text.length;
      // Only a new text moves: the map alone stays where the plan is.
      const store = text === null ? slot.store : size + collapsedText.length > LOCAL_MAX ? DB : LOCAL;
      const moved = store !== slot.store;
      const record = text === null ? before : Object.assign({ stamp, store, name: state.doc.root.name }, summaryOf(),
        { changed: Date.now() });
      const edits = slot.edits;
      // Chunks this save carries, marked as it leaves and unmarked if it fails.
      const carried = text === null ? [] : slot.chunks.filter((chunk) => !chunk.written);
      for (const chunk of carried) {
        chunk.stamps.push(stamp);
        chunk.written = true;
      }
      if (text !== null) {
        slot.sentEdits = edits;
        remember(slot, stamp);
      }
      slot.sentCollapsed = collapsedText;
      const failed = () => {
        for (const chunk of carried) {
          chunk.stamps.pop();
          chunk.written = false;
        }
        if (slot.sentEdits === edits) slot.sentEdits = slot.writtenEdits;
        if (slot.sentCollapsed === collapsedText) slot.sentCollapsed = slot.collapsedText;
      };
      const landed = (recordText) => {
        if (text !== null) {
          slot.writtenEdits = edits;
          slot.size = size;
          slot.seen = recordText;
          slot.stored = true;
          trimChunks(slot);
          if (store === DB && !isSmall()) countLater();
        }
        slot.collapsedText = collapsedText;
        slot.store = store;
        writeCurrent(slot);
      };

      if (store === LOCAL) {
        const recordText = JSON.stringify(record);
        try {
          // The record first: put back if the plan cannot follow, it never names a plan not stored.
          if (text !== null) setLocal(slot.keys.stamp, recordText);
        } catch (err) {
          failed();
          return done(false);
        }
        try {
          if (text !== null) setLocal(slot.keys.doc, text);
        } catch (err) {
          putBack(slot.keys.stamp, earlier);
          failed();
          return done(false);
        }
        const mapChanged = moved || collapsedText !== slot.collapsedText;
        landed(text !== null ? recordText : earlier);
        if (moved) removeDb([slot.keys.doc, slot.keys.collapsed]);
        try {
          if (mapChanged) setLocal(slot.keys.collapsed, collapsedText);
        } catch (err) {
          // The plan is stored; its folders' state is not.
          slot.sentCollapsed = slot.collapsedText = null;
          return done(false);
        }
        return done(true);
      }

      // The database: the record, marked unlanded, goes as the write leaves, so that a window closing
      // meanwhile still names the store its plan went to; final once it has landed.
      const keys = [];
      const texts = [];
      if (text !== null) {
        keys.push(slot.keys.doc);
        texts.push(text);
      }
      if (moved || text === null || collapsedText !== slot.collapsedText) {
        keys.push(slot.keys.collapsed);
        texts.push(collapsedText);
      }
      const recordText = JSON.stringify(record);
      const claim = text === null ? null : JSON.stringify(Object.assign({}, record, { landed: false }));
      slot.pending++;
      if (!hiding) slot.whole++;
      writeDb(keys, texts, record.stamp, hiding ? PIECE : 0, () => {
        if (claim === null) return;
        setLocal(slot.keys.stamp, claim);
        slot.seen = claim;
      }, (ok) => {
        slot.pending--;
        if (!hiding) slot.whole--;
        if (claim !== null && readLocal(slot.keys.stamp) === claim) {
          if (ok) {
            try {
              setLocal(slot.keys.stamp, recordText);
            } catch (err) { /* the database has it all the same */ }
          } else {
            putBack(slot.keys.stamp, earlier);
          }
        }
        if (!ok) {
          if (slot.seen === claim) slot.seen = earlier;
          failed();
          return done(false);
        }
        if (claim === null || slot.seen === claim) landed(claim === null ? slot.seen : recordText);
        else landed(slot.seen);
        // The local copy now only takes room.
        if (moved) removeLocal([slot.keys.doc, slot.keys.collapsed]);
        done(true);
      });
    }

    function remember(slot, stamp) {
      slot.lineage.unshift(stamp);
      if (slot.lineage.length > LINEAGE) slot.lineage.length = LINEAGE;
      slot.own.unshift(stamp);
      if (slot.own.length > LINEAGE) slot.own.length = LINEAGE;
    }

    // Saved changes no later save of another window has shown it has: only the latest are kept.
    function trimChunks(slot) {
      let written = 0;
      for (let i = slot.chunks.length - 1; i >= 0; i--) {
        if (slot.chunks[i].written && ++written > KEPT_CHUNKS) {
          slot.chunks.splice(0, i + 1);
          break;
        }
      }
    }

    function writeCurrent(slot) {
      if (slot.currentWritten) return;
      try {
        setLocal(CURRENT_KEY, JSON.stringify(slot.id));
        slot.currentWritten = true;
      } catch (err) { /* the next start opens another plan */ }
    }

    // --- another window's saves ---

    let renameWait = null;

    // An open rename box holds writes and other windows' plans back, so that what is typed stays; both
    // follow once it closes (its name then on top).
    function heldByRename() {
      if (state.editingId == null) return false;
      if (renameWait === null) {
        const retry = () => {
          renameWait = null;
          if (state.editingId != null) renameWait = setTimeout(retry, RENAME_POLL);
          else flushSave();
        };
        renameWait = setTimeout(retry, RENAME_POLL);
      }
      return true;
    }

    // Reads the plan in use again when its stamp record changed; true when `then` waits for that.
    function checkStored(then) {
      const slot = open;
      if (slot.checking) {
        if (then) slot.checking.push(then);
        return true;
      }
      let raw;
      try {
        raw = getLocal(slot.keys.stamp);
      } catch (err) {
        return false;
      }
      // A text that changed while a rename box was open.
      if (slot.textWaiting) {
        slot.textWaiting = false;
        const text = readLocal(slot.keys.doc);
        if (text) takeStored(text, savedOf(text));
      }
      if (raw === slot.seen) return false;
      slot.checking = then ? [then] : [];
      readPlanTexts(slot.keys, recordFrom(raw), (found) => {
        const waiting = slot.checking;
        slot.checking = null;
        if (slot !== open) return;
        slot.seen = raw;
        if (found && found.text) takeStored(found.text, found.saved);
        for (const next of waiting) next();
      });
      return true;
    }

    // Another window's plan, unless it is one this window has: this window's changes it lacks go on top.
    function takeStored(text, saved) {
      const slot = open;
      // A text without a stamp is one this window started from, or of a version that knows none.
      if (!saved || slot.lineage.includes(saved.stamp) || slot.own.includes(saved.stamp)) return;
      const read = planFrom(text, false);
      if (!read.doc) return;
      const past = [saved.stamp].concat(saved.past);
      // An open rename goes in first, as a change of this window.
      hooks.beforeTake();
      let last = -1;
      slot.chunks.forEach((chunk, i) => {
        if (chunk.stamps.some((s) => past.includes(s))) last = i;
      });
      const mine = slot.chunks.slice(last + 1);
      const undos = [];
      const owner = [];
      mine.forEach((chunk, i) => {
        for (const undo of chunk.undos) {
          undos.push(undo);
          owner.push(i);
        }
        chunk.undos = [];
        chunk.written = false;
      });
      let doc = read.doc;
      let refused = [];
      let carried = false;
      if (undos.length) {
        const changes = rebase.unwind(state.doc, undos);
        const result = rebase.replay(read.doc, changes);
        doc = result.doc;
        refused = result.refused;
        // Each change's new undo record back to the chunk it came from.
        result.undos.forEach((undo, i) => {
          if (!undo) return;
          mine[owner[changes[i].at]].undos.push(undo);
          carried = true;
        });
      }
      slot.chunks = mine.filter((chunk) => chunk.undos.length || chunk.stamps.length);
      slot.lineage = past.slice(0, LINEAGE);
      slot.size = text.length;
      if (carried) slot.edits++;
      else slot.sentEdits = slot.writtenEdits = slot.edits;
      hooks.take(doc, refused);
      if (carried) save();
      else if (!slot.pending) setSaveState(MSG.saved);
    }

    // --- start-up ---

    // ready(problem): null, or { kind, id, name } for a stored plan that could not be opened and stays
    // as it is; the page then works on a new plan. Synchronous if IndexedDB holds nothing needed.
    function loadStored(ready) {
      openDb();
      let left = 2;
      let problem = null;
      const finish = () => {
        if (--left) return;
        loaded = true;
        ready(problem);
      };
      let ids = null;
      let wanted = null;
      try {
        ids = listPlanIds();
        wanted = readCurrentId();
      } catch (err) {
        ids = null;
      }
      const fresh = (kind, name) => {
        problem = kind === 'none' ? null : { kind, id: kind === 'unread' ? null : chosen, name: name || '' };
        adopt(problem ? plan.uid() : chosen, null);
        state.doc = plan.starterDoc();
        state.collapsed = Object.create(null);
      };
      const chosen = ids ? choosePlan(ids, wanted) : '';
      if (ids === null) {
        fresh('unread');
        finish();
      } else {
        readPlan(chosen, (read) => {
          if (read.doc) {
            adopt(chosen, read);
            state.doc = read.doc;
            state.collapsed = read.collapsed;
          } else {
            fresh(read.problem, read.name);
          }
          finish();
        }, true);
      }
      loadTemplates(finish);
    }

    // The plan in use at the last close, else the first plan, else the one changed last.
    function choosePlan(ids, wanted) {
      if (wanted !== null && ids.includes(wanted)) return wanted;
      if (!ids.length || ids.includes('')) return '';
      let best = ids[0];
      let bestTime = -1;
      for (const id of ids) {
        const record = recordFrom(readLocal(planKeys(id).stamp));
        const time = record && typeof record.changed === 'number' ? record.changed : 0;
        if (time > bestTime) {
          best = id;
          bestTime = time;
        }
      }
      return best;
    }

    // --- saved templates ---

    const LIST = { seen: null, readable: true, store: LOCAL, pending: 0, whole: 0, wholeText: null };

    function readTemplates(done) {
      let raw;
      try {
        raw = getLocal(TEMPLATES_STAMP_KEY);
      } catch (err) {
        return done(null, undefined);
      }
      const record = recordFrom(raw);
      const fromLocal = () => {
        try {
          return getLocal(TEMPLATES_KEY);
        } catch (err) {
          return undefined;
        }
      };
      if (!record || record.store !== DB) return done(raw, fromLocal());
      readDb([TEMPLATES_KEY], (texts) => {
        if (!texts) return done(raw, undefined);
        done(raw, texts[0] === null ? fromLocal() : texts[0]);
      });
    }

    function loadTemplates(done) {
      readTemplates((raw, text) => {
        LIST.seen = raw;
        LIST.readable = text !== undefined;
        const record = recordFrom(raw);
        LIST.store = record && record.store === DB ? DB : LOCAL;
        state.savedTemplates = LIST.readable ? templatesFrom(text) : [];
        done();
      });
    }

    function refreshSavedTemplates(then) {
      const raw = readLocal(TEMPLATES_STAMP_KEY);
      if (raw === LIST.seen && LIST.readable) return then();
      readTemplates((seen, text) => {
        if (text !== undefined) {
          LIST.seen = seen;
          LIST.readable = true;
          state.savedTemplates = templatesFrom(text);
        }
        then();
      });
    }

    // Keeps other windows' saves; a failed write restores the list and says so. A list that could not
    // be read is never written over.
    function changeSavedTemplates(change, done) {
      refreshSavedTemplates(() => {
        if (!LIST.readable) {
          showToast(MSG.templatesUnread);
          done(false);
          return;
        }
        const before = state.savedTemplates;
        const next = change(before);
        state.savedTemplates = next;
        writeTemplates(JSON.stringify(next), false, (ok) => {
          if (!ok) {
            if (state.savedTemplates === next) state.savedTemplates = before;
            showToast(MSG.templateNotKept);
          }
          done(ok);
        });
      });
    }

    function writeTemplates(text, hiding, done) {
      const earlier = LIST.seen;
      const store = text.length > LOCAL_MAX ? DB : LOCAL;
      const moved = store !== LIST.store;
      const recordText = JSON.stringify({ stamp: plan.uid(), store });
      if (store === LOCAL) {
        // The list carries no stamp of its own: it goes first, and back if its stamp cannot follow, so
        // that a window reading the new stamp finds the new list.
        const before = readLocal(TEMPLATES_KEY);
        try {
          setLocal(TEMPLATES_KEY, text);
        } catch (err) {
          return done(false);
        }
        try {
          setLocal(TEMPLATES_STAMP_KEY, recordText);
        } catch (err) {
          putBack(TEMPLATES_KEY, before);
          return done(false);
        }
        LIST.seen = recordText;
        if (moved) removeDb([TEMPLATES_KEY]);
        LIST.store = LOCAL;
        return done(true);
      }
      const record = JSON.parse(recordText);
      const claim = JSON.stringify(Object.assign({}, record, { landed: false }));
      LIST.pending++;
      if (!hiding) {
        LIST.whole++;
        LIST.wholeText = text;
      }
      writeDb([TEMPLATES_KEY], [text], record.stamp, hiding ? PIECE : 0, () => setLocal(TEMPLATES_STAMP_KEY, claim), (ok) => {
        LIST.pending--;
        if (!hiding && !--LIST.whole) LIST.wholeText = null;
        const ours = readLocal(TEMPLATES_STAMP_KEY) === claim;
        if (ours) {
          if (ok) {
            try {
              setLocal(TEMPLATES_STAMP_KEY, recordText);
            } catch (err) { /* the database has it all the same */ }
          } else {
            putBack(TEMPLATES_STAMP_KEY, earlier);
          }
        }
        if (ok) {
          LIST.seen = ours ? recordText : readLocal(TEMPLATES_STAMP_KEY);
          LIST.store = DB;
          if (moved) removeLocal([TEMPLATES_KEY]);
        }
        done(ok);
      });
    }

    // --- the list of plans ---

    function currentId() {
      return open.id;
    }

    // Every stored plan but the one in use: { id, record } (record null when its key tells nothing).
    function listStored() {
      let ids;
      try {
        ids = listPlanIds();
      } catch (err) {
        return [];
      }
      return ids.filter((id) => id !== open.id).map((id) => ({ id, record: recordFrom(readLocal(planKeys(id).stamp)) }));
    }

    // Writes a plan at once under a new id, or under `id` on top of the stored plan of `lineage`;
    // done(what readPlan gives for it) or done(null).
    function storePlan(doc, collapsed, done, id, lineage) {
      const planId = id === undefined ? plan.uid() : id;
      const keys = planKeys(planId);
      const stamp = plan.uid();
      const past = (lineage || []).slice(0, LINEAGE - 1);
      let text;
      try {
        text = JSON.stringify(Object.assign({}, doc, { saved: { stamp, past } }));
      } catch (err) {
        return done(null);
      }
      const collapsedText = JSON.stringify(collapsed);
      const stats = plan.countStats(doc.root);
      const record = { stamp, store: text.length + collapsedText.length > LOCAL_MAX ? DB : LOCAL, name: doc.root.name,
        folders: stats.folders, files: stats.files, changed: Date.now() };
      const raw = JSON.stringify(record);
      const earlier = readLocal(keys.stamp);
      const read = {
        id: planId, doc, collapsed, collapsedText, raw,
        lineage: [stamp].concat(past), size: text.length,
      };
      if (record.store === LOCAL) {
        try {
          setLocal(keys.stamp, raw);
          setLocal(keys.doc, text);
          setLocal(keys.collapsed, collapsedText);
        } catch (err) {
          putBack(keys.stamp, earlier);
          return done(null);
        }
        removeDb([keys.doc, keys.collapsed]);
        return done(read);
      }
      writeDb([keys.doc, keys.collapsed], [text, collapsedText], stamp, 0, () => setLocal(keys.stamp, raw), (ok) => {
        if (!ok) putBack(keys.stamp, earlier);
        else removeLocal([keys.doc, keys.collapsed]);
        done(ok ? read : null);
      });
    }

    // Makes `id` the plan in use, with what readPlan gave (or a new plan: `read` null).
    function usePlan(id, read) {
      clearTimeout(saveTimer);
      saveTimer = null;
      adopt(id, read && read.doc ? read : null);
      writeCurrent(open);
    }

    // The plan in use, removed, writes nothing more.
    function removePlan(id) {
      if (id === open.id) {
        clearTimeout(saveTimer);
        saveTimer = null;
        open.gone = true;
      }
      const keys = planKeys(id);
      removeLocal([keys.stamp, keys.doc, keys.collapsed]);
      removeDb([keys.doc, keys.collapsed]);
    }

    // A stored plan's text as it is, or null.
    function readRawPlan(id, done) {
      const keys = planKeys(id);
      readPlanTexts(keys, recordFrom(readLocal(keys.stamp)), (found) => done(found ? found.text : null));
    }

    // --- events ---

    function onStorageEvent(event) {
      if (!loaded) return;
      if ((event.key === open.keys.stamp || event.key === open.keys.doc) && heldByRename()) {
        // Taken once the rename box closes.
        if (event.key === open.keys.doc) open.textWaiting = true;
      } else if (event.key === open.keys.stamp) {
        checkStored(null);
      } else if (event.key === open.keys.doc) {
        // Read as it is now: an event may be older than the value.
        const text = readLocal(open.keys.doc);
        if (text) takeStored(text, savedOf(text));
      } else if (event.key === TEMPLATES_STAMP_KEY) {
        refreshSavedTemplates(() => {});
      }
      if (event.key === null || PLAN_KEY_RE.test(event.key)) hooks.listChanged();
    }

    // A template list sent whole goes again in pieces.
    function writeOnHide() {
      flushSave(true);
      if (LIST.whole > 0 && LIST.wholeText) writeTemplates(LIST.wholeText, true, () => {});
      if (loaded) {
        open.currentWritten = false;
        if (open.seen !== null) writeCurrent(open);
      }
    }

    // `handlers`: take(doc, refused) adopts another window's plan with this window's changes on top
    // (`refused`: the names of those that no longer apply); beforeTake() ends an edit in progress;
    // listChanged() when another window stored, renamed or removed a plan.
    function registerStorageHandlers(handlers) {
      Object.assign(hooks, handlers);
      window.addEventListener('pagehide', writeOnHide);
      document.addEventListener('visibilitychange', () => {
        if (document.visibilityState === 'hidden') writeOnHide();
      });
      window.addEventListener('storage', onStorageEvent);
    }

    return {
      loadStored, save, flushSave, refreshSavedTemplates, changeSavedTemplates, registerStorageHandlers,
      currentId, listStored, readPlan, storePlan, usePlan, removePlan, readRawPlan,
    };
  });
