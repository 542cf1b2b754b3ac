#!/usr/bin/env node
'use strict';
// The page's graph of parts, read from the scripts themselves: each script after the registry declares
// one part, `Planner.part('name', ['needed', …], factory)`. Prints every part with what it needs and its
// file, in load order, and checks the graph: every need is registered earlier, so there is no cycle,
// and the model needs nothing from the page.
//   node tools/parts-graph.js            prints the graph; exit 1 with the problems if it does not hold
//   node tools/parts-graph.js --readme   writes it into README.md between its two marker lines
const fs = require('node:fs');
const path = require('node:path');
const { APP_DIR, readPageFiles } = require('../cli/load-model.js');

const README = path.resolve(__dirname, '../README.md');
const BEGIN = '<!-- parts graph: made by `node tools/parts-graph.js --readme`; do not edit by hand -->';
const END = '<!-- end of parts graph -->';
const REGISTRY = 'model/parts.js';
const PART_RE = /Planner\.part\(\s*'([^']+)'\s*,\s*\[([^\]]*)\]/g;

function layerOf(file) {
  return file.split('/')[0];
}

// [{ file, layer, name, needs }] in load order; a script that declares no part or several is a problem.
function readParts() {
  const parts = [];
  const problems = [];
  for (const file of readPageFiles().filter((f) => f.endsWith('.js') && f !== REGISTRY)) {
    const text = fs.readFileSync(path.join(APP_DIR, file), 'utf8');
    const found = [...text.matchAll(PART_RE)];
    if (found.length !== 1) {
      problems.push(`${file} declares ${found.length} parts, not one`);
      continue;
    }
    const [, name, list] = found[0];
    const needs = [...list.matchAll(/'([^']+)'/g)].map((m) => m[1]);
    parts.push({ file, layer: layerOf(file), name, needs });
  }
  return { parts, problems };
}

function checkParts(parts) {
  const problems = [];
  const seen = new Map();
  for (const part of parts) {
    if (seen.has(part.name)) problems.push(`${part.file}: part ${part.name} is registered twice`);
    for (const need of part.needs) {
      const before = seen.get(need);
      if (!before) {
        const later = parts.find((p) => p.name === need);
        problems.push(later ? `${part.file}: ${part.name} needs ${need}, which loads later (${later.file})`
          : `${part.file}: ${part.name} needs ${need}, which no script registers`);
      } else if (part.layer === 'model' && before.layer !== 'model') {
        problems.push(`${part.file}: the model part ${part.name} needs the page part ${need}`);
      }
    }
    seen.set(part.name, part);
  }
  return problems;
}

// One line a part, by layer: its name, its file and what it needs.
function formatGraph(parts) {
  const nameWidth = Math.max(...parts.map((p) => p.name.length));
  const fileWidth = Math.max(...parts.map((p) => p.file.length));
  const lines = [];
  let layer = '';
  for (const part of parts) {
    if (part.layer !== layer) {
      layer = part.layer;
      lines.push(`${layer}/`);
    }
    const line = `  ${part.name.padEnd(nameWidth)}  ${part.file.padEnd(fileWidth)}`;
    lines.push(part.needs.length ? `${line}  ← ${part.needs.join(', ')}` : line.trimEnd());
  }
  return lines.join('\n');
}

function writeReadme(graph) {
  const text = fs.readFileSync(README, 'utf8');
  const from = text.indexOf(BEGIN);
  const to = text.indexOf(END);
  if (from < 0 || to < from) throw new Error(`README.md lacks the marker lines ${BEGIN} … ${END}`);
  const block = `${BEGIN}\n\`\`\`\n${graph}\n\`\`\`\n`;
  fs.writeFileSync(README, text.slice(0, from) + block + text.slice(to));
}

function readmeGraph() {
  const text = fs.readFileSync(README, 'utf8');
  const from = text.indexOf(BEGIN);
  const to = text.indexOf(END);
  if (from < 0 || to < from) return null;
  const block = text.slice(from + BEGIN.length, to).trim();
  return block.replace(/^```\n/, '').replace(/\n```$/, '');
}

function main() {
  const { parts, problems } = readParts();
  problems.push(...checkParts(parts));
  const graph = formatGraph(parts);
  if (process.argv.includes('--readme')) writeReadme(graph);
  else console.log(graph);
  if (problems.length) {
    console.error(problems.join('\n'));
    process.exitCode = 1;
  }
}

if (require.main === module) main();

module.exports = { readParts, checkParts, formatGraph, readmeGraph };
