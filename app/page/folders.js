// Nestwork page/folders.js: real folders by their names alone: picking one, reading one into a plan's
// shape (a picked handle, a folder input's file list or a dropped folder), and the kept skip list.
// Never reads contents.
Planner.part('folders', ['plan', 'services'], function (plan, services) {
  'use strict';

  const { FOLDER, FILE } = plan;
  const { showToast } = services;

  const ENTRY_CAP = 50000;
  const SKIP_KEY = 'nestwork.planner.skip.v1';
  const DEFAULT_SKIP = '.git, .hg, .svn, node_modules, bower_components, __pycache__, .venv, venv, .tox, ' +
    '.mypy_cache, .pytest_cache, .next, .nuxt, .gradle, .idea, .vs, dist, build, out, target, coverage';

  function hasFolderAccess() {
    return typeof window.showDirectoryPicker === 'function';
  }

  async function pickFolder(mode) {
    try {
      return await window.showDirectoryPicker({ mode });
    } catch (err) {
      if (!err || err.name !== 'AbortError') showToast('That folder cannot be opened');
      return null;
    }
  }

  function loadSkipList() {
    try {
      const stored = localStorage.getItem(SKIP_KEY);
      return stored === null ? DEFAULT_SKIP : stored;
    } catch (err) {
      return DEFAULT_SKIP;
    }
  }

  function saveSkipList(text) {
    try {
      localStorage.setItem(SKIP_KEY, text);
    } catch (err) {
      showToast('The skip list could not be saved');
    }
  }

  // Plain records { name, type, children } as normalizeDoc takes them; at most ENTRY_CAP entries,
  // MAX_DEPTH levels. `job.cancelled` stops it (null); `onCount(count)` as entries come.
  async function readFolder(dir, skipText, job, onCount) {
    const skip = new Set(skipText.split(',').map((name) => name.trim().toLowerCase()).filter(Boolean));
    const result = { root: { name: dir.name, type: FOLDER, children: [] }, count: 0, capped: false, unreadable: 0 };
    const stack = [[dir, result.root, 0]];
    while (stack.length && !result.capped) {
      const [folder, record, depth] = stack.pop();
      if (depth >= plan.MAX_DEPTH) continue;
      try {
        for await (const handle of folder.values()) {
          if (job.cancelled) return null;
          if (skip.has(handle.name.toLowerCase())) continue;
          if (result.count === ENTRY_CAP) {
            result.capped = true;
            break;
          }
          const child = { name: handle.name, type: handle.kind === 'directory' ? FOLDER : FILE, children: [] };
          record.children.push(child);
          result.count++;
          onCount(result.count);
          if (child.type === FOLDER) stack.push([handle, child, depth + 1]);
        }
      } catch (err) {
        if (record === result.root) throw err;
        result.unreadable++;
      }
    }
    return job.cancelled ? null : result;
  }

  // A folder input's files as a handle (empty folders are not listed).
  function fileListFolder(files) {
    const folder = (name) => ({ kind: 'directory', name, kids: new Map(), values() { return this.kids.values(); } });
    let root = null;
    for (const file of files) {
      const parts = file.webkitRelativePath.split('/');
      let at = root || (root = folder(parts[0]));
      for (let i = 1; i < parts.length - 1; i++) {
        if (!at.kids.has(parts[i])) at.kids.set(parts[i], folder(parts[i]));
        at = at.kids.get(parts[i]);
      }
      at.kids.set(parts[parts.length - 1], { kind: 'file', name: parts[parts.length - 1] });
    }
    return root;
  }

  // A dropped folder's old entry API as a handle.
  function entryHandle(entry) {
    return {
      kind: entry.isDirectory ? 'directory' : 'file',
      name: entry.name,
      async *values() {
        const reader = entry.createReader();
        for (let batch; (batch = await new Promise((ok, fail) => reader.readEntries(ok, fail))).length;) {
          yield* batch.map(entryHandle);
        }
      },
    };
  }

  function carriesFiles(event) {
    return Boolean(event.dataTransfer) && [...event.dataTransfer.types].includes('Files');
  }

  // The handle of what a drop carries; asked during the drop, as the item is gone after it.
  function droppedHandle(event) {
    const item = [...event.dataTransfer.items].find((i) => i.kind === 'file');
    if (!item) return null;
    return item.getAsFileSystemHandle ? item.getAsFileSystemHandle()
      : Promise.resolve(item.webkitGetAsEntry && item.webkitGetAsEntry()).then((entry) => entry && entryHandle(entry));
  }

  return {
    ENTRY_CAP, hasFolderAccess, pickFolder, loadSkipList, saveSkipList, readFolder, fileListFolder,
    carriesFiles, droppedHandle,
  };
});
