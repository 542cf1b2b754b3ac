'use strict';
// The page's look, pixel for pixel: the starter plan and each built-in template, freshly loaded at
// 1280×860, 880×860 and 560×860, against the page of the commit named in pixels-reference.txt. Both
// pages are drawn by the same browser in the same run, so a new chromium or other fonts change both
// alike and the comparison holds on any machine. The earlier page comes from git: a clone without that
// commit (a shallow one) fails every comparison, saying how to fetch it. Where pictures differ, the two
// and a picture of the differing pixels are written to build/look/.
const { test, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const TM = require('../lib/model.js').TreeModel;
const { Templates } = require('../lib/model.js');
const { PAGE_URL } = require('../lib/browser.js');
const { openEditor, sharedBrowser } = require('./lib/editor-session.js');
const { REPO_ROOT, readReferenceCommit, extractPage } = require('./lib/reference-page.js');

const OUT_DIR = path.join(REPO_ROOT, 'build', 'look');
const SIZES = [[1280, 860], [880, 860], [560, 860]];
const PLANS = [
  ['starter', undefined],
  ...Templates.map((t) => [t.id, JSON.stringify(TM.parseDocText(t.text))]),
];
// Texts that the look may change without changing the tree: the key hint lists the shortcuts.
const MASKED = ['.kbd-hint'];

const browser = sharedBrowser();

// ---------- the earlier page ----------

// Written out once per run; when git cannot give it, every comparison fails with the same reason.
let reference;
let referenceDir;
function referencePage() {
  if (!reference) {
    try {
      const commit = readReferenceCommit();
      referenceDir = fs.mkdtempSync(path.join(os.tmpdir(), 'nestwork-look-'));
      reference = { commit, url: extractPage(commit, referenceDir) };
    } catch (error) {
      reference = { error };
    }
  }
  if (reference.error) throw reference.error;
  return reference;
}
after(() => { if (referenceDir) fs.rmSync(referenceDir, { recursive: true, force: true }); });

// ---------- drawing and comparing ----------

// A page as the user first sees it with `doc` stored: its picture (fonts ready, the selected row focused, no
// toast), the boxes of its masked elements and its uncaught errors. `change(page)` runs before the
// picture is taken, and what it gives is kept as `changed`.
async function draw(url, doc, [width, height], change) {
  const session = await openEditor(browser(), { url, doc, viewport: { width, height } });
  try {
    const { page } = session;
    const changed = change ? await change(page) : undefined;
    await page.evaluate(() => document.fonts.ready.then(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))));
    const picture = await page.screenshot({ animations: 'disabled', caret: 'hide' });
    const masks = await page.evaluate((selectors) => selectors.flatMap((s) => [...document.querySelectorAll(s)])
      .map((el) => el.getBoundingClientRect())
      .filter((r) => r.width > 0 && r.height > 0)
      .map((r) => [Math.floor(r.left), Math.floor(r.top), Math.ceil(r.right), Math.ceil(r.bottom)]), MASKED);
    return { picture, masks, changed, errors: session.errors.map(String) };
  } finally {
    await session.context.close();
  }
}

// The earlier page with a plan at a size, drawn once per run.
const referenceLooks = new Map();
function drawReference(name, doc, size) {
  const key = `${name} ${size.join('x')}`;
  if (!referenceLooks.has(key)) referenceLooks.set(key, (async () => draw(referencePage().url, doc, size))());
  return referenceLooks.get(key);
}

// A page of its own in which pictures are decoded.
let scratch;
function scratchPage() {
  if (!scratch) scratch = browser().newPage();
  return scratch;
}

// Compares two drawn pages outside the masks of either: the number of differing pixels, the box
// [left, top, right, bottom) around them and, when there are any, a picture of them (the reference
// dimmed, the differing pixels red) as PNG bytes.
async function compare(actual, expected) {
  if (actual.picture.equals(expected.picture)) return { differ: 0 };
  const page = await scratchPage();
  const result = await page.evaluate(async ({ a, b, boxes }) => {
    const decode = async (b64) => {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const ctx = canvas.getContext('2d');
      ctx.drawImage(bitmap, 0, 0);
      return { width: bitmap.width, height: bitmap.height, ctx, image: ctx.getImageData(0, 0, bitmap.width, bitmap.height) };
    };
    const [x, y] = await Promise.all([decode(a), decode(b)]);
    if (x.width !== y.width || x.height !== y.height) return { size: `${x.width}×${x.height} against ${y.width}×${y.height}` };
    const masked = (px, py) => boxes.some(([l, t, r, bt]) => px >= l && px < r && py >= t && py < bt);
    const p = x.image.data;
    const q = y.image.data;
    const marks = q.map((v, i) => (i % 4 === 3 ? 255 : v >> 2));
    let differ = 0;
    const box = [x.width, x.height, 0, 0];
    for (let i = 0; i < p.length; i += 4) {
      if (p[i] === q[i] && p[i + 1] === q[i + 1] && p[i + 2] === q[i + 2] && p[i + 3] === q[i + 3]) continue;
      const px = (i / 4) % x.width;
      const py = Math.floor(i / 4 / x.width);
      if (masked(px, py)) continue;
      differ += 1;
      marks.set([255, 0, 0], i);
      box[0] = Math.min(box[0], px);
      box[1] = Math.min(box[1], py);
      box[2] = Math.max(box[2], px + 1);
      box[3] = Math.max(box[3], py + 1);
    }
    if (!differ) return { differ };
    y.ctx.putImageData(new ImageData(marks, x.width, x.height), 0, 0);
    const png = new Uint8Array(await (await y.ctx.canvas.convertToBlob({ type: 'image/png' })).arrayBuffer());
    return { differ, box, diff: btoa(Array.from(png, (c) => String.fromCharCode(c)).join('')) };
  }, { a: actual.picture.toString('base64'), b: expected.picture.toString('base64'), boxes: [...actual.masks, ...expected.masks] });
  if (result.diff) result.diff = Buffer.from(result.diff, 'base64');
  return result;
}

// Writes the three pictures of a difference to build/look/, named from `stem`, and says where it is.
function describeDifference(label, stem, actual, expected, result) {
  if (result.size) return `${label}: the picture is ${result.size} at the reference commit`;
  fs.mkdirSync(OUT_DIR, { recursive: true });
  const base = path.join(OUT_DIR, stem);
  fs.writeFileSync(`${base}-page.png`, actual.picture);
  fs.writeFileSync(`${base}-reference.png`, expected.picture);
  fs.writeFileSync(`${base}-differ.png`, result.diff);
  const [l, t, r, b] = result.box;
  return `${label}: ${result.differ} pixels differ from the page of ${reference.commit.slice(0, 12)}, `
    + `within x ${l}–${r - 1}, y ${t}–${b - 1}; pictures in ${path.relative(REPO_ROOT, base)}-*.png`;
}

// ---------- the work tree's page against the earlier one ----------

for (const [name, doc] of PLANS) {
  for (const size of SIZES) {
    const label = `${name} at ${size.join('×')}`;
    test(`${label} looks as at the reference commit`, async () => {
      const [actual, expected] = await Promise.all([draw(PAGE_URL, doc, size), drawReference(name, doc, size)]);
      assert.deepEqual(actual.errors, [], 'uncaught errors of the page');
      assert.deepEqual(expected.errors, [], 'uncaught errors of the page at the reference commit');
      const result = await compare(actual, expected);
      if (result.differ !== 0) assert.fail(describeDifference(label, `${name}-${size.join('x')}`, actual, expected, result));
    });
  }
}

// ---------- the comparison itself ----------

// One padding of the work tree's page set `by` px wider through a style sheet added after load; gives
// the element's box.
function widenPadding(selector, property, by) {
  return (page) => page.evaluate(([sel, prop, px]) => {
    const element = document.querySelector(sel);
    const width = parseFloat(getComputedStyle(element).getPropertyValue(prop));
    const sheet = document.createElement('style');
    sheet.textContent = `${sel} { ${prop}: ${width + px}px !important; }`;
    document.head.append(sheet);
    const r = element.getBoundingClientRect();
    return [r.left, r.top, r.right, r.bottom];
  }, [selector, property, by]);
}

// A padding restated as it is compares equal; 1 px more differs, and the difference touches the element.
const PADDINGS = [
  ['.topbar', 'padding-left', [1280, 860]],
  ['.pane-head', 'padding-top', [880, 860]],
  ['.statusbar', 'padding-right', [1280, 860]],
  ['.inspector', 'padding-top', [560, 860]],
];
for (const [selector, property, size] of PADDINGS) {
  for (const by of [0, 1]) {
    const label = `${selector} ${property} ${by ? '1 px wider' : 'restated'} at ${size.join('×')}`;
    test(`the comparison: ${label} ${by ? 'differs from' : 'matches'} the reference commit`, async () => {
      const [actual, expected] = await Promise.all([
        draw(PAGE_URL, undefined, size, widenPadding(selector, property, by)), drawReference('starter', undefined, size),
      ]);
      const [l, t, r, b] = actual.changed;
      assert.ok(r > l && b > t && l < size[0] && t < size[1], `${selector} is in view`);
      const result = await compare(actual, expected);
      if (!by) {
        if (result.differ !== 0) assert.fail(describeDifference(label, `padding-${size.join('x')}`, actual, expected, result));
        return;
      }
      assert.ok(result.differ > 0, `${label} went unseen`);
      const [dl, dt, dr, db] = result.box;
      assert.ok(dl < r && dr > l && dt < b && db > t, `the difference ${result.box} lies off ${selector} ${actual.changed}`);
    });
  }
}

// Where git cannot give the reference commit, the reason says what to do.
test('a checkout without the reference commit says why and how to get it', (t) => {
  const box = fs.mkdtempSync(path.join(os.tmpdir(), 'nestwork-look-git-'));
  t.after(() => fs.rmSync(box, { recursive: true, force: true }));
  const run = (cwd, args) => {
    const done = spawnSync(args[0], args.slice(1), { cwd, encoding: 'utf8' });
    assert.equal(done.status, 0, `${args.join(' ')}: ${done.stderr}`);
  };
  const shallow = path.join(box, 'shallow');
  run(box, ['git', 'clone', '--quiet', '--depth', '1', '--no-checkout', `file://${REPO_ROOT}`, shallow]);
  const other = path.join(box, 'other');
  run(box, ['git', 'init', '--quiet', other]);
  run(other, ['git', '-c', 'user.name=t', '-c', 'user.email=t@t', '-c', 'commit.gpgsign=false', 'commit', '--quiet', '--allow-empty', '-m', 'one']);
  const plain = path.join(box, 'plain');
  fs.mkdirSync(plain);
  const commit = readReferenceCommit();
  const cases = [
    [shallow, /this shallow clone does not hold: fetch the history \(git fetch --unshallow\) or that commit \(git fetch origin [0-9a-f]{40}\)/],
    [other, /which is not in this repository: tests\/page\/pixels-reference\.txt must name a commit on main/],
    [plain, /is not a git checkout, and the look test draws the page of commit [0-9a-f]{40} from git/],
  ];
  for (const [repo, reason] of cases) {
    const dest = fs.mkdtempSync(path.join(box, 'page-'));
    assert.throws(() => extractPage(commit, dest, repo), reason, repo);
    assert.deepEqual(fs.readdirSync(dest), [], `nothing written for ${repo}`);
  }
});
