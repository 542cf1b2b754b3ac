'use strict';
// The `nestwork` command line: check a folder against its plan, draw a folder as a plan, make a plan's
// missing entries. Exit codes: 0 fine, 1 findings (or entries not made), 2 the command, the plan or
// the folder could not be used, with one line on stderr.
const fs = require('node:fs');
const nodePath = require('node:path');
const { parseArgs } = require('node:util');
const { loadModel } = require('./load-model.js');
const { readListing, dropIgnored, describeError, findRepository } = require('./walk.js');
const { PlanError, locatePlan, readPlan } = require('./plan-file.js');
const { FORMATS } = require('./report.js');
const { createPlan, formatCreateReport } = require('./create.js');

const VERSION = require('../package.json').version;
const PROGRESS_AFTER_MS = 1000;
const PROGRESS_EVERY_MS = 100;

const HELP = {
  main: `Usage: nestwork <command> [options]

Commands:
  check [DIR]    check a folder against its plan (exit 0 when it holds to it, 1 on findings)
  tree [DIR]     draw a folder as a plan, honouring .gitignore
  create [DIR]   make a plan's missing folders and empty files

Run "nestwork <command> --help" for a command's options; "nestwork --version" for the version.
Exit codes: 0 fine, 1 findings, 2 the command, the plan or the folder could not be used.`,
  check: `Usage: nestwork check [DIR] [--plan FILE] [--format text|json|sarif|github]

Checks the folder DIR (default: the current folder) against a plan. FILE is a plan JSON, a drawn
tree, an indented or Markdown list, a path list, or a Markdown file (the tree under a heading that
names the structure or layout; README.md#project-structure picks a heading). Without --plan the
plan is nestwork.json, else README.md, in DIR. The plan's root stands for DIR.

Options:
  --plan FILE          the plan (FILE#heading for a heading of a Markdown file)
  --format FORMAT      text (default), json, sarif (SARIF 2.1.0) or github (workflow annotations)
  --no-gitignore       read what .gitignore and .git/info/exclude ignore, too
  --skip NAMES         names left out, comma-separated (default: the folder import's skip list)
  -h, --help           this text

Exit codes: 0 the folder holds to the plan, 1 findings, 2 the plan or the folder cannot be read.`,
  tree: `Usage: nestwork tree [DIR] [--format ascii|indented|markdown|paths|json] [options]

Draws the folder DIR (default: the current folder) as a plan that reads back in: without what
.gitignore ignores, .git and the skip list's names (node_modules and the like).

Options:
  --format FORMAT      ascii (default), indented, markdown, paths or json
  --charset ascii      draw with |-- and \`-- instead of box-drawing characters
  --depth N            N levels below DIR at most
  --dirs-only          folders only
  --no-gitignore       draw what .gitignore and .git/info/exclude ignore, too
  --skip NAMES         names left out, comma-separated (default: the folder import's skip list)
  -h, --help           this text`,
  create: `Usage: nestwork create [DIR] --plan FILE

Makes the plan's missing folders and empty files in DIR (default: the current folder), which
stands for the plan's root. Nothing that exists is changed; names Windows cannot use and patterns
are left out, and the report says so.

Options:
  --plan FILE          the plan, read as for "nestwork check"
  -h, --help           this text

Exit codes: 0 done, 1 some entries were skipped or not made, 2 the plan or the folder cannot be used.`,
};

const COMMON_OPTIONS = { help: { type: 'boolean', short: 'h' } };
const WALK_OPTIONS = { 'no-gitignore': { type: 'boolean' }, skip: { type: 'string' } };
const OPTIONS = {
  check: Object.assign({ plan: { type: 'string' }, format: { type: 'string' } }, WALK_OPTIONS, COMMON_OPTIONS),
  tree: Object.assign({ format: { type: 'string' }, charset: { type: 'string' }, depth: { type: 'string' },
    'dirs-only': { type: 'boolean' } }, WALK_OPTIONS, COMMON_OPTIONS),
  create: Object.assign({ plan: { type: 'string' } }, COMMON_OPTIONS),
};
const TREE_FORMATS = ['ascii', 'indented', 'markdown', 'paths', 'json'];

class UsageError extends Error {}

function parse(command, args) {
  let parsed;
  try {
    parsed = parseArgs({ args, options: OPTIONS[command], allowPositionals: true, strict: true });
  } catch (err) {
    throw new UsageError(err.message.replace(/\. To specify a positional.*$/s, ''));
  }
  if (parsed.positionals.length > 1) throw new UsageError('one folder at most, not ' + parsed.positionals.length);
  return { dir: parsed.positionals[0] || '.', values: parsed.values };
}

function walkOptions(values) {
  const options = { gitignore: !values['no-gitignore'], ignoreCase: process.platform === 'win32' || process.platform === 'darwin' };
  if (values.skip !== undefined) options.skip = values.skip.split(',').map((s) => s.trim()).filter(Boolean);
  return options;
}

// Progress only on a terminal, and only once a walk has taken a second.
function makeProgress(stream, now = Date.now) {
  if (!stream.isTTY) return { onProgress: null, end() {} };
  const start = now();
  let last = 0;
  let shown = false;
  return {
    onProgress(count) {
      const t = now();
      if (t - start < PROGRESS_AFTER_MS || t - last < PROGRESS_EVERY_MS) return;
      last = t;
      shown = true;
      stream.write('\rReading\u2026 ' + count + ' entries');
    },
    end() {
      if (shown) stream.write('\r\x1b[K');
    },
  };
}

function requireFolder(dir) {
  let stat;
  try {
    stat = fs.statSync(dir);
  } catch (err) {
    throw new PlanError('cannot read the folder ' + dir + ': ' + (err.code === 'ENOENT' ? 'no such folder' : describeError(err)));
  }
  if (!stat.isDirectory()) throw new PlanError('cannot read the folder ' + dir + ': not a folder');
}

async function readFolder(TM, dir, values, stderr) {
  requireFolder(dir);
  const progress = makeProgress(stderr);
  try {
    return await readListing(TM, dir, Object.assign(walkOptions(values), { onProgress: progress.onProgress }));
  } catch (err) {
    throw new PlanError('cannot read the folder ' + dir + ': ' + describeError(err));
  } finally {
    progress.end();
  }
}

// Where GitHub's annotations must point: paths from the checkout's top.
function workspaceOf(dir, env = process.env, path = nodePath) {
  const top = env.GITHUB_WORKSPACE;
  if (top) {
    const rel = path.relative(path.resolve(top), path.resolve(dir));
    if (!rel.startsWith('..') && !path.isAbsolute(rel)) return rel.split(path.sep).filter(Boolean).join('/');
  }
  const repo = findRepository(dir);
  return repo ? repo.below : '';
}

async function runCheck(TM, args, io) {
  const { dir, values } = parse('check', args);
  if (values.help) return io.out(HELP.check + '\n'), 0;
  const format = values.format || 'text';
  if (!FORMATS[format]) throw new UsageError('unknown format "' + format + '": text, json, sarif or github');
  const started = Date.now();
  requireFolder(dir);
  const plan = readPlan(TM, locatePlan(dir, values.plan));
  const listing = await readFolder(TM, dir, values, io.stderr);
  const result = TM.compare(plan.doc.root, listing.root, { matches: false });
  const run = {
    result, entries: listing.entries, ms: Date.now() - started, folder: dir, folderPath: nodePath.resolve(dir),
    plan: plan.label, version: VERSION, workspace: format === 'github' ? workspaceOf(dir) : '',
  };
  io.out(FORMATS[format](TM, run));
  return result.findings.length ? 1 : 0;
}

// Levels below the root kept, and folders only when asked.
function trimTree(TM, node, depth, dirsOnly) {
  node.children = depth <= 0 ? [] : node.children.filter((c) => !dirsOnly || c.type === TM.FOLDER);
  for (const c of node.children) trimTree(TM, c, depth - 1, dirsOnly);
  return node;
}

async function runTree(TM, args, io) {
  const { dir, values } = parse('tree', args);
  if (values.help) return io.out(HELP.tree + '\n'), 0;
  const format = values.format || 'ascii';
  if (!TREE_FORMATS.includes(format)) throw new UsageError('unknown format "' + format + '": ' + TREE_FORMATS.join(', '));
  if (values.charset !== undefined && values.charset !== 'ascii') throw new UsageError('unknown charset "' + values.charset + '": ascii');
  let depth = Infinity;
  if (values.depth !== undefined) {
    if (!/^\d+$/.test(values.depth)) throw new UsageError('--depth takes a whole number, not "' + values.depth + '"');
    depth = Number(values.depth);
  }
  const root = trimTree(TM, dropIgnored((await readFolder(TM, dir, values, io.stderr)).root), depth, Boolean(values['dirs-only']));
  const text = {
    ascii: () => TM.toAscii(root, { charset: values.charset }),
    indented: () => TM.toIndented(root),
    markdown: () => TM.toMarkdown(root),
    paths: () => TM.toPaths(root),
    json: () => TM.toPlainJson(root),
  }[format]();
  io.out(text + '\n');
  return 0;
}

function runCreate(TM, args, io) {
  const { dir, values } = parse('create', args);
  if (values.help) return io.out(HELP.create + '\n'), 0;
  if (values.plan === undefined) throw new UsageError('create needs --plan FILE');
  const plan = readPlan(TM, locatePlan(dir, values.plan));
  if (fs.existsSync(dir) && !fs.statSync(dir).isDirectory()) throw new PlanError('cannot create in ' + dir + ': not a folder');
  const run = createPlan(TM, plan.doc.root, dir);
  io.out(formatCreateReport(TM, run));
  return run.stopped || run.skipped.length ? 1 : 0;
}

const COMMANDS = { check: runCheck, tree: runTree, create: runCreate };

// `io`: { out(text), err(text), stderr } so tests and the program share one path. Gives the exit code.
async function main(argv, io) {
  const [command, ...args] = argv;
  try {
    if (command === undefined) return io.err(HELP.main + '\n'), 2;
    if (command === '-h' || command === '--help' || command === 'help') {
      io.out(HELP[command === 'help' && COMMANDS[args[0]] ? args[0] : 'main'] + '\n');
      return 0;
    }
    if (command === '--version' || command === '-v') return io.out(VERSION + '\n'), 0;
    if (!COMMANDS[command]) throw new UsageError('unknown command "' + command + '": check, tree or create');
    return await COMMANDS[command](loadModel().TreeModel, args, io);
  } catch (err) {
    if (err instanceof UsageError) {
      io.err('nestwork: ' + err.message + ' (see nestwork ' + (COMMANDS[command] ? command + ' ' : '') + '--help)\n');
      return 2;
    }
    if (err instanceof PlanError) {
      io.err('nestwork: ' + err.message + '\n');
      return 2;
    }
    throw err;
  }
}

module.exports = { main, makeProgress, workspaceOf, HELP };
