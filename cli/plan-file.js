'use strict';
// The plan of a check: any file the page imports (plan JSON, a drawn tree, an indented or Markdown
// list, a path list), or a Markdown file, whose tree is the first one under a heading that names the
// structure or layout, else its first fenced block that reads as a tree. "README.md#project-structure"
// picks the heading by its GitHub anchor.
const fs = require('node:fs');
const nodePath = require('node:path');

const DEFAULT_FILES = ['nestwork.json', 'README.md'];
const MARKDOWN_RE = /\.(?:md|markdown|mdown|mkd|mkdn)$/i;
const STRUCTURE_RE = /\b(?:structure|layout|tree|organi[sz]ation|folders?|director(?:y|ies)|files)\b/i;
const CONNECTOR_RE = /[\u251c\u2514\u2570\u256d]|(?:^|\s)[|`+\\]--/m;
// Fences of prose or trees; code in any other language counts only when it holds a drawing.
const TEXT_FENCES = new Set(['', 'text', 'txt', 'plain', 'plaintext', 'tree', 'ascii', 'none', 'md', 'markdown', 'json']);
const FENCE_RE = /^ {0,3}(`{3,}|~{3,})\s*([^\s`]*)/;
const ATX_RE = /^ {0,3}(#{1,6})(?:[ \t]+(.*?))?(?:[ \t]+#+)?[ \t]*$/;
const SETEXT_RE = /^ {0,3}(=+|-+)[ \t]*$/;
const FOLDER_LINE_RE = /\/[ \t]*$/m;
const LIST_RE = /^\s*(?:[-*+]|\d+[.)])\s+\S/;

class PlanError extends Error {}

// "docs/README.md#layout" is the file and a heading; a file whose own name holds "#" is taken whole.
function splitPlanArg(arg) {
  const hash = arg.lastIndexOf('#');
  if (hash <= 0 || fs.existsSync(arg)) return { file: arg, anchor: null };
  return { file: arg.slice(0, hash), anchor: arg.slice(hash + 1) };
}

// `--plan` as given, else the first default file in DIR (README.md in any case).
function locatePlan(dir, arg, path = nodePath) {
  if (arg !== undefined && arg !== null) return splitPlanArg(arg);
  let names = [];
  try {
    names = fs.readdirSync(dir);
  } catch (err) {
    names = [];
  }
  for (const wanted of DEFAULT_FILES) {
    const name = names.find((n) => n.toLowerCase() === wanted.toLowerCase());
    if (name !== undefined) return { file: path.join(dir, name), anchor: null };
  }
  throw new PlanError('no plan: give --plan FILE, or keep ' + DEFAULT_FILES.join(' or ') + ' in the folder');
}

// GitHub's heading anchors: lower case, punctuation dropped, spaces to hyphens, repeats numbered.
function slugify(text, seen) {
  const base = text.trim().toLowerCase().replace(/<[^>]*>/g, '').replace(/[^\p{L}\p{M}\p{N}\p{Pc} -]/gu, '').replace(/ /g, '-');
  const count = seen.get(base) || 0;
  seen.set(base, count + 1);
  return count === 0 ? base : base + '-' + count;
}

function plainHeading(text) {
  return text.replace(/`([^`]*)`/g, '$1').replace(/\[([^\]]*)\]\([^)]*\)/g, '$1').replace(/[*_]{1,3}([^*_]+)[*_]{1,3}/g, '$1');
}

// Headings and blocks in order: { kind: 'heading', level, text, slug } and { kind: 'fence'|'list', info, text }.
function readMarkdown(text) {
  const lines = text.replace(/\r\n?/g, '\n').split('\n');
  const parts = [];
  const seen = new Map();
  let list = null;
  const endList = () => {
    if (list !== null) parts.push({ kind: 'list', info: '', text: list.join('\n') });
    list = null;
  };
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i];
    const fence = FENCE_RE.exec(line);
    if (fence) {
      endList();
      const body = [];
      const close = new RegExp('^ {0,3}' + fence[1][0] + '{' + fence[1].length + ',}\\s*$');
      for (i++; i < lines.length && !close.test(lines[i]); i++) body.push(lines[i]);
      parts.push({ kind: 'fence', info: fence[2].toLowerCase().replace(/^\{?\.?|\}$/g, ''), text: body.join('\n') });
      continue;
    }
    const atx = ATX_RE.exec(line);
    const next = lines[i + 1];
    const setext = next !== undefined && line.trim() !== '' && list === null && SETEXT_RE.exec(next);
    if (atx || setext) {
      endList();
      const title = plainHeading(atx ? atx[2] || '' : line.trim());
      parts.push({ kind: 'heading', level: atx ? atx[1].length : setext[1][0] === '=' ? 1 : 2, text: title, slug: slugify(title, seen) });
      if (setext) i++;
      continue;
    }
    if (LIST_RE.test(line)) {
      if (list === null) list = [];
      list.push(line);
    } else if (list !== null && line.trim() !== '' && /^\s/.test(line)) {
      list.push(line);
    } else if (list !== null && line.trim() !== '') {
      endList();
    }
  }
  endList();
  return parts;
}

function holdsFolder(root, TM) {
  let found = false;
  TM.walk(root, (n, d) => {
    if (d > 0 && n.type === TM.FOLDER) found = true;
  });
  return found;
}

// A plan when the block is a drawing, or prose-like with a folder in it: a line marked "/" or an
// entry below the root that holds entries.
function readBlock(TM, part) {
  const drawn = CONNECTOR_RE.test(part.text);
  if (!drawn && !TEXT_FENCES.has(part.info)) return null;
  const doc = TM.parseDocText(part.text);
  if (doc === null || doc.root.type !== TM.FOLDER || doc.root.children.length === 0) return null;
  return drawn || FOLDER_LINE_RE.test(part.text) || holdsFolder(doc.root, TM) ? doc : null;
}

function firstTree(TM, parts) {
  for (const part of parts) {
    if (part.kind === 'heading') continue;
    const doc = readBlock(TM, part);
    if (doc) return doc;
  }
  return null;
}

function sectionOf(parts, at) {
  const level = parts[at].level;
  let end = at + 1;
  while (end < parts.length && !(parts[end].kind === 'heading' && parts[end].level <= level)) end++;
  return parts.slice(at + 1, end);
}

function readMarkdownPlan(TM, text, anchor, label) {
  const parts = readMarkdown(text);
  const headings = parts.map((p, i) => [p, i]).filter(([p]) => p.kind === 'heading');
  if (anchor !== null) {
    const hit = headings.find(([p]) => p.slug === anchor.toLowerCase());
    if (!hit) throw new PlanError('no heading #' + anchor + ' in ' + label);
    const doc = firstTree(TM, sectionOf(parts, hit[1]));
    if (!doc) throw new PlanError('no tree under the heading #' + anchor + ' in ' + label);
    return doc;
  }
  for (const [p, i] of headings) {
    if (!STRUCTURE_RE.test(p.text)) continue;
    const doc = firstTree(TM, sectionOf(parts, i));
    if (doc) return doc;
  }
  const doc = firstTree(TM, parts.filter((p) => p.kind === 'fence'));
  if (!doc) throw new PlanError('no tree in ' + label + ': draw one under a heading such as "Project structure"');
  return doc;
}

// { doc, label } or a PlanError.
function readPlan(TM, located) {
  const label = located.anchor === null ? located.file : located.file + '#' + located.anchor;
  let bytes;
  try {
    bytes = fs.readFileSync(located.file);
  } catch (err) {
    throw new PlanError('cannot read the plan ' + located.file + ': ' + (err.code === 'ENOENT' ? 'no such file' : err.code === 'EISDIR' ? 'a folder' : err.code || String(err)));
  }
  const text = TM.decodeText(bytes);
  if (located.anchor !== null || MARKDOWN_RE.test(located.file)) return { doc: readMarkdownPlan(TM, text, located.anchor, label), label };
  const doc = TM.parseDocText(text);
  if (doc === null) throw new PlanError('no plan in ' + label + ': it reads as no tree');
  return { doc, label };
}

module.exports = { PlanError, DEFAULT_FILES, locatePlan, readPlan, readMarkdown, slugify, splitPlanArg };
