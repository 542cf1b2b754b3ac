'use strict';
// Generated plan documents for benchmarks: realistic names and fan-out, depth up to 12 (or a deep and
// uneven shape, or a wide and shallow one), and the same document (ids included) for the same count and
// seed.

const MAX_DEPTH = 12;
// The deepest level a deep plan's folders reach: the plan model's own limit.
const DEEP_LIMIT = 80;
const ID_TIME = (1766200000000).toString(36);
const DIGITS = '0123456789abcdefghijklmnopqrstuvwxyz';

const FOLDER_WORDS = ['src', 'lib', 'components', 'utils', 'api', 'models', 'services', 'hooks', 'tests', 'docs',
  'assets', 'config', 'styles', 'core', 'features', 'pages', 'routes', 'store', 'types', 'shared', 'server',
  'client', 'scripts', 'fixtures', 'images', 'locales', 'widgets', 'layouts', 'handlers', 'middleware'];
const FILE_WORDS = ['index', 'main', 'app', 'button', 'card', 'dialog', 'form', 'header', 'footer', 'list', 'table',
  'user', 'session', 'auth', 'router', 'store', 'theme', 'helpers', 'format', 'parse', 'client', 'schema', 'types',
  'constants', 'logger', 'cache', 'queue', 'worker', 'settings', 'README'];
const EXTENSIONS = ['.ts', '.tsx', '.js', '.json', '.css', '.md', '.test.ts', '.svg', '.yml', '.py'];
const NOTES = ['TODO: split this up', 'Generated at build time', 'Owned by the platform team',
  'Keep in sync with the API schema', 'Move to shared later\nonce the API settles'];

// mulberry32: small, fast and good enough to shape test data.
function makeRandom(seed) {
  let a = seed >>> 0;
  return function random() {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Node makers for one generated plan: ids in the stored form, a note on about 3 % of the nodes, and
// names made unique within a folder.
function makeMakers(seed) {
  const random = makeRandom(seed);
  const pick = (list) => list[Math.floor(random() * list.length)];
  let serial = 0;

  function makeNode(name, type) {
    serial++;
    let tail = '';
    for (let i = 0; i < 4; i++) tail += DIGITS[Math.floor(random() * 36)];
    return { id: 'n' + ID_TIME + serial.toString(36) + tail, name, type, note: random() < 0.03 ? pick(NOTES) : '', children: [] };
  }

  function uniqueName(taken, name) {
    let unique = name;
    for (let i = 2; taken.has(unique); i++) unique = name.replace(/^([^.]*)/, `$1-${i}`);
    taken.add(unique);
    return unique;
  }

  const folderNode = (taken) => makeNode(uniqueName(taken, pick(FOLDER_WORDS)), 'folder');
  const fileNode = (taken) => makeNode(uniqueName(taken, pick(FILE_WORDS) + pick(EXTENSIONS)), 'file');
  return { random, makeNode, folderNode, fileNode };
}

// Hands `rest` out over `weights` in whole numbers; the first share takes what rounding leaves.
function splitBudget(rest, weights) {
  const total = weights.reduce((a, b) => a + b, 0);
  let handed = 0;
  const shares = weights.map((w) => {
    const share = Math.floor((rest * w) / total);
    handed += share;
    return share;
  });
  if (shares.length > 0) shares[0] += rest - handed;
  return shares;
}

// A plan of exactly `count` nodes grown from the root down: `split(level, left, random)` tells for a
// folder with `left` descendants to give how many files it holds and the weights of its subfolders,
// which share the rest.
function growPlan(count, seed, split) {
  const { random, makeNode, folderNode, fileNode } = makeMakers(seed);
  const root = makeNode('project', 'folder');
  const work = [[root, 0, count - 1]];
  while (work.length) {
    const [parent, level, left] = work.pop();
    if (left <= 0) continue;
    const taken = new Set();
    const { files, weights } = split(level, left, random);
    const shares = splitBudget(left - files - weights.length, weights);
    for (let i = 0; i < weights.length; i++) {
      const child = folderNode(taken);
      parent.children.push(child);
      work.push([child, level + 1, shares[i]]);
    }
    for (let i = 0; i < files; i++) parent.children.push(fileNode(taken));
  }
  return { version: 1, root };
}

/**
 * A plan document { version: 1, root } of exactly `count` nodes (count >= 1), in the stored form:
 * every node with id, name, type, note and children. Names are unique within each folder, so the
 * tree can also be given to renderers that key children by name. Folders come first, then files, as
 * listings usually show.
 */
function makePlan(count, seed = 1) {
  // How fast budgets shrink per level, so that large plans still end above the depth cap.
  const spread = Math.max(2, Math.pow(count, 1 / (MAX_DEPTH - 5)));
  return growPlan(count, seed, (level, left, random) => {
    const files = Math.min(left, 1 + Math.floor(random() * 7));
    // Each subfolder should receive a handful of entries; small leftovers become files.
    let folders = 0;
    if (level + 1 < MAX_DEPTH - 1) folders = Math.min(Math.round(spread * (0.4 + random())), Math.floor((left - files) / 5));
    if (folders === 0) return { files: left, weights: [] };
    const weights = [];
    for (let i = 0; i < folders; i++) weights.push(0.2 + random() * random());
    return { files, weights };
  });
}

/**
 * A deep and uneven plan of exactly `count` nodes: each folder holds a few files and one to three
 * folders, one of which takes most of what is left, so that long chains reach down to depth 80 beside
 * short side branches.
 */
function makeDeepPlan(count, seed = 1) {
  return growPlan(count, seed, (level, left, random) => {
    const files = Math.min(left, Math.floor(random() * 4));
    const folders = level + 1 < DEEP_LIMIT ? Math.min(left - files, 1 + Math.floor(random() * 3)) : 0;
    if (folders === 0) return { files: left, weights: [] };
    const weights = [];
    for (let i = 0; i < folders; i++) weights.push(i === 0 ? 1 + random() * 6 : random());
    return { files, weights };
  });
}

/**
 * A wide and shallow plan: `levels` levels (the root counted), each folder holding `fanOut` entries,
 * folders down to the last level, which holds files.
 */
function makeWidePlan(fanOut, levels, seed = 1) {
  const { makeNode, folderNode, fileNode } = makeMakers(seed);
  const root = makeNode('project', 'folder');
  let layer = [root];
  for (let level = 1; level < levels; level++) {
    const next = [];
    for (const parent of layer) {
      const taken = new Set();
      for (let i = 0; i < fanOut; i++) {
        const child = level < levels - 1 ? folderNode(taken) : fileNode(taken);
        parent.children.push(child);
        next.push(child);
      }
    }
    layer = next;
  }
  return { version: 1, root };
}

module.exports = { makePlan, makeDeepPlan, makeWidePlan };
