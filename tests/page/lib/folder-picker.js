'use strict';
// A folder picker for the page whose handles are real folders. Chromium's own directory picker cannot
// be answered under Playwright, so the page gets a showDirectoryPicker whose directory and file
// handles forward every call (kind, name, getDirectoryHandle, getFileHandle, entries/values/keys,
// queryPermission/requestPermission) through one binding to Node's fs, as chromium's handles reach
// the disk through its browser process. What they do follows chromium: names that are no single
// segment throw a TypeError, the other kind of entry a TypeMismatchError, a missing one NotFoundError,
// a full disk QuotaExceededError; creating never opens an existing file. A symbolic link (to a folder,
// to a file, or to nothing) is left out of listings, and opening it, with create or without, gives
// NotFoundError: chromium (checked with 156 on Linux, through a real dropped folder) never goes
// through one.
const fs = require('node:fs');
const path = require('node:path');

const BINDING = '__nodeFolder';

// Runs in the page before its own scripts.
const PICKER_SCRIPT = `(() => {
  const call = (...args) => window.${BINDING}(...args).then((r) => {
    if (r && r.error === 'TypeError') throw new TypeError(r.message);
    if (r && r.error) throw new DOMException(r.message, r.error);
    return r;
  });
  class NodeHandle {
    constructor(kind, name, id) {
      this.kind = kind;
      this.name = name;
      this.id = id;
    }
    queryPermission(descriptor) { return call('permission', 'query', this.id, descriptor || {}); }
    requestPermission(descriptor) { return call('permission', 'request', this.id, descriptor || {}); }
    async isSameEntry(other) { return other instanceof NodeHandle && other.id === this.id; }
  }
  class NodeFileHandle extends NodeHandle {
    constructor(name, id) { super('file', name, id); }
  }
  const make = (kind, name, id) => (kind === 'directory' ? new NodeDirectoryHandle(name, id) : new NodeFileHandle(name, id));
  class NodeDirectoryHandle extends NodeHandle {
    constructor(name, id) { super('directory', name, id); }
    async getDirectoryHandle(name, options) {
      const r = await call('open', this.id, String(name), 'directory', Boolean(options && options.create));
      return make('directory', r.name, r.id);
    }
    async getFileHandle(name, options) {
      const r = await call('open', this.id, String(name), 'file', Boolean(options && options.create));
      return make('file', r.name, r.id);
    }
    async *entries() {
      const listing = await call('list', this.id);
      for (const [name, kind, id] of listing) yield [name, make(kind, name, id)];
    }
    async *values() { for await (const [, handle] of this.entries()) yield handle; }
    async *keys() { for await (const [name] of this.entries()) yield name; }
    [Symbol.asyncIterator]() { return this.entries(); }
  }
  // The latest picker's promise, so that a test can wait until the page has had its answer.
  window.showDirectoryPicker = (options) => {
    window.__lastPick = call('pick', options || {}).then((r) => make('directory', r.name, r.id));
    return window.__lastPick;
  };
})();`;

const FS_ERRORS = {
  ENOENT: 'NotFoundError', ENOSPC: 'QuotaExceededError', EDQUOT: 'QuotaExceededError', EACCES: 'NotAllowedError',
  EPERM: 'NotAllowedError', EROFS: 'NotAllowedError', ENOTDIR: 'TypeMismatchError', EISDIR: 'TypeMismatchError',
};

const NOT_FOUND = 'A requested file or directory could not be found at the time an operation was processed.';

function failure(name, message) {
  return { error: name, message: message || name };
}

function fromFsError(err) {
  return failure(FS_ERRORS[err.code] || 'InvalidStateError', err.message);
}

function kindOf(stat) {
  return stat.isDirectory() ? 'directory' : 'file';
}

function lstatOrNull(file) {
  try {
    return fs.lstatSync(file);
  } catch (err) {
    if (err.code === 'ENOENT' || err.code === 'ENOTDIR') return null;
    throw err;
  }
}

// The Node side. `picks` answers the pickers in turn (a folder path, or null for a cancelled picker);
// `failFrom` makes every create from that one on (counting from 1) throw `failWith`; `permission`
// gives the answers of queryPermission and requestPermission. `calls` records what the page asked.
// `hold(op, n)` stops the n-th call of `op` ('create' or 'list') until `release()`; its promise
// tells when that call has come.
function folderPicker({ picks = [], failFrom = Infinity, failWith = 'NotAllowedError', permission = {} } = {}) {
  const picker = {
    picks: [...picks], failFrom, failWith, permission: { query: 'granted', request: 'granted', ...permission },
    calls: [], creates: 0, counts: { create: 0, list: 0 }, holding: null,
  };

  picker.hold = (op, n) => new Promise((reached) => {
    picker.holding = { op, n, reached };
  });
  picker.release = () => {};

  async function maybeHold(op) {
    picker.counts[op]++;
    const h = picker.holding;
    if (!h || h.op !== op || h.n !== picker.counts[op]) return;
    picker.holding = null;
    await new Promise((resume) => {
      picker.release = resume;
      h.reached();
    });
  }

  const ops = {
    pick(options) {
      picker.calls.push(['pick', options]);
      const dir = picker.picks.shift();
      if (!dir) return failure('AbortError', 'The user aborted a request.');
      return { name: path.basename(dir), id: path.resolve(dir) };
    },
    permission(question, id, descriptor) {
      picker.calls.push([question + 'Permission', descriptor.mode]);
      return picker.permission[question];
    },
    list(id) {
      picker.calls.push(['list', id]);
      return fs.readdirSync(id, { withFileTypes: true }).filter((entry) => !entry.isSymbolicLink())
        .map((entry) => [entry.name, entry.isDirectory() ? 'directory' : 'file', path.join(id, entry.name)]);
    },
    open(id, name, kind, create) {
      picker.calls.push([kind === 'directory' ? 'getDirectoryHandle' : 'getFileHandle', name, create]);
      if (name === '' || name === '.' || name === '..' || /[/\\\0]/.test(name)) return failure('TypeError', `Name is not allowed: ${name}`);
      const file = path.join(id, name);
      const found = lstatOrNull(file);
      if (found && found.isSymbolicLink()) return failure('NotFoundError', NOT_FOUND);
      if (!found && !create) return failure('NotFoundError', NOT_FOUND);
      if (found) return kindOf(found) === kind ? { name, id: file } : failure('TypeMismatchError', 'The path supplied exists, but was not an entry of requested type.');
      picker.creates++;
      if (picker.creates >= picker.failFrom) return failure(picker.failWith, 'The request is not allowed.');
      if (kind === 'directory') fs.mkdirSync(file);
      else fs.closeSync(fs.openSync(file, 'wx'));
      return { name, id: file };
    },
  };

  picker.attach = (page) => page.exposeBinding(BINDING, async (source, op, ...args) => {
    if (op === 'list') await maybeHold('list');
    if (op === 'open' && args[3]) await maybeHold('create');
    try {
      return ops[op](...args);
    } catch (err) {
      return fromFsError(err);
    }
  });
  return picker;
}

module.exports = { PICKER_SCRIPT, folderPicker };
