'use strict';
// The model's reader worker in the real page: the script it gives, in a Blob, runs as a worker from
// the page's file address and reads a pasted text off the main thread.
const test = require('node:test');
const assert = require('node:assert/strict');
const { launchBrowser, openPlanner } = require('../lib/browser.js');
const { shape } = require('../model/tree.js');

test('in the real page on its file address, a worker made from a Blob of the script reads a text', async () => {
  const browser = await launchBrowser();
  try {
    const { page, errors } = await openPlanner(browser);
    const answer = await page.evaluate(() => new Promise((resolve, reject) => {
      const url = URL.createObjectURL(new Blob([window.TreeModel.readerWorkerSource()], { type: 'text/javascript' }));
      const worker = new Worker(url);
      worker.onerror = (event) => reject(new Error(event.message));
      worker.onmessage = (event) => {
        if (!event.data.done) return;
        worker.terminate();
        URL.revokeObjectURL(url);
        resolve(event.data);
      };
      worker.postMessage({ id: 7, text: 'PS C:\\> tree /f\nweb/\n├── src/\n│   └── ...\n└── README.md  # start here' });
    }));
    assert.equal(answer.id, 7);
    assert.deepEqual(shape(answer.doc.root), { 'web/': ['src/', 'README.md'] });
    assert.equal(answer.doc.root.children[0].more, true);
    assert.equal(answer.doc.root.children[1].note, 'start here');
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});
