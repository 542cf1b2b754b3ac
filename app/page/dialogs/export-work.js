// Nestwork page/dialogs/export-work.js: the export's texts and zip. A small plan renders at once; a big
// one goes, read in slices, to a worker made of the model's own parts, which renders it there and hands
// back a preview and the whole as a file, so that no frame of the page waits for it.
Planner.part('export-work', ['plan', 'render', 'disk', 'zip'], function (plan, render, disk, zip) {
  'use strict';

  const { FOLDER } = plan;

  // Entries up to which the page renders at once: a few milliseconds for any format.
  const AT_ONCE = 20000;
  // Lines the preview shows: the text box lays out 500 in about 15 ms.
  const PREVIEW_LINES = 500;
  // Entries a message to the worker carries: copying a message's strings is work for the page's thread.
  const CHUNK = 25000;
  // ms of reading the plan between two frames.
  const SLICE_MS = 8;
  const WORKER_PARTS = ['plan', 'render', 'disk', 'zip'];

  // --- what runs in both places: self-contained, as the worker gets their source ---

  // The text of a format (`render`, `disk`: those parts).
  function renderFormat(parts, format, root, options) {
    switch (format) {
      case 'markdown': return parts.render.toMarkdown(root, options);
      case 'indented': return parts.render.toIndented(root, '', options);
      case 'paths': return parts.render.toPaths(root);
      case 'json': return parts.render.toPlainJson(root);
      case 'sh': return parts.disk.toShellScript(root);
      default: return parts.render.toAscii(root, options);
    }
  }

  // { preview, lines, partial }: the first `most` lines of the text and how many it has.
  function previewOf(text, most) {
    let lines = 1;
    let cut = -1;
    for (let at = text.indexOf('\n'); at !== -1; at = text.indexOf('\n', at + 1)) {
      if (lines === most) cut = at;
      lines++;
    }
    return { preview: cut < 0 ? text : text.slice(0, cut), lines, partial: cut >= 0 };
  }


  // The plan from its flat form, sent in parts: names, notes by position, then (`marks`) the depths and
  // folder marks of all of them, in the plan's order.
  function rebuildPlan(makeNode, parts, marks) {
    const notes = new Map();
    const stack = [];
    let root = null;
    let i = 0;
    for (const part of parts) {
      for (let k = 0; k < part.notes.length; k += 2) notes.set(part.notes[k], part.notes[k + 1]);
      for (let j = 0; j < part.names.length; j++, i++) {
        const n = makeNode('', part.names[j], marks.folder[i] ? 'folder' : 'file', notes.get(i) || '', []);
        const depth = marks.depth[i];
        if (depth === 0) root = n;
        else stack[depth - 1].children.push(n);
        stack[depth] = n;
      }
    }
    return root;
  }

  // The worker's own code: it keeps the plan it is sent and answers each job.
  function runWorker(scope) {
    const P = scope.Planner;
    const parts = { render: P.need('render'), disk: P.need('disk'), zip: P.need('zip') };
    let root = null;
    let flat = [];
    scope.onmessage = (event) => {
      const message = event.data;
      try {
        if (message.part) {
          flat.push(message.part);
        } else if (message.flat) {
          root = rebuildPlan(P.need('plan').makeNode, flat, message.flat);
          flat = [];
          scope.postMessage({ job: message.job, leftOut: parts.disk.listEntries(root).leftOut });
        } else if (message.zip) {
          scope.postMessage({ job: message.job, blob: new Blob([parts.zip.buildPlanZip(root)], { type: 'application/zip' }) });
        } else {
          const text = renderFormat(parts, message.format, root, message.options);
          const shown = previewOf(text, message.most);
          scope.postMessage({ job: message.job, ...shown, blob: new Blob([text], { type: message.mime }) });
        }
      } catch (err) {
        scope.postMessage({ job: message.job, error: String(err) });
      }
    };
  }

  const PARTS = { render, disk, zip };

  // --- on the page ---

  function isBig(root) {
    let count = 0;
    const stack = [root];
    while (stack.length) {
      const n = stack.pop();
      if (++count > AT_ONCE) return true;
      if (n.type === FOLDER) for (let i = 0; i < n.children.length; i++) stack.push(n.children[i]);
    }
    return false;
  }

  let workerSource = null;

  function makeWorker() {
    if (workerSource === null) {
      workerSource = Planner.partsSource(WORKER_PARTS) + [renderFormat, previewOf, rebuildPlan, runWorker]
        .map((f) => f.toString()).join('\n') + '\nrunWorker(self);\n';
    }
    const url = URL.createObjectURL(new Blob([workerSource], { type: 'text/javascript' }));
    try {
      return new Worker(url);
    } finally {
      URL.revokeObjectURL(url);
    }
  }

  // The plan in its flat form, read a slice at a time and handed to `send` a part at a time (names and
  // notes of CHUNK entries); then the depths and folder marks of all. `onStep(read)` after each slice;
  // it stops when `job.cancelled`.
  function flattenPlan(root, job, send, onStep) {
    return new Promise((resolve) => {
      const depth = [];
      const folder = [];
      let part = { names: [], notes: [] };
      const lists = [[root]];
      const next = [0];
      let top = 0;
      let done = 0;
      const step = () => {
        if (job.cancelled) return;
        const until = performance.now() + SLICE_MS;
        while (top >= 0) {
          const list = lists[top];
          const i = next[top];
          if (i >= list.length) {
            top--;
            continue;
          }
          next[top] = i + 1;
          const n = list[i];
          if (n.note) part.notes.push(done, n.note);
          part.names.push(n.name);
          depth.push(top);
          folder.push(n.type === FOLDER ? 1 : 0);
          if (n.type === FOLDER && n.children.length) {
            top++;
            lists[top] = n.children;
            next[top] = 0;
          }
          done++;
          if (part.names.length === CHUNK) {
            send(part);
            part = { names: [], notes: [] };
            onStep(done);
            setTimeout(step, 0);
            return;
          }
          if ((done & 1023) === 0 && performance.now() > until) {
            onStep(done);
            setTimeout(step, 0);
            return;
          }
        }
        if (part.names.length) send(part);
        resolve({ depth: Uint8Array.from(depth), folder: Uint8Array.from(folder) });
      };
      // Not in the task that opens the dialog.
      setTimeout(step, 0);
    });
  }

  // One open export dialog's work on one plan; the worker holds the plan while the dialog is open.
  // `onProgress(entriesRead)` while the plan is read. Each answer comes to `done`, or `failed` when
  // the work could not be done; none comes after `end()`.
  function makeSession(root, onProgress) {
    if (!isBig(root)) return makePageSession(root);
    try {
      return makeWorkerSession(root, onProgress);
    } catch (err) {
      // No worker here: the page's own thread, slow as it is.
      return makePageSession(root);
    }
  }

  function makeWorkerSession(root, onProgress) {
    const job = { cancelled: false };
    const worker = makeWorker();
    const waiting = new Map();
    let serial = 0;
    worker.onmessage = (event) => {
      const answer = waiting.get(event.data.job);
      waiting.delete(event.data.job);
      if (answer && !job.cancelled) answer(event.data);
    };
    const ask = (message, done, failed, transfer) => {
      if (job.cancelled) return;
      const id = ++serial;
      waiting.set(id, (data) => (data.error ? failed(data.error) : done(data)));
      worker.postMessage({ ...message, job: id }, transfer || []);
    };
    const send = (part) => worker.postMessage({ part });
    const sent = flattenPlan(root, job, send, onProgress).then((marks) => new Promise((resolve, reject) => {
      ask({ flat: marks }, resolve, reject, [marks.depth.buffer, marks.folder.buffer]);
    }));
    const afterSent = (use, failed) => sent.then(use, failed);
    return {
      root,
      big: true,
      // { leftOut }: the entries the zip and the script leave out (disk.listEntries).
      ready: (done, failed) => afterSent(done, failed),
      // { preview, lines, partial, blob }
      text: (format, options, mime, done, failed) => afterSent(() => ask({ format, options, mime, most: PREVIEW_LINES }, done, failed), failed),
      zip: (done, failed) => afterSent(() => ask({ zip: true }, (data) => done(data.blob), failed), failed),
      end: () => {
        job.cancelled = true;
        worker.terminate();
        waiting.clear();
      },
    };
  }

  // The same answers at once, from the page's own parts.
  function makePageSession(root) {
    return {
      root,
      big: false,
      ready: (done) => done({ leftOut: disk.listEntries(root).leftOut }),
      // { preview, lines, partial, text }
      text: (format, options, mime, done) => {
        const text = renderFormat(PARTS, format, root, options);
        done({ ...previewOf(text, PREVIEW_LINES), text });
      },
      zip: (done) => done(new Blob([zip.buildPlanZip(root)], { type: 'application/zip' })),
      end: () => {},
    };
  }

  return { makeSession, PREVIEW_LINES };
});
