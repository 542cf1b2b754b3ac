// Nestwork model/rules.js: the plan as a rule for a real folder. Names with * ? or a naming placeholder
// are patterns; `optional` entries may be absent; a folder marked `more` may hold what the plan leaves
// out; `compare` sets a plan beside a folder's listing and returns every difference.
Planner.part('rules', ['plan'], function (plan) {
  'use strict';

  var FOLDER = plan.FOLDER;
  var FILE = plan.FILE;

  // What each placeholder stands for; {parent} is the real parent folder's own name.
  var PLACEHOLDERS = {
    'kebab-case': '[a-z0-9]+(?:-[a-z0-9]+)*',
    camelCase: '[a-z][a-zA-Z0-9]*',
    PascalCase: '[A-Z][a-zA-Z0-9]*',
    snake_case: '[a-z0-9]+(?:_[a-z0-9]+)*',
    SCREAMING_SNAKE_CASE: '[A-Z0-9]+(?:_[A-Z0-9]+)*'
  };
  var PLACEHOLDER_RE = /\{(kebab-case|camelCase|PascalCase|snake_case|SCREAMING_SNAKE_CASE|parent)\}/;
  var PIECE_RE = /\{(?:kebab-case|camelCase|PascalCase|snake_case|SCREAMING_SNAKE_CASE|parent)\}|\*+|\?|[^*?{]+|\{/g;
  var SPECIAL_RE = /[\\^$.*+?()[\]{}|\/]/g;
  var GLOBSTAR = '**';

  var KINDS = { missing: 'missing', type: 'type', unplanned: 'unplanned', case: 'case', unreadable: 'unreadable' };

  // * and ? cannot stand in a Windows name, so no literal entry reads as a pattern by them.
  function isPatternName(name) {
    return name.indexOf('*') !== -1 || name.indexOf('?') !== -1 || PLACEHOLDER_RE.test(name);
  }

  function escapeText(text) {
    return text.replace(SPECIAL_RE, '\\$&');
  }

  // `source` holds "\u0000" where the parent's name goes. `shape` is the same with each placeholder as
  // a run without dots: what the pattern claims even in a folder that may hold more.
  function compilePattern(name) {
    var source = '';
    var shape = '';
    var placeholders = 0;
    var pieces = name.match(PIECE_RE) || [];
    for (var i = 0; i < pieces.length; i++) {
      var piece = pieces[i];
      if (piece.charCodeAt(0) === 0x2a) {
        source += '.*';
        shape += '.*';
      } else if (piece === '?') {
        source += '.';
        shape += '.';
      } else if (piece.length > 2 && piece.charCodeAt(0) === 0x7b && PLACEHOLDER_RE.test(piece)) {
        var key = piece.slice(1, -1);
        source += key === 'parent' ? '\u0000' : PLACEHOLDERS[key];
        shape += '[^.]+';
        placeholders++;
      } else {
        source += escapeText(piece);
        shape += escapeText(piece);
      }
    }
    var byParent = source.indexOf('\u0000') !== -1;
    var last = pieces.length ? pieces[pieces.length - 1] : '';
    return {
      // A fixed ending, tested before the expression: most names fail there.
      suffix: /^[^*?{]/.test(last) && !(last.length > 2 && PLACEHOLDER_RE.test(last)) ? last : '',
      any: source === '.*',
      source: source,
      re: byParent ? null : new RegExp('^' + source + '$', 'su'),
      shape: placeholders ? new RegExp('^' + shape + '$', 'su') : null,
      byParent: byParent,
      lastParent: null,
      lastRe: null
    };
  }

  function testPattern(p, name, parentName) {
    if (p.any) return true;
    if (p.suffix !== '' && !name.endsWith(p.suffix)) return false;
    if (!p.byParent) return p.re.test(name);
    if (p.lastParent !== parentName) {
      p.lastParent = parentName;
      p.lastRe = new RegExp('^' + p.source.split('\u0000').join(escapeText(parentName)) + '$', 'su');
    }
    return p.lastRe.test(name);
  }

  function fitsShape(p, name) {
    return (p.suffix === '' || name.endsWith(p.suffix)) && p.shape.test(name);
  }

  function isGlobstar(n) {
    return n.type === FOLDER && n.name === GLOBSTAR;
  }

  // The rules of one real folder: the plan entries that apply in it, in plan order, a `**` folder's
  // entries where it stands (at depth zero) and the `**` itself as the last of the patterns.
  function makeRuleSet(list, more) {
    var items = [];
    var byName = new Map();
    var claims = [];
    var patterns = [];
    var globstars = [];
    var seen = new Set();

    function add(list) {
      for (var i = 0; i < list.length; i++) {
        var n = list[i];
        if (isGlobstar(n)) {
          if (seen.has(n)) continue;
          seen.add(n);
          if (n.more === true) more = true;
          add(n.children);
          globstars.push(addItem(n, false));
        } else {
          addItem(n, !isPatternName(n.name));
        }
      }
    }

    function addItem(n, literal) {
      var item = { node: n, index: items.length, literal: literal, pattern: literal ? null : compilePattern(n.name) };
      items.push(item);
      if (literal) {
        var same = byName.get(n.name);
        if (same) same.push(item);
        else byName.set(n.name, [item]);
      } else if (!isGlobstar(n)) {
        (item.pattern.shape !== null ? claims : patterns).push(item);
      }
      return item;
    }

    add(list);
    return { items: items, byName: byName, byLower: null, claims: claims, patterns: patterns.concat(globstars), more: more };
  }

  function lowerNames(rules) {
    if (rules.byLower === null) {
      rules.byLower = new Map();
      rules.byName.forEach(function (list, name) {
        var key = name.toLowerCase();
        var same = rules.byLower.get(key);
        rules.byLower.set(key, same ? same.concat(list) : list);
      });
    }
    return rules.byLower;
  }

  function fitsType(entry, n) {
    return entry.link === true || entry.type === n.type;
  }

  // One real folder against its rules: each real entry gets at most one owning rule item (literal by
  // exact name, then literal by case alone, then the first pattern); then findings in plan order,
  // then what nothing owns in the folder's own order.
  function compareFolder(job, rules, real, path) {
    var kids = real.children;
    var count = kids.length;
    var items = rules.items;
    var owner = new Array(count);
    var hits = new Array(items.length);
    var owned = null;
    var byCase = null;
    var k;
    var list;
    var item;
    for (k = 0; k < count; k++) {
      owner[k] = -1;
      list = rules.byName.get(kids[k].name);
      if (list !== undefined) claimLiteral(list, kids[k], k, owner, hits);
    }
    for (k = 0; k < count; k++) {
      if (owner[k] !== -1) continue;
      var entry = kids[k];
      if (rules.byName.size > 0) {
        list = lowerNames(rules).get(entry.name.toLowerCase());
        if (list !== undefined && claimByCase(list, entry, k, owner, hits)) {
          if (byCase === null) byCase = new Set();
          byCase.add(k);
          continue;
        }
      }
      if (entry.ignored === true) continue;
      item = matchPatterns(rules, entry, real.name);
      if (item === null) continue;
      owner[k] = item.index;
      if (owned === null) owned = new Array(items.length);
      if (owned[item.index] === undefined) owned[item.index] = [k];
      else owned[item.index].push(k);
    }
    for (var i = 0; i < items.length; i++) {
      item = items[i];
      if (item.literal) reportLiteral(job, item, hits[i], kids, owner, byCase, path);
      else if (owned !== null && owned[i] !== undefined) reportPattern(job, item, owned[i], kids, path);
    }
    for (k = 0; k < count; k++) {
      if (owner[k] === -1 && kids[k].ignored !== true) reportUnplanned(job, rules, kids[k], real.name, path);
    }
  }

  // A placeholder pattern claims the names of its shape: one of them that no such pattern matches is
  // left unplanned, whatever wider pattern (`*`) would take it. Then the other patterns in plan order.
  function matchPatterns(rules, entry, parentName) {
    var claimed = false;
    var list = rules.claims;
    var p;
    for (p = 0; p < list.length; p++) {
      if (!fitsType(entry, list[p].node)) continue;
      if (testPattern(list[p].pattern, entry.name, parentName)) return list[p];
      if (!claimed) claimed = fitsShape(list[p].pattern, entry.name);
    }
    if (claimed) return null;
    list = rules.patterns;
    for (p = 0; p < list.length; p++) {
      if (fitsType(entry, list[p].node) && testPattern(list[p].pattern, entry.name, parentName)) return list[p];
    }
    return null;
  }

  // The same name may stand twice (in a folder and under its `**`): one entry meets both.
  function claimLiteral(list, entry, k, owner, hits) {
    var clash = -1;
    for (var j = 0; j < list.length; j++) {
      var item = list[j];
      if (hits[item.index] !== undefined) continue;
      if (!fitsType(entry, item.node)) {
        if (clash === -1) clash = item.index;
        continue;
      }
      hits[item.index] = k;
      if (owner[k] === -1) owner[k] = item.index;
    }
    if (owner[k] === -1 && clash !== -1) {
      hits[clash] = k;
      owner[k] = clash;
    }
  }

  function claimByCase(list, entry, k, owner, hits) {
    for (var j = 0; j < list.length; j++) {
      var item = list[j];
      if (hits[item.index] !== undefined) continue;
      hits[item.index] = k;
      owner[k] = item.index;
      return true;
    }
    return false;
  }

  function joinPath(path, name) {
    return path === '' ? name : path + '/' + name;
  }

  function addMatch(job, n, entry) {
    if (job.matches === null) return;
    var list = job.matches.get(n);
    if (list === undefined) job.matches.set(n, [entry]);
    else list.push(entry);
  }

  function addFinding(job, finding) {
    job.counts[finding.kind]++;
    job.findings.push(finding);
  }

  function reportLiteral(job, item, k, kids, owner, byCase, path) {
    var n = item.node;
    if (k === undefined) {
      if (n.optional !== true) {
        addFinding(job, { kind: KINDS.missing, path: joinPath(path, n.name), folder: path, type: n.type, plan: n, entry: null });
      }
      return;
    }
    var entry = kids[k];
    addMatch(job, n, entry);
    if (owner[k] !== item.index) return;
    var entryPath = joinPath(path, entry.name);
    if (byCase !== null && byCase.has(k)) {
      addFinding(job, { kind: KINDS.case, path: entryPath, folder: path, type: entry.type, plan: n, entry: entry });
    }
    if (!fitsType(entry, n)) {
      addFinding(job, { kind: KINDS.type, path: entryPath, folder: path, type: entry.type, plan: n, entry: entry });
      return;
    }
    descend(job, n, entry, entryPath);
  }

  function reportPattern(job, item, ks, kids, path) {
    for (var j = 0; j < ks.length; j++) {
      var entry = kids[ks[j]];
      addMatch(job, item.node, entry);
      descend(job, item.node, entry, joinPath(path, entry.name));
    }
  }

  function descend(job, n, entry, entryPath) {
    if (n.type !== FOLDER || entry.type !== FOLDER || entry.link === true || entry.ignored === true) return;
    if (entry.unreadable === true) {
      addFinding(job, { kind: KINDS.unreadable, path: entryPath, folder: parentOf(entryPath), type: FOLDER, plan: n, entry: entry });
      return;
    }
    compareFolder(job, rulesInside(job, n), entry, entryPath);
  }

  function parentOf(path) {
    var at = path.lastIndexOf('/');
    return at === -1 ? '' : path.slice(0, at);
  }

  // A folder matched by `**` takes the `**` again, so it reaches any depth.
  function rulesInside(job, n) {
    var rules = job.rules.get(n);
    if (rules === undefined) {
      rules = makeRuleSet(isGlobstar(n) ? [n] : n.children, n.more === true);
      job.rules.set(n, rules);
    }
    return rules;
  }

  // Patterns of the entry's type whose shape fits its name: what the plan expected there instead.
  function expectedFor(rules, entry) {
    var names = [];
    var patterns = rules.claims;
    for (var p = 0; p < patterns.length; p++) {
      var pattern = patterns[p].pattern;
      if (fitsType(entry, patterns[p].node) && fitsShape(pattern, entry.name)) {
        names.push(labelOf(patterns[p].node.name, patterns[p].node.type));
      }
    }
    return names;
  }

  function reportUnplanned(job, rules, entry, parentName, path) {
    var expected = expectedFor(rules, entry);
    if (rules.more && expected.length === 0) return;
    addFinding(job, { kind: KINDS.unplanned, path: joinPath(path, entry.name), folder: path, type: entry.type,
      plan: null, entry: entry, expected: expected });
  }

  // `listing` is a real folder in the plan's node shape ({ name, type, children }), its entries
  // flagged `link` (not followed), `ignored` (not read) or `unreadable`. The plan's root stands for the
  // listing's root whatever their names; a file root is the folder's one planned entry.
  function compare(planRoot, listing, options) {
    var job = {
      findings: [],
      counts: { missing: 0, type: 0, unplanned: 0, case: 0, unreadable: 0 },
      matches: options && options.matches === false ? null : new Map(),
      rules: new Map()
    };
    var rules = planRoot.type === FOLDER ? rulesInside(job, planRoot) : makeRuleSet([planRoot], false);
    if (listing.unreadable === true) {
      addFinding(job, { kind: KINDS.unreadable, path: '', folder: '', type: FOLDER, plan: planRoot, entry: listing });
    } else {
      compareFolder(job, rules, listing, '');
    }
    return { findings: job.findings, counts: job.counts, matches: job.matches };
  }

  // --- the report, one line per finding as a compiler writes it ---

  var KIND_TITLES = {
    missing: 'missing', type: 'type clash', unplanned: 'unplanned', case: 'name case differs', unreadable: 'unreadable'
  };

  function labelOf(path, type) {
    if (path === '') return './';
    return type === FOLDER ? path + '/' : path;
  }

  function typeName(type) {
    return type === FOLDER ? 'a folder' : 'a file';
  }

  // Missing entries point at their parent folder, where they should be.
  function describeFinding(f) {
    switch (f.kind) {
      case KINDS.missing:
        return { at: labelOf(f.folder, FOLDER), text: labelOf(f.plan.name, f.type) };
      case KINDS.type:
        return { at: labelOf(f.path, f.type), text: typeName(f.type) + ' where the plan has ' + typeName(f.plan.type) };
      case KINDS.case:
        return { at: labelOf(f.path, f.type), text: 'the plan has ' + labelOf(f.plan.name, f.plan.type) };
      case KINDS.unreadable:
        return { at: labelOf(f.path, FOLDER), text: f.entry && typeof f.entry.error === 'string' ? f.entry.error : 'could not be read' };
      default:
        return { at: labelOf(f.path, f.type), text: f.expected.length ? 'expected ' + f.expected.join(' or ') : '' };
    }
  }

  function formatFinding(f) {
    var d = describeFinding(f);
    return d.at + ': ' + KIND_TITLES[f.kind] + (d.text ? ' \u2014 ' + d.text : '');
  }

  function countOf(n, one, many) {
    return n + ' ' + (n === 1 ? one : many);
  }

  function summarizeFindings(counts) {
    var parts = [];
    var total = 0;
    for (var kind in KIND_TITLES) {
      if (!counts[kind]) continue;
      total += counts[kind];
      parts.push(counts[kind] + ' ' + KIND_TITLES[kind]);
    }
    return total === 0 ? 'The folder holds to the plan' : countOf(total, 'finding', 'findings') + ': ' + parts.join(', ');
  }

  return {
    FINDING_KINDS: KINDS,
    FINDING_TITLES: KIND_TITLES,
    isPatternName: isPatternName,
    compare: compare,
    describeFinding: describeFinding,
    formatFinding: formatFinding,
    summarizeFindings: summarizeFindings
  };
});
