'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const vm = require('node:vm');
const fc = require('fast-check');
const TM = require('../lib/model.js').TreeModel;
const { runModel } = require('./load.js');
const { shape, standardJson, allNodes } = require('./tree.js');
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
    assert.deepEqual(Object.keys(n), ['id', 'name', 'type', 'note', 'children']);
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

// Names a plan can hold and the text forms carry back: trimmed, not empty, free of connectors, tabs and
// line breaks, not ending in a slash or backslash, not opening with a list marker or a rule character;
// and, since the reader also takes comments, Markdown and the drawings of other tools: no "#" run or
// "//" at the start or after whitespace and before whitespace or the end (a comment), not opening with
// a task box or an ASCII connector ("|--", "`--", "+--", "\--", after bars and whitespace if any), not
// wrapped in backticks, not a code fence (three backticks or tildes and one word), not made of bars alone.
const nameChar = fc.oneof(
  { arbitrary: fc.constantFrom('a', 'Z', '9', '.', '_', '(', ')', '-', '–', '─', '│', '/', '\\', '*', '+', '{', '"', ' ', '\u3000', '\u00a0', 'é', '漢', '😀', '#', '|', '`', '[', ']', 'x'), weight: 6 },
  { arbitrary: fc.integer({ min: 0x20, max: 0xffff }).map((c) => String.fromCharCode(c)), weight: 1 },
);
const MARKER = new RegExp(`^([-*+]|[0-9]+[.)])[${SPACE}]`);
const COMMENT = new RegExp(`(^|[${SPACE}])(#+|//)([${SPACE}]|$)`);
const FENCE = /^(?:`{3,}|~{3,})[ \t]*[^\s`]*$/;
const plainName = fc.string({ unit: nameChar, minLength: 1, maxLength: 12 })
  .map((s) => s.trim())
  .filter((s) => s !== '' && !/[\t\r\n]/.test(s) && ![...CONNECTORS].some((c) => s.includes(c)) &&
    !/[/\\]$/.test(s) && !MARKER.test(s) && !/^[-–─]/.test(s) &&
    !COMMENT.test(s) && !/^\[[ xX]\]\s/.test(s) && !/^[│|\s]*[|`+\\]--/.test(s) && !/^`.*`$/.test(s) && !FENCE.test(s) && !/^[│|\s]+$/.test(s));
// Outlines as plain data; each run builds its own nodes, since moves change trees in place.
const { tree: planOutline } = fc.letrec((tie) => ({
  tree: fc.oneof(
    { maxDepth: 6 },
    { arbitrary: plainName.map((name) => ({ name, folder: false, kids: [] })), weight: 2 },
    {
      arbitrary: fc.tuple(plainName, fc.array(tie('tree'), { maxLength: 4 })).map(([name, kids]) => ({ name, folder: true, kids })),
      weight: 1,
    },
  ),
}));
const growTree = (o) => TM.node(o.name, o.folder ? TM.FOLDER : TM.FILE, o.kids.map(growTree));
const planTree = planOutline.map(growTree);

// Notes of any text, on some of the nodes.
const noteText = fc.oneof({ arbitrary: fc.constant(''), weight: 2 }, { arbitrary: trickyText, weight: 1 });
const notedPlan = fc.tuple(planOutline, fc.infiniteStream(noteText)).map(([outline, notes]) => {
  const root = growTree(outline);
  TM.walk(root, (n) => {
    n.note = notes.next().value;
  });
  return root;
});
// A note as a comment carries it: trimmed, line breaks with the spaces around them as one space, and
// tabs as four spaces like everywhere in a text.
const commentOf = (note) => note.trim().replace(/[ \t]*[\r\n][\r\n \t]*/g, ' ').replace(/\t/g, '    ');
const notesOf = (root, read) => allNodes(root).map((n) => (read ? read(n.note) : n.note));
// The same tree with names a path list can carry: without separators, without backticks (which would
// wrap a path that starts and ends with one), and each name once among its siblings.
const withoutSeparators = (root) => {
  const copy = TM.normalizeDoc(JSON.parse(JSON.stringify(root))).root;
  TM.walk(copy, (n) => {
    n.name = n.name.replace(/[/\\`]/g, '_');
    const seen = new Set();
    for (const c of n.children) {
      const name = c.name.replace(/[/\\`]/g, '_');
      c.name = seen.has(name) ? name + '~' + seen.size : name;
      seen.add(c.name);
    }
  });
  return copy;
};

test('every export form, with every option, reads back into the same tree, with comments into the same notes', () => {
  const forms = [
    ['ASCII tree', (root, options) => TM.toAscii(root, options)],
    ['ASCII tree in ASCII characters', (root, options) => TM.toAscii(root, { charset: 'ascii', ...options })],
    ['indented', (root, options) => TM.toIndented(root, undefined, options)],
    ['indented by tabs', (root, options) => TM.toIndented(root, '\t', options)],
    ['Markdown', (root, options) => TM.toMarkdown(root, options)],
  ];
  fc.assert(fc.property(notedPlan, (planned) => {
    // GNU tree's root line "." or "./" makes the reader drop link targets and type indicators; a
    // one-line text with a separator between two names is a path list.
    const root = planned.name === '.' || (planned.children.length === 0 && /[^/\\\s][/\\][^/\\\s]/.test(planned.name))
      ? withoutSeparators(planned) : planned;
    if (root.name === '.') root.name = 'dot';
    const check = (text, title, notes) => {
      const back = TM.parseTextTree(text);
      assert.deepEqual(shape(back), shape(root), title + ':\n' + text);
      assertPlan({ version: 1, root: back });
      assert.deepEqual(notesOf(back), notes, title + ' notes:\n' + text);
      if (!/^[{[]/.test(text)) assert.deepEqual(shape(TM.parseDocText(text).root), shape(root));
    };
    for (const [title, render] of forms) {
      check(render(root, {}), title, notesOf(root, () => ''));
      check(render(root, { comments: true }), title + ' with comments', notesOf(root, commentOf));
    }
    const pathRoot = withoutSeparators(root);
    const paths = TM.toPaths(pathRoot);
    assert.deepEqual(shape(TM.parseTextTree(paths)), shape(pathRoot), 'full paths:\n' + paths);
  }), { numRuns: 300 });
});

test('Windows tree output of any plan reads back: files before folders, every connector row a folder', () => {
  // What tree /F shows: the root as ".", each folder's files before its subfolders; without /F no files.
  const shown = (n, files, depth = 0) => TM.node(depth === 0 ? '.' : n.name, n.type, n.type !== TM.FOLDER ? [] : [
    ...(files ? n.children.filter((c) => c.type !== TM.FOLDER) : []),
    ...n.children.filter((c) => c.type === TM.FOLDER),
  ].map((c) => shown(c, files, depth + 1)));
  fc.assert(fc.property(planTree, (root) => {
    // File lines start after bars, so a name cannot start with one.
    if (root.type !== TM.FOLDER || allNodes(root).some((n) => /^[│|]/.test(n.name))) return;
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
  tree: fc.tuple(anyName, fc.boolean(), fc.oneof(fc.constant(''), trickyText),
    fc.oneof({ maxDepth: 5 }, fc.constant([]), fc.array(tie('tree'), { maxLength: 3 })))
    .map(([name, folder, note, kids]) => {
      const n = TM.node(name, folder || kids.length ? TM.FOLDER : TM.FILE, kids);
      n.note = note;
      return n;
    }),
}));

test('plain JSON is the standard layout and reads back with names, types, order and notes', () => {
  const strip = (n) => ({ name: n.name, type: n.type, note: n.note, children: n.children.map(strip) });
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
