'use strict';
// The reader as a worker's script: the source the page puts in a Blob, run in a worker of its own with
// nothing else loaded, reading a large text with progress on the way.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Worker } = require('node:worker_threads');
const TM = require('../lib/model.js').TreeModel;
const { shape } = require('./tree.js');

// A browser worker's globals as the script uses them: globalThis, onmessage, postMessage.
const BROWSER_LIKE = `
const { parentPort } = require('node:worker_threads');
globalThis.self = globalThis;
globalThis.postMessage = (message) => parentPort.postMessage(message);
parentPort.on('message', (data) => globalThis.onmessage({ data }));
`;

function runWorker(texts) {
  return new Promise((resolve, reject) => {
    const worker = new Worker(BROWSER_LIKE + TM.readerWorkerSource(), { eval: true });
    const answers = [];
    worker.on('error', reject);
    worker.on('message', (message) => {
      answers.push(message);
      if (answers.filter((m) => m.done).length === texts.length) {
        worker.terminate();
        resolve(answers);
      }
    });
    texts.forEach((text, id) => worker.postMessage(typeof text === 'string' ? { id, text } : { id, ...text }));
  });
}

test('the worker script reads each text posted to it and reports progress on large ones', async () => {
  const big = ['app/', ...Array.from({ length: 60000 }, (_, i) => `  file-${i}.txt`)].join('\n');
  const answers = await runWorker(['web/\n├── src/\n└── README.md', 'This is a sentence and no tree at all, as anyone can see.', big]);
  const done = answers.filter((m) => m.done);
  assert.deepEqual(done.map((m) => m.id), [0, 1, 2]);
  assert.deepEqual(shape(done[0].doc.root), { 'web/': ['src/', 'README.md'] });
  assert.equal(done[0].form, 'drawing');
  assert.deepEqual([done[1].doc, done[1].code], [null, 'prose']);
  assert.equal(done[2].doc.root.children.length, 60000);
  const progress = answers.filter((m) => m.id === 2 && !m.done).map((m) => m.progress);
  assert.ok(progress.length >= 3, String(progress));
  assert.ok(progress.every((f, i) => f > 0 && f <= 1 && (i === 0 || f >= progress[i - 1])), String(progress));
});

test('a preview answers the counts and the first rows, without the plan', async () => {
  const [answer] = (await runWorker([{ text: 'web/\n├── src/\n│   └── a.ts\n└── README.md', preview: 2 }])).filter((m) => m.done);
  assert.equal(answer.doc, null);
  assert.deepEqual(answer.preview, { folders: 2, files: 2, depth: 3, rows: [{ depth: 0, name: 'web', type: 'folder' }, { depth: 1, name: 'src', type: 'folder' }] });
  const [refused] = (await runWorker([{ text: '\u0000\u0001', preview: 2 }])).filter((m) => m.done);
  assert.deepEqual([refused.preview, refused.code], [null, 'binary']);
});

test('the worker script holds the reader\'s parts and nothing of the page', () => {
  const source = TM.readerWorkerSource();
  for (const part of ['plan', 'entry', 'reader', 'stored']) assert.ok(source.includes(`Planner.part("${part}"`), part);
  for (const part of ['render', 'disk', 'zip', 'tree-model']) assert.ok(!source.includes(`Planner.part("${part}"`), part);
  assert.ok(!/\b(?:window|document)\b/.test(source));
});
