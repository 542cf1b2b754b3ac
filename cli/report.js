'use strict';
// What `nestwork check` prints: text (one line per finding, as a compiler writes it, then a summary),
// JSON (docs/cli.md gives its schema), SARIF 2.1.0, or GitHub workflow commands.
const nodePath = require('node:path');

const JSON_SCHEMA = 'nestwork-check';
const JSON_VERSION = 1;
const SARIF_SCHEMA = 'https://json.schemastore.org/sarif-2.1.0.json';

// One rule per kind of finding, in the order the summary names them.
const RULES = [
  { kind: 'missing', id: 'missing', name: 'MissingEntry', level: 'error', text: 'A required entry of the plan is not in the folder.' },
  { kind: 'type', id: 'type-clash', name: 'TypeClash', level: 'error', text: 'A file stands where the plan has a folder, or a folder where it has a file.' },
  { kind: 'unplanned', id: 'unplanned', name: 'UnplannedEntry', level: 'error', text: 'An entry that no entry or pattern of the plan matches, in a folder that may not hold more.' },
  { kind: 'case', id: 'name-case', name: 'NameCaseDiffers', level: 'warning', text: 'An entry whose name matches the plan only when letter case is ignored.' },
  { kind: 'unreadable', id: 'unreadable', name: 'UnreadableFolder', level: 'error', text: 'A folder that could not be read, so it was not checked.' },
];
const RULE_BY_KIND = new Map(RULES.map((r, i) => [r.kind, Object.assign({ index: i }, r)]));

function formatSeconds(ms) {
  return (ms / 1000).toFixed(ms < 10000 ? 2 : 1) + ' s';
}

function countEntries(n) {
  return n + (n === 1 ? ' entry' : ' entries');
}

function toText(TM, run) {
  const lines = run.result.findings.map((f) => TM.formatFinding(f));
  lines.push(TM.summarizeFindings(run.result.counts) + ' \u00b7 ' + countEntries(run.entries) + ' read in ' + formatSeconds(run.ms));
  return lines.join('\n') + '\n';
}

// The finding's place as a path from the folder, "/"-separated: a missing entry's is its folder.
function locationOf(f) {
  return f.kind === 'missing' ? f.folder : f.path;
}

function toRecord(TM, f) {
  const d = TM.describeFinding(f);
  const record = { kind: f.kind, path: f.path, type: f.type, location: locationOf(f), message: TM.formatFinding(f) };
  if (f.plan) record.planned = { name: f.plan.name, type: f.plan.type };
  if (f.kind === 'unplanned') record.expected = f.expected.slice();
  if (f.kind === 'unreadable') record.reason = d.text;
  return record;
}

function toJson(TM, run) {
  const counts = run.result.counts;
  const value = {
    schema: JSON_SCHEMA,
    version: JSON_VERSION,
    folder: run.folder,
    plan: run.plan,
    ok: run.result.findings.length === 0,
    summary: {
      findings: run.result.findings.length,
      missing: counts.missing,
      typeClash: counts.type,
      unplanned: counts.unplanned,
      nameCase: counts.case,
      unreadable: counts.unreadable,
      entries: run.entries,
      ms: Math.round(run.ms),
    },
    findings: run.result.findings.map((f) => toRecord(TM, f)),
  };
  return JSON.stringify(value, null, 2) + '\n';
}

// An RFC 3986 path: each segment percent-encoded, "/" between them.
function encodeUriPath(relative) {
  return relative.split('/').map(encodeURIComponent).join('/');
}

// file:///C:/work/app/ or file:///home/me/app/, from a path of either kind.
function folderUri(folder, path = nodePath) {
  const full = path.resolve(folder);
  const parts = full.split(path.sep).filter((p, i) => p !== '' || i === 0);
  const drive = path === nodePath.win32 && /^[A-Za-z]:$/.test(parts[0]);
  const segments = (drive ? parts.slice(1) : parts.filter(Boolean)).map(encodeURIComponent);
  const head = drive ? parts[0].toUpperCase() + '/' : '';
  return 'file:///' + head + segments.join('/') + (segments.length ? '/' : '');
}

function sarifLocation(f) {
  const at = locationOf(f);
  const uri = at === '' ? '.' : encodeUriPath(at) + (f.kind === 'missing' || f.type === 'folder' ? '/' : '');
  return { physicalLocation: { artifactLocation: { uri: uri === './' ? '.' : uri, uriBaseId: 'PROJECTROOT' } } };
}

function toSarif(TM, run, path = nodePath) {
  const results = run.result.findings.map((f) => {
    const rule = RULE_BY_KIND.get(f.kind);
    return {
      ruleId: rule.id,
      ruleIndex: rule.index,
      level: rule.level,
      message: { text: TM.formatFinding(f) },
      locations: [sarifLocation(f)],
    };
  });
  const log = {
    $schema: SARIF_SCHEMA,
    version: '2.1.0',
    runs: [{
      tool: {
        driver: {
          name: 'nestwork',
          version: run.version,
          rules: RULES.map((r) => ({
            id: r.id,
            name: r.name,
            shortDescription: { text: r.text },
            defaultConfiguration: { level: r.level },
          })),
        },
      },
      originalUriBaseIds: { PROJECTROOT: { uri: folderUri(run.folderPath, path) } },
      results,
    }],
  };
  return JSON.stringify(log, null, 2) + '\n';
}

// Workflow command escapes: data keeps ":" and ","; property values may not.
function escapeData(text) {
  return text.replace(/%/g, '%25').replace(/\r/g, '%0D').replace(/\n/g, '%0A');
}

function escapeProperty(text) {
  return escapeData(text).replace(/:/g, '%3A').replace(/,/g, '%2C');
}

// `workspace` is the path from the checkout's top to the folder, so annotations land on repository paths.
function toGithub(TM, run) {
  const lines = run.result.findings.map((f) => {
    const rule = RULE_BY_KIND.get(f.kind);
    const at = [run.workspace, locationOf(f)].filter(Boolean).join('/');
    const props = (at ? 'file=' + escapeProperty(at) + ',' : '') + 'title=' + escapeProperty('nestwork: ' + TM.FINDING_TITLES[f.kind]);
    return '::' + rule.level + ' ' + props + '::' + escapeData(TM.formatFinding(f));
  });
  lines.push(TM.summarizeFindings(run.result.counts) + ' \u00b7 ' + countEntries(run.entries) + ' read in ' + formatSeconds(run.ms));
  return lines.join('\n') + '\n';
}

const FORMATS = { text: toText, json: toJson, sarif: toSarif, github: toGithub };

module.exports = { FORMATS, RULES, JSON_SCHEMA, JSON_VERSION, folderUri, encodeUriPath, escapeData, escapeProperty, formatSeconds };
