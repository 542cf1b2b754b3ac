'use strict';
// The Markdown export as a CommonMark renderer shows it: each list item's text is the entry's label,
// for names that mean something to Markdown too; notes stay notes; ordinary names are written as they are.
const test = require('node:test');
const assert = require('node:assert/strict');
const MarkdownIt = require('markdown-it');
const TM = require('../lib/model.js').TreeModel;
const { allNodes } = require('./tree.js');

// markdown-it as CommonMark has it (raw HTML passes through), and as it is set up by default.
const RENDERERS = [['CommonMark', new MarkdownIt('commonmark')], ['markdown-it default', new MarkdownIt()]];

const ENTITIES = { lt: '<', gt: '>', amp: '&', quot: '"' };
const decode = (text) => text.replace(/&(#x[0-9a-f]+|#[0-9]+|[a-z]+);/gi, (m, body) => {
  if (body[0] !== '#') return ENTITIES[body] ?? m;
  return String.fromCodePoint(body[1] === 'x' || body[1] === 'X' ? parseInt(body.slice(2), 16) : Number(body.slice(1)));
});

// Each list item's own text (nested lists left out, tags dropped), in document order, and the tags seen.
function listItems(html) {
  const items = [];
  const open = [];
  const tags = new Set();
  for (const [token, closing, tag] of html.matchAll(/<(\/?)([a-z0-9]+)[^>]*>|[^<]+/gi)) {
    if (tag === undefined) {
      const li = open.findLastIndex((o) => o.tag === 'li');
      if (li !== -1 && !open.slice(li + 1).some((o) => o.tag === 'ul' || o.tag === 'ol')) open[li].text += decode(token);
      continue;
    }
    tags.add(tag.toLowerCase());
    if (closing === '/') {
      const at = open.findLastIndex((o) => o.tag === tag.toLowerCase());
      if (at !== -1) open.length = at;
    } else if (!/^(br|hr|img)$/i.test(tag)) {
      const o = { tag: tag.toLowerCase(), text: '' };
      if (o.tag === 'li') items.push(o);
      open.push(o);
    }
  }
  return { texts: items.map((o) => o.text.replace(/\n+$/, '')), tags };
}

const HOSTILE = ['__init__.py', '<Button>.tsx', '*.md', '[id].tsx', '[...slug].tsx', '_app.tsx', 'a*b*c', '`code`', 'x`y', '``',
  '**bold**', '# heading', '## two', '1. numbered', '2) also', '- dash', '+ plus', '* star', '> quote', '&amp;', '&copy; me', '&#42;',
  'a\\b', '<!-- x -->', '![img](x.png)', '[link](x)', '[ref][1]', '~~strike~~', 'trailing ', '---', '***', '___', '=== x',
  '|table|', 'a_b_c', '<b>bold</b>', '<https://x.y>', '...', '…', 'name (optional)', 'a # b', 'a - b', '$ tree', '📁 src',
  '[ ] task', '\\*', 'C:.', 'x_', '_x', 'a  b'.replace('  ', ' '), '{"a": 1}', '[1, 2]', '    indented'.trim(), '1234-ABCD'];

function plan(names) {
  const root = TM.node('web', TM.FOLDER, names.map((name, i) => TM.node(name, i % 2 ? TM.FOLDER : TM.FILE)));
  root.children.push(TM.node('src', TM.FOLDER, names.map((name) => TM.node(name, TM.FILE))));
  return root;
}
const label = (n) => (n.type === TM.FOLDER ? n.name + '/' : n.name);

test('every list item of the rendered Markdown shows its entry\'s label, for names that mean something to Markdown', async (t) => {
  const root = plan(HOSTILE);
  const text = TM.toMarkdown(root);
  for (const [title, md] of RENDERERS) {
    await t.test(title, () => {
      const { texts, tags } = listItems(md.render(text));
      assert.deepEqual(texts, allNodes(root).map(label));
      for (const tag of tags) assert.ok(['ul', 'li', 'code'].includes(tag), `${tag} in ${md.render(text)}`);
    });
  }
  await t.test('and it reads back as the plan, but for names that hold a separator, which it cannot carry', () => {
    const carried = plan(HOSTILE.filter((name) => !/[/\\]/.test(name)));
    assert.deepEqual(allNodes(TM.readText(TM.toMarkdown(carried)).doc.root).map(label), allNodes(carried).map(label));
    assert.deepEqual([...new Set(TM.findUncarriedNames(root).map((u) => u.name))], HOSTILE.filter((name) => /[/\\]/.test(name)));
  });
});

test('ordinary names are written as they are', () => {
  const names = ['README.md', 'snake_case.py', 'my file.txt', 'a-b.c', 'v1.2.3', 'Übersicht', '项目', 'New folder (2)', 'package.json'];
  const root = plan(names);
  assert.ok(!TM.toMarkdown(root).includes('`'));
  const { texts } = listItems(new MarkdownIt('commonmark').render(TM.toMarkdown(root)));
  assert.deepEqual(texts, allNodes(root).map(label));
});

test('notes render inside their item, as notes, whatever they hold', () => {
  const root = plan(['a.md', 'b.md', 'c.md', 'd.md']);
  const notes = ['# not a heading', '*stress* and <b>tags</b>', '1. first', '---'];
  root.children.slice(0, 4).forEach((n, i) => {
    n.note = notes[i];
  });
  for (const [title, md] of RENDERERS) {
    const html = md.render(TM.toMarkdown(root, { comments: true }));
    const { texts, tags } = listItems(html);
    for (const tag of ['h1', 'h2', 'hr', 'ol', 'p']) assert.ok(!tags.has(tag), `${title}: ${tag} in ${html}`);
    assert.equal(texts.length, allNodes(root).length, title);
    assert.match(texts[1], /^a\.md +# # not a heading$/, title);
    assert.match(texts[3], /^c\.md +# 1\. first$/, title);
  }
});
