'use strict';
// The page's look, pixel for pixel: the starter plan and each built-in template, freshly loaded at
// 1280×860, 880×860 and 560×860, against reference pictures in fixtures/pixels/ made from the page
// before the tree drew only the rows in view. `NESTWORK_WRITE_PIXELS=1 node --test` on this file
// writes the references instead of comparing (only for a deliberate change of the look).
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const TM = require('../lib/model.js').TreeModel;
const { openEditor, sharedBrowser } = require('./lib/editor-session.js');

const { Templates } = require('../lib/model.js');

const FIXTURES = path.join(__dirname, 'fixtures/pixels');
const WRITE = process.env.NESTWORK_WRITE_PIXELS === '1';
const SIZES = [[1280, 860], [880, 860], [560, 860]];
const PLANS = [
  ['starter', undefined],
  ...Templates.map((t) => [t.id, JSON.stringify(TM.parseDocText(t.text))]),
];
// The browser that made the references: another version draws text a little differently, so there
// the comparison says nothing about the page and is skipped.
const MADE_WITH = path.join(FIXTURES, 'made-with.json');
// Texts that the look may change without changing the tree: the key hint lists the shortcuts.
const MASKED = ['.kbd-hint'];

const browser = sharedBrowser();

// A loaded page as the user first sees it: fonts ready, nothing focused, no toast.
async function shoot(page) {
  await page.evaluate(() => document.fonts.ready.then(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))));
  return page.screenshot({ animations: 'disabled', caret: 'hide' });
}

// The boxes of the masked elements, in page pixels.
function maskBoxes(page) {
  return page.evaluate((selectors) => selectors.flatMap((s) => [...document.querySelectorAll(s)])
    .map((el) => el.getBoundingClientRect())
    .filter((r) => r.width > 0 && r.height > 0)
    .map((r) => [Math.floor(r.left), Math.floor(r.top), Math.ceil(r.right), Math.ceil(r.bottom)]), MASKED);
}

// Decodes both pictures in the browser and counts the pixels that differ outside the masks.
async function countDifferences(page, actual, expected, masks) {
  return page.evaluate(async ({ a, b, boxes }) => {
    const decode = async (b64) => {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const ctx = canvas.getContext('2d');
      ctx.drawImage(bitmap, 0, 0);
      return { width: bitmap.width, height: bitmap.height, data: ctx.getImageData(0, 0, bitmap.width, bitmap.height).data };
    };
    const [x, y] = await Promise.all([decode(a), decode(b)]);
    if (x.width !== y.width || x.height !== y.height) return { size: `${x.width}×${x.height} against ${y.width}×${y.height}` };
    const masked = (px, py) => boxes.some(([l, t, r, bt]) => px >= l && px < r && py >= t && py < bt);
    let differ = 0;
    let first = null;
    for (let i = 0; i < x.data.length; i += 4) {
      if (x.data[i] === y.data[i] && x.data[i + 1] === y.data[i + 1] && x.data[i + 2] === y.data[i + 2] && x.data[i + 3] === y.data[i + 3]) continue;
      const px = (i / 4) % x.width;
      const py = Math.floor(i / 4 / x.width);
      if (masked(px, py)) continue;
      differ += 1;
      if (!first) first = [px, py];
    }
    return { differ, first };
  }, { a: actual.toString('base64'), b: expected.toString('base64'), boxes: masks });
}

for (const [name, doc] of PLANS) {
  for (const [width, height] of SIZES) {
    const file = path.join(FIXTURES, `${name}-${width}x${height}.png`);
    test(`${name} at ${width}×${height} looks as the reference`, async (t) => {
      const version = browser().version();
      if (!WRITE && JSON.parse(fs.readFileSync(MADE_WITH, 'utf8')).browser !== version) {
        t.skip(`the references were made with another chromium than ${version}`);
        return;
      }
      const session = await openEditor(browser(), { doc, viewport: { width, height } });
      try {
        const picture = await shoot(session.page);
        if (WRITE) {
          fs.mkdirSync(FIXTURES, { recursive: true });
          fs.writeFileSync(file, picture);
          fs.writeFileSync(MADE_WITH, `${JSON.stringify({ browser: version })}\n`);
          return;
        }
        const result = await countDifferences(session.page, picture, fs.readFileSync(file), await maskBoxes(session.page));
        if (result.differ) fs.writeFileSync(path.join(require('node:os').tmpdir(), `nestwork-${name}-${width}x${height}.png`), picture);
        assert.deepEqual(result, { differ: 0, first: null }, `${name} at ${width}×${height}`);
        assert.deepEqual(session.errors.map(String), []);
      } finally {
        await session.context.close();
      }
    });
  }
}
