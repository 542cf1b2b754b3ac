'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const vm = require('node:vm');
const fc = require('fast-check');
const TM = require('../lib/model.js').TreeModel;
const { runModel } = require('./load.js');
const { shape, standardJson, allNodes } = require('./tree.js');
const fs = require('node:fs');
const path = require('node:path');
const { toWindowsTree } = require('../../bench/lib/windows-tree.js');

const MAX_DEPTH = 80;
const SPACE = '\t\n\u000b\f\r \u00a0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200a' +
  '\u2028\u2029\u202f\u205f\u3000\ufeff';
const CONNECTORS = '├└╰╭';

// Every plan document keeps these, whatever it was read from.
function assertPlan(doc) {
  assert.deepEqual(Object.keys(doc), ['version', 'root']);
  assert.equal(doc.version, 1);
  const ids = new Set();
  const stack = [[doc.root, 0]];
  while (stack.length) {
    const [n, depth] = stack.pop();
    const marks = Object.keys(n).slice(5);
    assert.deepEqual(Object.keys(n).slice(0, 5), ['id', 'name', 'type', 'note', 'children']);
    assert.deepEqual(marks, ['optional', 'more'].filter((m) => marks.includes(m)));
    for (const m of marks) assert.equal(n[m], true, m);
    if (n.more) assert.equal(n.type, 'folder');
    assert.ok(typeof n.id === 'string' && n.id !== '' && !ids.has(n.id), `id ${n.id}`);
    ids.add(n.id);
    assert.ok(typeof n.name === 'string' && n.name !== '' && !SPACE.includes(n.name[0]), `name ${JSON.stringify(n.name)}`);
    assert.ok(n.type === 'folder' || n.type === 'file');
    assert.equal(typeof n.note, 'string');
    assert.ok(Array.isArray(n.children));
    if (n.children.length) assert.equal(n.type, 'folder');
    assert.ok(depth <= MAX_DEPTH, `depth ${depth}`);
    for (const c of n.children) stack.push([c, depth + 1]);
  }
}

// Characters that steer the reader, mixed with anything at all (lone surrogates included).
const trickyChar = fc.oneof(
  { arbitrary: fc.constantFrom(...CONNECTORS, '│', '─', '-', '–', '*', '+', '.', ')', '/', '\\', '{', '[', '"', '1', 'a'), weight: 6 },
  { arbitrary: fc.constantFrom(...SPACE, ' ', ' ', ' ', '\r\n'), weight: 5 },
  { arbitrary: fc.integer({ min: 0, max: 0x1f }).map((c) => String.fromCharCode(c)), weight: 1 },
  { arbitrary: fc.integer({ min: 0xd800, max: 0xdfff }).map((c) => String.fromCharCode(c)), weight: 1 },
  { arbitrary: fc.integer({ min: 0, max: 0xffff }).map((c) => String.fromCharCode(c)), weight: 2 },
);
const trickyText = fc.string({ unit: trickyChar, maxLength: 300 });
// Line-shaped text: an indentation, an optional drawing, a name, and any line end.
const trickyLine = fc.tuple(
  fc.nat({ max: 24 }).map((n) => ' '.repeat(n)),
  fc.constantFrom('', '├── ', '└── ', '│   ├── ', '│   └── ', '    ╰─ ', '- ', '1. ', '* '),
  trickyText,
).map((parts) => parts.join(''));
const lineEnd = fc.constantFrom('\n', '\r\n', '\r');
const trickyLines = (min, max) => fc.array(fc.tuple(trickyLine, lineEnd), { minLength: min, maxLength: max })
  .map((lines) => lines.map(([line, end]) => line + end).join(''));

test('parseDocText and parseTextTree never throw and give sound plans for any text', () => {
  fc.assert(fc.property(fc.oneof(trickyText, trickyLines(0, 40), fc.string({ unit: 'binary' })), (text) => {
    const doc = TM.parseDocText(text);
    if (doc !== null) assertPlan(doc);
    const root = TM.parseTextTree(text);
    if (root !== null) {
      assertPlan({ version: 1, root });
      assert.ok(TM.countStats(root).depth >= 1);
    }
  }), { numRuns: 400 });
});

test('texts of 10,000 lines read into sound plans', () => {
  fc.assert(fc.property(trickyLines(10000, 10000), (text) => {
    const doc = TM.parseDocText(text);
    if (doc !== null) assertPlan(doc);
  }), { numRuns: 3 });
});

// Records shaped like plan nodes, with every member sometimes of the wrong kind.
const anyScalar = fc.oneof(fc.constant(null), fc.boolean(), fc.double(), fc.integer(), trickyText);
const { record: nodeRecord } = fc.letrec((tie) => ({
  record: fc.record({
    id: fc.oneof(fc.constantFrom('a', 'b', '', 'n1'), anyScalar),
    name: fc.oneof(trickyText, anyScalar, fc.constant({}), fc.constant([])),
    title: anyScalar,
    type: fc.oneof(fc.constantFrom('file', 'folder', 'File'), anyScalar),
    note: anyScalar,
    children: fc.oneof(
      { arbitrary: fc.array(fc.oneof({ arbitrary: tie('record'), weight: 4 }, { arbitrary: anyScalar, weight: 1 }, { arbitrary: fc.array(anyScalar), weight: 1 }), { maxLength: 4 }), weight: 3 },
      { arbitrary: anyScalar, weight: 1 },
    ),
  }, { requiredKeys: [] }),
}));
const deepChain = fc.tuple(fc.integer({ min: 70, max: 130 }), nodeRecord).map(([levels, leaf]) => {
  let rec = leaf;
  for (let i = 0; i < levels; i++) rec = { name: 'd' + i, children: [rec] };
  return rec;
});
const anyJson = fc.oneof(
  fc.jsonValue({ maxDepth: 6 }),
  nodeRecord,
  nodeRecord.map((root) => ({ version: 1, root })),
  fc.record({ root: fc.oneof(anyScalar, nodeRecord), name: anyScalar }, { requiredKeys: [] }),
  deepChain,
);

test('normalizeDoc never throws and gives sound plans for any JSON value', () => {
  fc.assert(fc.property(anyJson, (value) => {
    const text = JSON.stringify(value);
    for (const keepIds of [false, true]) {
      const doc = TM.normalizeDoc(JSON.parse(text), keepIds);
      if (doc !== null) assertPlan(doc);
      else assert.ok(value === null || typeof (value.root || value) !== 'object');
    }
    const read = TM.parseDocText(text);
    if (read !== null) assertPlan(read);
  }), { numRuns: 400 });
});

// The rename box's own cleaner, the plan part's: whatever it gives is a name a plan holds.
const { sanitizeName } = require('../lib/model.js').Planner.need('plan');

// What people and the reader treat as syntax, as pieces of names: drawing, Markdown, comments, notes,
// annotations, prompts, headers, icons, and the odd character.
const namePiece = fc.oneof(
  { arbitrary: fc.constantFrom('a', 'Z', '9', '.', '_', '(', ')', '[', ']', '{', '}', '-', '–', '—', '─', '━', '│', '|', '¦',
    '├', '└', '╰', '┣', '┌', '*', '+', '#', '`', '~', '"', "'", '<', '>', '&', ';', ':', '=', '!', '$', '%', '@', ',', '\\', '/',
    ' ', '\u3000', '\u00a0', '\u0085', '\u200b', 'é', '漢', '😀', '📁', '\uf07b', '\ufe0f', 'x'), weight: 8 },
  { arbitrary: fc.constantFrom('(optional)', '...', '…', '. . .', '# ', ' - ', ' -- ', ' — ', '->', '<-', '→', '←', '⇐', '//',
    '  ', '1. ', '2) ', '- ', '* ', '• ', '[ ] ', '[x] ', '**', '__', '[x](y)', '&amp;', '&#95;', '<br>', '<b>', '```', '~~~',
    '$ ', '% ', '> ', '❯ ', 'PS C:\\x> ', 'C:\\x>', 'u@h:~$ ', 'Folder PATH listing', 'Volume serial number is 12AB-34CD',
    '1234-ABCD', '3 directories', '2 files', 'import ', 'x = y', 'f(x);', 'a: b', 'a,b,c', 'this is a sentence.', ' (2)',
    '{"a"', '[1', '---', '***', 'C:.', '\\x', '<-- ', 'README.md', 'src'), weight: 4 },
  { arbitrary: fc.integer({ min: 0x20, max: 0xffff }).map((c) => String.fromCharCode(c)), weight: 1 },
  { arbitrary: fc.integer({ min: 0, max: 0x1f }).map((c) => String.fromCharCode(c)), weight: 1 },
);
const boxName = fc.array(namePiece, { minLength: 1, maxLength: 10 }).map((pieces) => sanitizeName(pieces.join('')))
  .filter((name) => name !== '');
// Notes of any text on some nodes (no replacement characters: a text mostly of those is no text).
const noteText = fc.oneof({ arbitrary: fc.constant(''), weight: 3 }, { arbitrary: trickyText.map((t) => t.replace(/\ufffd/g, '?')), weight: 1 });
// Outlines as plain data, each node with a name from the rename box, a note and the two marks.
const { tree: markedOutline } = fc.letrec((tie) => ({
  tree: fc.oneof(
    { maxDepth: 5 },
    { arbitrary: fc.tuple(boxName, noteText, fc.boolean()).map(([name, note, optional]) => ({ name, note, optional, folder: false, kids: [] })), weight: 2 },
    {
      arbitrary: fc.tuple(boxName, noteText, fc.boolean(), fc.boolean(), fc.array(tie('tree'), { maxLength: 4 }))
        .map(([name, note, optional, more, kids]) => ({ name, note, optional, more, folder: true, kids })),
      weight: 1,
    },
  ),
}));
const growMarked = (o) => {
  const n = TM.node(o.name, o.folder ? TM.FOLDER : TM.FILE, o.kids.map(growMarked));
  n.note = o.note;
  if (o.optional) n.optional = true;
  if (o.more) n.more = true;
  return n;
};
// A note as a comment carries it: trimmed, line breaks with the spaces around them as one space, tabs
// as four spaces like everywhere in a text, control characters left out.
const commentOf = (note) => note.replace(/[\u0000-\u0008\u000e-\u001f]/g, '').trim()
  .replace(/[ \t]*[\r\n][\r\n \t]*/g, ' ').replace(/\t/g, '    ');
// Names, types, marks and notes in pre-order.
const viewOf = (root, note = (n) => n.note) => allNodes(root).map((n) =>
  [n.name, n.type, n.optional === true, n.more === true && n.type === TM.FOLDER, note(n)]);
const viewShape = (root) => viewOf(root, () => '');
// The same tree with each name once among its siblings, as a path list needs.
const withUniqueSiblings = (root) => {
  const copy = TM.normalizeDoc(JSON.parse(JSON.stringify(root))).root;
  TM.walk(copy, (n) => {
    const seen = new Set();
    for (const c of n.children) {
      while (seen.has(c.name)) c.name = c.name.slice(0, 70) + '~' + seen.size;
      seen.add(c.name);
    }
  });
  return copy;
};

const TEXT_FORMS = [
  ['ASCII tree', (root, options) => TM.toAscii(root, options)],
  ['ASCII tree in ASCII characters', (root, options) => TM.toAscii(root, { charset: 'ascii', ...options })],
  ['indented', (root, options) => TM.toIndented(root, undefined, options)],
  ['indented by tabs', (root, options) => TM.toIndented(root, '\t', options)],
  ['Markdown', (root, options) => TM.toMarkdown(root, options)],
];

test('every export form reads back into the same tree, marks and notes, for every name the rename box gives, or says which names it cannot carry', () => {
  fc.assert(fc.property(markedOutline, (outline) => {
    const root = growMarked(outline);
    // Names no line form carries are told apart; what they hold is the reason.
    const uncarried = TM.findUncarriedNames(root);
    for (const { name, problem } of uncarried) {
      const pattern = { tab: /\t/, 'line-break': /[\r\n]/, control: /[\u0000-\u001f\u007f\ufffd]/, separator: /[/\\]/, 'too-long': /^.{256}/s }[problem];
      assert.match(name, pattern, problem);
    }
    const ids = new Set(uncarried.map((u) => u.id));
    TM.walk(root, (n) => {
      if (ids.has(n.id)) n.name = 'renamed';
      else assert.equal(TM.findUncarriedNames(TM.node(n.name, TM.FILE)).length, 0);
    });
    const check = (text, title, expected) => {
      const back = TM.parseTextTree(text);
      assert.ok(back, title + ':\n' + text);
      assertPlan({ version: 1, root: back });
      assert.deepEqual(viewOf(back), expected, title + ':\n' + text);
      const read = TM.readText(text);
      assert.ok(read.doc, title + ': ' + read.reason + '\n' + text);
      assert.deepEqual(viewOf(read.doc.root), expected, title + ' through readText:\n' + text);
    };
    for (const [title, render] of TEXT_FORMS) {
      check(render(root, {}), title, viewShape(root));
      check(render(root, { comments: true }), title + ' with comments', viewOf(root, (n) => commentOf(n.note)));
    }
    const pathRoot = withUniqueSiblings(root);
    check(TM.toPaths(pathRoot), 'full paths', viewShape(pathRoot));
  }), { numRuns: Number(process.env.RUNS || 400) });
});

test('plans of today\'s names export exactly as before: no quoting, no marks', () => {
  // Names of letters, digits, ".", "-", "_" and single spaces between words, as most plans hold.
  const word = fc.stringMatching(/^[A-Za-z0-9][A-Za-z0-9._-]{0,10}[A-Za-z0-9]$/).filter((w) => !/__|_\.|\._|-_|_-/.test(w));
  const ordinary = fc.array(word, { minLength: 1, maxLength: 2 }).map((words) => words.join(' '));
  const { tree } = fc.letrec((tie) => ({
    tree: fc.oneof({ maxDepth: 4 }, ordinary.map((name) => TM.node(name, TM.FILE)),
      fc.tuple(ordinary, fc.array(tie('tree'), { maxLength: 3 })).map(([name, kids]) => TM.node(name, TM.FOLDER, kids))),
  }));
  const label = (n) => (n.type === TM.FOLDER ? n.name + '/' : n.name);
  fc.assert(fc.property(tree, (root) => {
    const lines = [];
    TM.walk(root, (n, d) => lines.push('  '.repeat(d) + label(n)));
    assert.equal(TM.toIndented(root), lines.join('\n'));
    assert.equal(TM.toMarkdown(root), lines.map((line) => line.replace(/^( *)/, '$1- ')).join('\n'));
  }), { numRuns: 200 });
});

// Names Windows can hold: none of <>:"/\|?* or control characters, no trailing dot or space.
// A name that starts as a Windows connector ("+---x" in /A output) cannot be told from one.
const windowsName = boxName.map((name) => name.replace(/[<>:"/\\|?*\u0000-\u001f]/g, '_').replace(/[. ]+$/, '') || 'x')
  .filter((name) => !/^(?:[+\\]---|[├└]───)/.test(name));
const { tree: windowsOutline } = fc.letrec((tie) => ({
  tree: fc.oneof(
    { maxDepth: 5 },
    { arbitrary: windowsName.map((name) => ({ name, folder: false, kids: [] })), weight: 2 },
    { arbitrary: fc.tuple(windowsName, fc.array(tie('tree'), { maxLength: 4 })).map(([name, kids]) => ({ name, folder: true, kids })), weight: 1 },
  ),
}));
const growTree = (o) => TM.node(o.name, o.folder ? TM.FOLDER : TM.FILE, o.kids.map(growTree));
const windowsTree = windowsOutline.map(growTree);
const planOutline = windowsOutline;

test('Windows tree output of any plan reads back: files before folders, every connector row a folder', () => {
  // What tree /F shows: the root as ".", each folder's files before its subfolders; without /F no files.
  const shown = (n, files, depth = 0) => TM.node(depth === 0 ? '.' : n.name, n.type, n.type !== TM.FOLDER ? [] : [
    ...(files ? n.children.filter((c) => c.type !== TM.FOLDER) : []),
    ...n.children.filter((c) => c.type === TM.FOLDER),
  ].map((c) => shown(c, files, depth + 1)));
  fc.assert(fc.property(windowsTree, (root) => {
    // File lines start after bars, so a name cannot start with one.
    if (root.type !== TM.FOLDER || allNodes(root).some((n) => /^[│|¦]/.test(n.name))) return;
    for (const ascii of [false, true]) {
      for (const files of [true, false]) {
        const text = toWindowsTree(root, { ascii, files });
        assert.deepEqual(shape(TM.parseDocText(text).root), shape(shown(root, files)), text);
      }
    }
  }), { numRuns: 300 });
});

// Any trimmed name, notes of any text: JSON carries them all.
const anyName = fc.string({ unit: trickyChar, minLength: 1, maxLength: 12 }).map((s) => s.trim() || 'x');
const { tree: notedTree } = fc.letrec((tie) => ({
  tree: fc.tuple(anyName, fc.boolean(), fc.oneof(fc.constant(''), trickyText), fc.boolean(), fc.boolean(),
    fc.oneof({ maxDepth: 5 }, fc.constant([]), fc.array(tie('tree'), { maxLength: 3 })))
    .map(([name, folder, note, optional, more, kids]) => {
      const n = TM.node(name, folder || kids.length ? TM.FOLDER : TM.FILE, kids);
      n.note = note;
      if (optional) n.optional = true;
      if (more && n.type === TM.FOLDER) n.more = true;
      return n;
    }),
}));

test('plain JSON is the standard layout and reads back with names, types, order and notes', () => {
  const strip = (n) => ({ name: n.name, type: n.type, note: n.note, optional: n.optional === true, more: n.more === true, children: n.children.map(strip) });
  fc.assert(fc.property(notedTree, (root) => {
    const text = TM.toPlainJson(root);
    assert.equal(text, standardJson(root));
    const back = TM.parseDocText(text);
    assert.deepEqual(strip(back.root), strip(root));
    // The stored form keeps every id when read with keepIds.
    const stored = { version: 1, root };
    assert.deepEqual(TM.normalizeDoc(JSON.parse(JSON.stringify(stored)), true), stored);
  }), { numRuns: 300 });
});

test('indent and outdent keep every node, and every node within depth 80', () => {
  // A chain to depth 78 holding a folder with an empty folder and a file at depth 80, and a random
  // tail hung so that it reaches depth 80 too.
  const height = (o) => (o.kids.length ? 1 + Math.max(...o.kids.map(height)) : 0);
  const nearLimit = planOutline.map((outline) => () => {
    const hangAt = Math.min(79 - height(outline), 78);
    const levels = [];
    for (let d = 0; d <= 78; d++) levels.push(TM.node('d' + d, TM.FOLDER));
    for (let d = 0; d < 78; d++) levels[d].children.push(levels[d + 1], TM.node('f' + d, TM.FILE));
    levels[78].children.push(TM.node('box', TM.FOLDER, [TM.node('in', TM.FOLDER), TM.node('leaf', TM.FILE)]));
    levels[hangAt].children.push(growTree(outline));
    return levels[0];
  });
  const moves = fc.array(fc.tuple(fc.boolean(), fc.nat()), { minLength: 1, maxLength: 40 });
  fc.assert(fc.property(nearLimit, moves, (grow, steps) => {
    const root = grow();
    const ids = () => {
      const out = [];
      TM.walk(root, (n) => out.push(n.id));
      return out.sort();
    };
    const before = ids();
    assertPlan({ version: 1, root });
    for (const [inward, pick] of steps) {
      const all = [];
      TM.walk(root, (n, d) => d > 70 && all.push(n.id));
      const ref = TM.find(root, all[pick % all.length]);
      const snapshot = JSON.stringify(root);
      const moved = inward ? TM.indent(ref) : TM.outdent(ref);
      if (!moved) assert.equal(JSON.stringify(root), snapshot);
      assert.deepEqual(ids(), before);
      assertPlan({ version: 1, root });
    }
  }), { numRuns: 60 });
});

test('the random part of an id is the first four base-36 digits of Math.random()', () => {
  const context = vm.createContext({});
  vm.runInContext('var nextRandom = 0; Date.now = () => 1766200000000; Math.random = () => nextRandom;', context);
  const model = runModel(context).TreeModel;
  const head = 'n' + (1766200000000).toString(36);
  let count = 0;
  const edges = [0, 0.5, 1 / 256, 255 / 256, 1 / 36, 35 / 36, 1e-300, 5e-324, 1 - 2 ** -53, 0.1, 1 / 3];
  const fraction = fc.oneof(fc.constantFrom(...edges), fc.double({ min: 0, max: 1, maxExcluded: true, noNaN: true }),
    fc.integer({ min: 0, max: 1679615 }).map((k) => k / 1679616));
  fc.assert(fc.property(fraction, (r) => {
    context.nextRandom = r;
    count++;
    assert.equal(model.uid(), head + count.toString(36) + r.toString(36).slice(2, 6));
  }), { numRuns: 2000 });
});
