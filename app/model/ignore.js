// Nestwork model/ignore.js: what is not the project: git's ignore files (.gitignore at every level,
// .git/info/exclude) read as git reads them, and the names a folder read skips by default.
Planner.part('ignore', [], function () {
  'use strict';

  // The folder import's skip list; `.git` is left out always.
  var SKIP_NAMES = ['.git', '.hg', '.svn', 'node_modules', 'bower_components', '__pycache__', '.venv', 'venv', '.tox',
    '.mypy_cache', '.pytest_cache', '.next', '.nuxt', '.gradle', '.idea', '.vs', 'dist', 'build', 'out', 'target', 'coverage'];

  var NEVER = /(?!)/;
  var NON_ASCII_RE = /[^\u0000-\u007f]/;
  var WILD_RE = /[*?[\\]/;
  // git's classes are ASCII ones.
  var CLASSES = {
    alnum: 'A-Za-z0-9', alpha: 'A-Za-z', blank: ' \\t', cntrl: '\\x00-\\x1f\\x7f', digit: '0-9', graph: '!-~',
    lower: 'a-z', print: ' -~', punct: '!-\\/:-@\\[-`{-~', space: '\\t\\n\\x0b\\f\\r ', upper: 'A-Z', xdigit: '0-9A-Fa-f'
  };

  // git matches bytes: a name beyond ASCII is matched as its UTF-8 bytes, one character each.
  function toBytes(text) {
    return NON_ASCII_RE.test(text) ? unescape(encodeURIComponent(text)) : text;
  }

  function byteClass(c) {
    return '\\x' + (c < 16 ? '0' : '') + c.toString(16);
  }

  // Trailing spaces go unless a backslash keeps one.
  function trimTrailingSpaces(line) {
    var cut = -1;
    for (var i = 0; i < line.length; i++) {
      var c = line.charCodeAt(i);
      if (c === 0x20) {
        if (cut === -1) cut = i;
      } else if (c === 0x5c) {
        i++;
        if (i >= line.length) return line;
        cut = -1;
      } else {
        cut = -1;
      }
    }
    return cut === -1 ? line : line.slice(0, cut);
  }

  // A bracket from `at` (just past "["), as git's wildmatch reads it: { source, end } or null when
  // it never closes or names no known class (the whole pattern then matches nothing).
  function readBracket(p, at) {
    var i = at;
    var negated = p[i] === '!' || p[i] === '^';
    if (negated) i++;
    var members = '';
    var prev = -1;
    var first = true;
    for (;;) {
      if (i >= p.length) return null;
      var c = p.charCodeAt(i);
      if (c === 0x5d && !first) break;
      first = false;
      if (c === 0x5c) {
        i++;
        if (i >= p.length) return null;
        c = p.charCodeAt(i);
        members += byteClass(c);
        prev = c;
      } else if (c === 0x2d && prev !== -1 && i + 1 < p.length && p[i + 1] !== ']') {
        i++;
        var hi = p.charCodeAt(i);
        if (hi === 0x5c) {
          i++;
          if (i >= p.length) return null;
          hi = p.charCodeAt(i);
        }
        if (prev <= hi) members += byteClass(prev) + '-' + byteClass(hi);
        prev = -1;
      } else if (c === 0x5b && p[i + 1] === ':') {
        var close = p.indexOf(']', i + 2);
        if (close === -1) return null;
        if (p[close - 1] !== ':' || close - 1 < i + 2) {
          members += byteClass(c);
          prev = c;
        } else {
          var name = p.slice(i + 2, close - 1);
          if (!(name in CLASSES)) return null;
          members += CLASSES[name];
          i = close;
          prev = -1;
        }
      } else {
        members += byteClass(c);
        prev = c;
      }
      i++;
    }
    return { source: '(?!\\/)' + (negated ? '[^' : '[') + members + ']', end: i + 1 };
  }

  // wildmatch with WM_PATHNAME as a regular expression over bytes: "*" and "?" stop at "/", "**" next
  // to slashes (or the ends) crosses them, "**/" may be no folder at all.
  function translate(p) {
    var out = '';
    var i = 0;
    while (i < p.length) {
      var c = p[i];
      if (c === '\\') {
        if (i + 1 >= p.length) return null;
        out += byteClass(p.charCodeAt(i + 1));
        i += 2;
      } else if (c === '?') {
        out += '[^\\/]';
        i++;
      } else if (c === '*') {
        var from = i;
        while (p[i] === '*') i++;
        var atSlash = i >= p.length || p[i] === '/' || (p[i] === '\\' && p[i + 1] === '/');
        if (i - from >= 2 && (from === 0 || p[from - 1] === '/') && atSlash) {
          if (i >= p.length) {
            out += '[^]*';
          } else {
            out += '(?:[^]*\\/)?';
            i += p[i] === '/' ? 1 : 2;
          }
        } else {
          out += '[^\\/]*';
        }
      } else if (c === '[') {
        var bracket = readBracket(p, i + 1);
        if (bracket === null) return null;
        out += bracket.source;
        i = bracket.end;
      } else {
        out += byteClass(p.charCodeAt(i));
        i++;
      }
    }
    return out;
  }

  // One line of an ignore file as git's dir.c reads it, or null for a blank or comment line.
  function readRule(line, index, ignoreCase) {
    if (line === '' || line[0] === '#') return null;
    var text = trimTrailingSpaces(line);
    if (text === '') return null;
    var negative = text[0] === '!';
    if (negative) text = text.slice(1);
    var dirOnly = text.length > 0 && text[text.length - 1] === '/';
    if (dirOnly) text = text.slice(0, -1);
    var byName = text.indexOf('/') === -1;
    if (!byName && text[0] === '/') text = text.slice(1);
    if (ignoreCase) text = text.toLowerCase();
    var rule = { index: index, negative: negative, dirOnly: dirOnly, byName: byName, literal: null, re: null };
    if (!WILD_RE.test(text)) {
      rule.literal = text;
    } else {
      var source = translate(toBytes(text));
      rule.re = source === null ? NEVER : new RegExp('^' + source + '$', ignoreCase ? 'i' : '');
    }
    return rule;
  }

  // The rules of one ignore file in the folder `base` ("" for the top, else "src/lib"), with literal
  // names indexed: most rules are plain names, and each entry looks them up once.
  function readIgnoreFile(text, base, options) {
    var ignoreCase = Boolean(options && options.ignoreCase);
    var lines = String(text).replace(/^\ufeff/, '').split('\n');
    var names = new Map();
    var dirNames = new Map();
    var others = [];
    var rules = [];
    for (var i = 0; i < lines.length; i++) {
      var line = lines[i];
      if (line.charCodeAt(line.length - 1) === 13) line = line.slice(0, -1);
      var rule = readRule(line, rules.length, ignoreCase);
      if (rule === null) continue;
      rules.push(rule);
      if (rule.byName && rule.literal !== null) (rule.dirOnly ? dirNames : names).set(rule.literal, rule.index);
      else others.push(rule);
    }
    return {
      base: base || '', rules: rules, names: names, dirNames: dirNames, others: others, ignoreCase: ignoreCase
    };
  }

  // The last rule of one file that matches, or null, for the entry `name` in the folder `folder`
  // (a path from the top, "" for the top itself).
  function matchFile(file, folder, name, isDir) {
    var key = file.ignoreCase ? name.toLowerCase() : name;
    var best = -1;
    var hit = file.names.get(key);
    if (hit !== undefined) best = hit;
    if (isDir) {
      hit = file.dirNames.get(key);
      if (hit !== undefined && hit > best) best = hit;
    }
    var others = file.others;
    var rest = null;
    var bytes = null;
    for (var i = others.length - 1; i >= 0 && others[i].index > best; i--) {
      var rule = others[i];
      if (rule.dirOnly && !isDir) continue;
      var matched;
      if (rule.byName) {
        if (bytes === null) bytes = toBytes(name);
        matched = rule.re.test(bytes);
      } else {
        if (rest === null) {
          var path = folder === '' ? name : folder + '/' + name;
          rest = file.base === '' ? path : path.slice(file.base.length + 1);
          if (file.ignoreCase) rest = rest.toLowerCase();
        }
        matched = rule.literal !== null ? rest === rule.literal : rule.re.test(toBytes(rest));
      }
      if (matched) {
        best = rule.index;
        break;
      }
    }
    return best === -1 ? null : file.rules[best];
  }

  // Whether the entry `name` of the folder `folder`, itself not ignored, is ignored: the deepest file
  // with a matching rule decides; `files` lists them from the lowest precedence (info/exclude) to the
  // deepest. The entry's path is made only for a rule that needs it.
  function isIgnoredEntry(files, folder, name, isDir) {
    for (var i = files.length - 1; i >= 0; i--) {
      var rule = matchFile(files[i], folder, name, isDir);
      if (rule !== null) return !rule.negative;
    }
    return false;
  }

  function appliesTo(file, path) {
    return file.base === '' || (path.length > file.base.length && path.charCodeAt(file.base.length) === 0x2f &&
      path.slice(0, file.base.length) === file.base);
  }

  // The whole path, as `git check-ignore` answers: ignored too when a folder above it is, since git
  // never looks inside an ignored folder (so no rule can take a file back out of one).
  function isIgnoredPath(files, path, isDir) {
    var parts = path.split('/');
    var folder = '';
    for (var i = 0; i < parts.length; i++) {
      var at = i === 0 ? parts[0] : folder + '/' + parts[i];
      var last = i === parts.length - 1;
      var applying = files.filter(function (file) { return appliesTo(file, at); });
      if (isIgnoredEntry(applying, folder, parts[i], last ? isDir : true)) return true;
      folder = at;
    }
    return false;
  }

  return {
    SKIP_NAMES: SKIP_NAMES,
    readIgnoreFile: readIgnoreFile,
    isIgnoredEntry: isIgnoredEntry,
    isIgnoredPath: isIgnoredPath
  };
});
