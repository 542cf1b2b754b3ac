// Nestwork model/entry.js: one entry as a line of text holds it: its name, its folder mark, its note, its
// marks, as people write them (Markdown, icons, "..." rows, comments), and the quoting our own exports use
// for names that would otherwise read back as something else.
Planner.part('entry', [], function () {
  'use strict';

  // No name component on a common file system is longer.
  var MAX_NAME = 255;
  var MORE_TEXT = '...';
  var OPTIONAL_TEXT = '(optional)';

  function isSpace(c) {
    if (c === 32 || (c >= 9 && c <= 13)) return true;
    if (c < 0xa0) return false;
    return c === 0xa0 || c === 0x1680 || (c >= 0x2000 && c <= 0x200a) || c === 0x2028 || c === 0x2029 ||
      c === 0x202f || c === 0x205f || c === 0x3000 || c === 0xfeff;
  }

  function isSlash(c) {
    return c === 0x2f || c === 0x5c;
  }

  function isDigit(c) {
    return c >= 48 && c <= 57;
  }

  function isWordChar(c) {
    return (c >= 48 && c <= 57) || (c >= 65 && c <= 90) || (c >= 97 && c <= 122) || c === 0x5f || c >= 0x80;
  }

  // ├ └ and their heavy, double and rounded kin: a branch of a drawing starts here.
  function isCorner(c) {
    return (c >= 0x251c && c <= 0x2523) || (c >= 0x2514 && c <= 0x2517) || (c >= 0x2558 && c <= 0x255a) ||
      (c >= 0x255e && c <= 0x2560) || c === 0x2570 || c === 0x256d;
  }

  // │ and its kin, "|", and "¦" (a bar saved through code page 1252).
  function isBar(c) {
    return c === 0x2502 || c === 0x7c || c === 0xa6 || c === 0x2503 || c === 0x2551;
  }

  // Box horizontals, never part of a name's start after a connector.
  function isBoxRule(c) {
    return c === 0x2500 || c === 0x2501 || c === 0x2550 || c === 0x254c || c === 0x254d;
  }

  // What follows a corner as its rule: box horizontals, hyphens, en dashes.
  function isRule(c) {
    return isBoxRule(c) || c === 0x2d || c === 0x2013;
  }

  // Pictographs and icon-font glyphs (Private Use Area) people put before names.
  function iconLength(s, i, to) {
    var c = s.charCodeAt(i);
    var n = 0;
    if (c >= 0xd83c && c <= 0xd83e && i + 1 < to) {
      n = 2;
    } else if ((c >= 0xe000 && c <= 0xf8ff) || (c >= 0x2600 && c <= 0x27bf) || (c >= 0x2b00 && c <= 0x2bff) ||
      c === 0x2139 || c === 0x231a || c === 0x231b || (c >= 0x23e9 && c <= 0x23fa)) {
      n = 1;
    } else {
      return 0;
    }
    // Variation selectors, skin tones and joined pictographs belong to the icon.
    for (;;) {
      var d = s.charCodeAt(i + n);
      if (d === 0xfe0f || d === 0xfe0e) {
        n++;
      } else if (d === 0xd83c && s.charCodeAt(i + n + 1) >= 0xdffb && s.charCodeAt(i + n + 1) <= 0xdfff) {
        n += 2;
      } else if (d === 0x200d && i + n + 1 < to) {
        var more = iconLength(s, i + n + 1, to);
        if (more === 0) break;
        n += 1 + more;
      } else {
        break;
      }
    }
    return i + n <= to ? n : 0;
  }

  // 📁 📂 🗂 🗀 🗁, and the folder glyphs of the common icon fonts.
  function isFolderIcon(s, i) {
    var c = s.charCodeAt(i);
    if (c === 0xd83d) {
      var d = s.charCodeAt(i + 1);
      return d === 0xdcc1 || d === 0xdcc2 || d === 0xddc2 || d === 0xddc0 || d === 0xddc1;
    }
    return c === 0xf07b || c === 0xf07c || c === 0xf114 || c === 0xf115 || c === 0xe5ff || c === 0xe5fe ||
      c === 0xea83 || c === 0xf413 || c === 0xf4d3;
  }

  // "...", "…", "⋮", ". . .": a row that stands for entries not listed. Length, or 0.
  function moreLength(s, i, to) {
    var c = s.charCodeAt(i);
    var end;
    if (c === 0x2026 || c === 0x22ee) {
      end = i + 1;
      while (end < to && (s.charCodeAt(end) === c || s.charCodeAt(end) === 0x2e)) end++;
    } else if (c === 0x2e) {
      end = i;
      var dots = 0;
      while (end < to) {
        var d = s.charCodeAt(end);
        if (d === 0x2e) {
          dots++;
          end++;
        } else if (d === 0x20 && s.charCodeAt(end + 1) === 0x2e && dots > 0) {
          end++;
        } else {
          break;
        }
      }
      if (dots < 3) return 0;
    } else {
      return 0;
    }
    if (end < to) {
      var next = s.charCodeAt(end);
      if (isWordChar(next) || next === 0x2d || isSlash(next)) return 0;
    }
    return end - i;
  }

  // A run of `n` backticks at `i` and its closing run: the end of the closing run, or -1.
  function codeSpanEnd(s, i, to) {
    var n = 0;
    while (i + n < to && s.charCodeAt(i + n) === 0x60) n++;
    var k = i + n;
    while (k < to) {
      var at = s.indexOf('`', k);
      if (at === -1 || at >= to) return -1;
      var m = 0;
      while (at + m < to && s.charCodeAt(at + m) === 0x60) m++;
      if (m === n) return at + m;
      k = at + m;
    }
    return -1;
  }

  // A code span's content as CommonMark reads it: one space each side goes when both are there.
  function codeSpanText(s, i, end) {
    var n = 0;
    while (s.charCodeAt(i + n) === 0x60) n++;
    var from = i + n;
    var to = end - n;
    if (to - from >= 2 && s.charCodeAt(from) === 0x20 && s.charCodeAt(to - 1) === 0x20) {
      var allSpace = true;
      for (var k = from; k < to; k++) {
        if (s.charCodeAt(k) !== 0x20) {
          allSpace = false;
          break;
        }
      }
      if (!allSpace) {
        from++;
        to--;
      }
    }
    return s.slice(from, to);
  }

  // The name a code span s[i, end) holds: its text without leading whitespace, or null when blank.
  function codeSpanName(s, i, end) {
    var text = codeSpanText(s, i, end);
    var from = 0;
    while (from < text.length && isSpace(text.charCodeAt(from))) from++;
    return from < text.length ? text.slice(from) : null;
  }

  // A name written wholly as one code span (a path segment too): its text; else the text unchanged.
  function unquote(name) {
    if (name.charCodeAt(0) !== 0x60) return name;
    var end = codeSpanEnd(name, 0, name.length);
    if (end !== name.length) return name;
    var text = codeSpanName(name, 0, end);
    return text === null ? name : text;
  }

  // The mark that opens a note at `m` (just after whitespace that follows the name): its end, or -1.
  function noteMarkEnd(s, m, to) {
    var c = s.charCodeAt(m);
    var k;
    if (c === 0x23) {
      k = m;
      while (k < to && s.charCodeAt(k) === 0x23) k++;
      return k === to || isSpace(s.charCodeAt(k)) ? k : -1;
    }
    if (c === 0x2f) return s.charCodeAt(m + 1) === 0x2f ? m + 2 : -1;
    if (c === 0x2190 || c === 0x2192 || c === 0x21d0) return m + 1;
    if (c === 0x3c) {
      k = m + 1;
      while (k < to && s.charCodeAt(k) === 0x2d) k++;
      return k > m + 1 ? k : -1;
    }
    if (c === 0x2d || c === 0x2013 || c === 0x2014) {
      k = m;
      while (k < to && (s.charCodeAt(k) === 0x2d || s.charCodeAt(k) === 0x2013 || s.charCodeAt(k) === 0x2014)) k++;
      if (k < to && s.charCodeAt(k) === 0x3e && c === 0x2d) return k + 1;
      return k < to && isSpace(s.charCodeAt(k)) ? k : -1;
    }
    return -1;
  }

  function isDashMark(c) {
    return c === 0x2d || c === 0x2013 || c === 0x2014;
  }

  function isBreakTag(s, i, to) {
    if (s.charCodeAt(i) !== 0x3c || (s.charCodeAt(i + 1) | 0x20) !== 0x62 || (s.charCodeAt(i + 2) | 0x20) !== 0x72) return 0;
    var k = i + 3;
    while (k < to && s.charCodeAt(k) === 0x20) k++;
    if (s.charCodeAt(k) === 0x2f) k++;
    return s.charCodeAt(k) === 0x3e ? k + 1 - i : 0;
  }

  // Where the name part ends and the note begins, from `from`: sets `found.at` (the name's end) and
  // `found.note` (the note's start, or -1); `found.arrow` when the mark was "->".
  function findSeparator(s, from, to, markdown, found) {
    found.at = to;
    found.note = -1;
    found.arrow = false;
    found.weak = false;
    var spaceless = true;
    for (var i = from; i < to; i++) {
      var c = s.charCodeAt(i);
      if (c === 0x60) {
        var spanEnd = codeSpanEnd(s, i, to);
        if (spanEnd !== -1) i = spanEnd - 1;
        continue;
      }
      if (markdown) {
        if (c === 0x3c) {
          var tag = isBreakTag(s, i, to);
          if (tag > 0) {
            found.at = i;
            found.note = i + tag;
            return;
          }
        } else if (c === 0x3a && spaceless && i > from && (i + 1 === to || isSpace(s.charCodeAt(i + 1)))) {
          found.at = i;
          found.note = i + 1;
          found.weak = true;
          return;
        }
      }
      if (!isSpace(c)) continue;
      spaceless = false;
      var m = i + 1;
      while (m < to && isSpace(s.charCodeAt(m))) m++;
      if (m === to) return;
      var mark = noteMarkEnd(s, m, to);
      if (mark !== -1) {
        found.at = i;
        found.note = mark;
        found.arrow = s.charCodeAt(m) === 0x2d && s.charCodeAt(mark - 1) === 0x3e;
        found.weak = !found.arrow && s.charCodeAt(mark - 1) !== 0x3e && isDashMark(s.charCodeAt(m));
        return;
      }
      // Names never hold two spaces in a row: the rename box makes one of every run.
      if (m - i >= 2) {
        found.at = i;
        // "  #note": the mark goes.
        if (s.charCodeAt(m) === 0x23) while (m < to && s.charCodeAt(m) === 0x23) m++;
        else if (s.charCodeAt(m) === 0x2f && s.charCodeAt(m + 1) === 0x2f) m += 2;
        found.note = m;
        return;
      }
      i = m - 1;
    }
  }

  // A trailing "(…)" or "[…]" after whitespace, balanced, not a number ("New folder (2)"): its start, or -1.
  function annotationStart(s, from, to) {
    var close = s.charCodeAt(to - 1);
    var open;
    if (close === 0x29) open = 0x28;
    else if (close === 0x5d) open = 0x5b;
    else return -1;
    var depth = 0;
    var digits = true;
    for (var i = to - 1; i > from; i--) {
      var c = s.charCodeAt(i);
      if (c === close) depth++;
      else if (c === open) depth--;
      else if (c === 0x60) return -1;
      else if (!isDigit(c)) digits = false;
      if (depth === 0) {
        if (digits || i === to - 2 || !isSpace(s.charCodeAt(i - 1))) return -1;
        return i;
      }
    }
    return -1;
  }

  function isOptionalText(s, from, to) {
    return to - from === 10 && s.slice(from + 1, to - 1).toLowerCase() === 'optional';
  }

  var ENTITIES = { amp: '&', lt: '<', gt: '>', quot: '"', apos: '\'', nbsp: '\u00a0', '#39': '\'' };
  var ESCAPABLE = '!"#$%&\'()*+,-.:;<=>?@[]^_`{|}~';
  var ENTITY_RE = /&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-zA-Z]+);/g;

  function decodeEntity(match, body) {
    if (body.charCodeAt(0) !== 0x23) return Object.prototype.hasOwnProperty.call(ENTITIES, body) ? ENTITIES[body] : match;
    var code = body.charCodeAt(1) === 0x78 || body.charCodeAt(1) === 0x58 ? parseInt(body.slice(2), 16) : parseInt(body.slice(1), 10);
    return code > 0 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff) ? String.fromCodePoint(code) : match;
  }

  // Backslash escapes and character references of Markdown; "\" before a letter stays (Windows paths).
  function unescapeMarkdown(name) {
    var text = name;
    if (text.indexOf('&') !== -1) text = text.replace(ENTITY_RE, decodeEntity);
    if (text.indexOf('\\') === -1) return text;
    var out = '';
    var last = 0;
    for (var i = 0; i < text.length - 1; i++) {
      if (text.charCodeAt(i) === 0x5c && ESCAPABLE.indexOf(text.charAt(i + 1)) !== -1) {
        out += text.slice(last, i);
        last = i + 1;
        i++;
      }
    }
    return out + text.slice(last);
  }

  // "**x**", "__x__", "*x*", "_x_" at `i`: the end of the closing run, or -1.
  function emphasisEnd(s, i, to) {
    var c = s.charCodeAt(i);
    var n = 0;
    while (i + n < to && s.charCodeAt(i + n) === c && n < 3) n++;
    if (i + n >= to || isSpace(s.charCodeAt(i + n))) return -1;
    for (var k = i + n + 1; k + n <= to; k++) {
      if (s.charCodeAt(k) !== c) continue;
      var m = 0;
      while (k + m < to && s.charCodeAt(k + m) === c) m++;
      if (m === n && !isSpace(s.charCodeAt(k - 1))) return k + n;
      k += m - 1;
    }
    return -1;
  }

  // "[text](target)" at `i`: the end, or -1; `found.at` gets the position of "](".
  function linkEnd(s, i, to, found) {
    var close = -1;
    var depth = 0;
    for (var k = i + 1; k < to; k++) {
      var c = s.charCodeAt(k);
      if (c === 0x60) {
        var spanEnd = codeSpanEnd(s, k, to);
        if (spanEnd !== -1) k = spanEnd - 1;
      } else if (c === 0x5b) {
        depth++;
      } else if (c === 0x5d) {
        if (depth === 0) {
          close = k;
          break;
        }
        depth--;
      }
    }
    if (close === -1 || close === i + 1 || s.charCodeAt(close + 1) !== 0x28) return -1;
    for (var end = close + 2; end < to; end++) {
      if (s.charCodeAt(end) === 0x29) {
        found.at = close;
        return end + 1;
      }
    }
    return -1;
  }

  // What follows a wrapped name (code span, link, emphasis) may be a folder mark, then nothing, an
  // annotation or a note; anything else means the wrapping was only part of the name.
  function readAfterWrapped(s, j, to, markdown, out, found) {
    var k = j;
    if (k < to && isSlash(s.charCodeAt(k))) {
      out.folder = true;
      k++;
      while (k < to && isSlash(s.charCodeAt(k))) k++;
    }
    if (k === to) return true;
    var c = s.charCodeAt(k);
    // "`src/`: the code"; after a folder mark outside the span a ":" starts the next name of a path.
    if (c === 0x3a && k === j && k + 1 < to && isSpace(s.charCodeAt(k + 1))) {
      setNote(s, k + 1, to, out);
      out.weak = true;
      return true;
    }
    if (!isSpace(c)) return false;
    findSeparator(s, k, to, markdown, found);
    var end = found.at;
    while (end > k && isSpace(s.charCodeAt(end - 1))) end--;
    var m = k;
    while (m < end && isSpace(s.charCodeAt(m))) m++;
    if (m < end) {
      // Between the name and its note only an annotation may stand.
      if (annotationStart(s, k, end) !== m) return false;
      takeAnnotation(s, m, end, out);
      out.weak = true;
    }
    if (found.note !== -1) {
      out.arrow = found.arrow;
      out.weak = out.weak || found.weak;
      setNote(s, found.note, to, out);
    }
    return found.note !== -1 || m < end;
  }

  function setNote(s, from, to, out) {
    var a = from;
    while (a < to && isSpace(s.charCodeAt(a))) a++;
    var text = a < to ? s.slice(a, to) : '';
    out.note = out.note === '' ? text : text === '' ? out.note : out.note + ' ' + text;
  }

  function takeAnnotation(s, from, to, out) {
    if (isOptionalText(s, from, to)) out.optional = true;
    else out.note = s.slice(from, to);
  }

  function resetEntry(out) {
    out.name = '';
    out.folder = false;
    out.note = '';
    out.optional = false;
    out.more = false;
    out.arrow = false;
    out.quoted = false;
    out.weak = false;
    return out;
  }

  var scratch = { at: 0, note: -1, arrow: false, weak: false };

  // The entry of s[from, to), trimmed at both ends, after any connector, marker and task box. `markdown`:
  // the row had a list marker, so Markdown's marks apply; `quiet`: the caller knows it holds neither
  // whitespace nor a backtick. Fills `out`: name (exact, without its folder mark; '' when none is
  // left), folder, note, optional, more (a "..." row), arrow (its note came after "->").
  function readEntry(s, from, to, markdown, out, quiet) {
    resetEntry(out);
    if (quiet === true && !markdown) return readQuiet(s, from, to, out);
    var i = from;
    for (;;) {
      var icon = iconLength(s, i, to);
      if (icon === 0) break;
      if (isFolderIcon(s, i)) out.folder = true;
      i += icon;
      while (i < to && isSpace(s.charCodeAt(i))) i++;
    }
    if (i >= to) return out;
    var more = moreLength(s, i, to);
    if (more > 0) {
      out.more = true;
      return out;
    }
    var found = scratch;
    var c = s.charCodeAt(i);
    if (c === 0x60) {
      var spanEnd = codeSpanEnd(s, i, to);
      if (spanEnd !== -1) {
        var text = codeSpanName(s, i, spanEnd);
        if (text !== null && readAfterWrapped(s, spanEnd, to, markdown, out, found)) {
          // "`adr/`": the folder mark written inside.
          var end = text.length;
          while (end > 0 && isSlash(text.charCodeAt(end - 1))) end--;
          if (end < text.length) {
            out.folder = true;
            while (end > 0 && isSpace(text.charCodeAt(end - 1))) end--;
            text = end > 0 ? text.slice(0, end) : 'untitled';
          }
          out.name = text;
          out.quoted = true;
          return out;
        }
        resetEntry(out);
      }
    } else if (markdown && (c === 0x5b || c === 0x2a || c === 0x5f)) {
      if (readWrapped(s, i, to, out, found)) return out;
    }
    readPlain(s, i, to, markdown, out, found);
    return out;
  }

  // Links and emphasis around a Markdown name; false when they are only part of it.
  function readWrapped(s, i, to, out, found) {
    var c = s.charCodeAt(i);
    var end;
    var inner;
    var innerTo;
    if (c === 0x5b) {
      end = linkEnd(s, i, to, found);
      if (end === -1) return false;
      inner = i + 1;
      innerTo = found.at;
    } else {
      end = emphasisEnd(s, i, to);
      if (end === -1) return false;
      var n = 0;
      while (s.charCodeAt(i + n) === c && n < 3) n++;
      inner = i + n;
      innerTo = end - n;
    }
    var target = c === 0x5b ? s.slice(found.at + 2, end - 1) : '';
    var held = { name: '', folder: false, note: '', optional: false, more: false, arrow: false, quoted: false, weak: false };
    readEntry(s, inner, innerTo, true, held);
    if (held.name === '' || held.note !== '' || held.more) return false;
    resetEntry(out);
    if (!readAfterWrapped(s, end, to, true, out, found)) return false;
    out.name = held.name;
    out.quoted = held.quoted;
    out.folder = out.folder || held.folder || (target.length > 1 && isSlash(target.charCodeAt(target.length - 1)));
    out.optional = out.optional || held.optional;
    return true;
  }

  // No note, no annotation, no quoting: an icon, a "..." row or a name with its folder mark.
  function readQuiet(s, from, to, out) {
    var c = s.charCodeAt(from);
    if (c >= 0x2026 && (iconLength(s, from, to) > 0 || moreLength(s, from, to) > 0)) {
      readEntry(s, from, to, false, out, false);
      return out;
    }
    if (c === 0x2e && moreLength(s, from, to) > 0) {
      out.more = true;
      return out;
    }
    var last = to;
    while (last > from && isSlash(s.charCodeAt(last - 1))) last--;
    if (last < to) {
      out.folder = true;
      out.name = last > from ? s.slice(from, last) : 'untitled';
    } else {
      out.name = s.slice(from, to);
    }
    return out;
  }

  function readPlain(s, i, to, markdown, out, found) {
    findSeparator(s, i, to, markdown, found);
    var end = found.at;
    if (found.note !== -1) {
      out.arrow = found.arrow;
      out.weak = found.weak;
      setNote(s, found.note, to, out);
    }
    while (end > i && isSpace(s.charCodeAt(end - 1))) end--;
    var tail = annotationStart(s, i, end);
    if (tail !== -1) {
      var noted = out.note;
      out.note = '';
      takeAnnotation(s, tail, end, out);
      if (noted !== '') out.note = out.note === '' ? noted : out.note + ' ' + noted;
      // A trailing remark runs on as prose does; the optional mark is ours.
      if (found.note === -1 && !out.optional) out.weak = true;
      end = tail;
      while (end > i && isSpace(s.charCodeAt(end - 1))) end--;
    }
    var last = end;
    while (last > i && (isSlash(s.charCodeAt(last - 1)) || isSpace(s.charCodeAt(last - 1)))) last--;
    if (last < end) {
      // "docs /" is a folder; "a \" too. Whitespace alone at the end goes with the trim.
      for (var k = last; k < end; k++) {
        if (isSlash(s.charCodeAt(k))) out.folder = true;
      }
    }
    var name = s.slice(i, last);
    if (markdown && (name.indexOf('\\') !== -1 || name.indexOf('&') !== -1)) name = unescapeMarkdown(name);
    if (name === '' && out.folder && last === i) name = 'untitled';
    out.name = name;
  }

  // ---- Lines that hold no entry, and how a row starts ----

  // "-", "*", "+", a bullet, or digits and "." or ")", then whitespace: the length with the whitespace, or 0.
  function measureMarker(s, from, to) {
    var i = from;
    var c = s.charCodeAt(i);
    if (c === 0x2d || c === 0x2a || c === 0x2b || c === 0x2022 || c === 0x25e6 || c === 0x25aa) {
      i++;
    } else {
      while (i < to && isDigit(s.charCodeAt(i))) i++;
      if (i === from || i >= to) return 0;
      c = s.charCodeAt(i);
      if (c !== 0x2e && c !== 0x29) return 0;
      i++;
    }
    if (i >= to || !isSpace(s.charCodeAt(i))) return 0;
    while (i < to && isSpace(s.charCodeAt(i))) i++;
    return i - from;
  }

  // "[ ]", "[x]", "[X]" and whitespace: the length, or 0.
  function measureTaskBox(s, from, to) {
    if (from + 3 >= to || s.charCodeAt(from) !== 0x5b || s.charCodeAt(from + 2) !== 0x5d) return 0;
    var c = s.charCodeAt(from + 1);
    if (c !== 0x20 && c !== 0x78 && c !== 0x58) return 0;
    if (!isSpace(s.charCodeAt(from + 3))) return 0;
    var i = from + 3;
    while (i < to && isSpace(s.charCodeAt(i))) i++;
    return i - from;
  }

  var FENCE_RE = /^(?:`{3,}|~{3,})[ \t]*[^\s`]*$/;
  // GNU tree's report ("6 directories, 6 files") and Windows tree's English header words.
  var REPORT_RE = /^(?:\S+(?: bytes)? used in )?\d+ director(?:y|ies)(?:, \d+ files?)?$/;
  var HEADER_RE = /^(?:Folder PATH listing(?: for volume .*)?|Volume serial number is [0-9A-Fa-f][0-9A-Fa-f :-]*)$/;
  // A prompt before a command: PowerShell's, cmd's, a shell's with or without user@host:path or (venv).
  var PROMPT_RE = /^(?:PS(?: [^>]*)?>|[A-Za-z]:(?:[\\/][^<>|"*?]*)?>|(?:\[[^\]]*\]|[\w.-]+@[\w.-]+(?::\S*)?)\s?[$#%>]\s|(?:\([\w.-]+\)\s+)?[$%>\u276f\u279c\u03bb\u00bb](?:\s|$))/;
  // HTML and XML lines: a tag alone, or a line from tag to tag.
  var MARKUP_RE = /^<[!?/]?[A-Za-z][^<>]*>(?:.*>)?$/;
  // Markdown's rules and setext lines, a docstring's quotes: three or more of one mark.
  var RULE_LINE_RE = /^([-*_=~"'`+])(?:\s*\1){2,}$/;

  function isFenceLine(text) {
    var c = text.charCodeAt(0);
    return (c === 0x60 || c === 0x7e) && FENCE_RE.test(text);
  }

  function isPromptLine(text) {
    var c = text.charCodeAt(0);
    return (c === 0x50 || c === 0x24 || c === 0x25 || c === 0x3e || c === 0x5b || c === 0x28 || c >= 0xbb ||
      (c >= 65 && c <= 90) || (c >= 97 && c <= 122) || isDigit(c)) && PROMPT_RE.test(text);
  }

  function isReportLine(text) {
    return isDigit(text.charCodeAt(0)) && REPORT_RE.test(text);
  }

  function isHeaderLine(text) {
    var c = text.charCodeAt(0);
    return (c === 0x46 || c === 0x56) && HEADER_RE.test(text);
  }

  function isMarkupLine(text) {
    return text.charCodeAt(0) === 0x3c && text.charCodeAt(text.length - 1) === 0x3e && MARKUP_RE.test(text);
  }

  function isRuleLine(text) {
    return text.length >= 3 && RULE_LINE_RE.test(text);
  }

  // A heading, or a comment on a line of its own.
  function isCommentLine(s, from, to) {
    var c = s.charCodeAt(from);
    if (c === 0x2f) return s.charCodeAt(from + 1) === 0x2f && (from + 2 === to || isSpace(s.charCodeAt(from + 2)));
    if (c !== 0x23) return false;
    var k = from;
    while (k < to && s.charCodeAt(k) === 0x23) k++;
    return k === to || isSpace(s.charCodeAt(k));
  }

  // What a row's text reads as when it is no name: prose, a caption, code or data.
  var TEXT_NAME = 0;
  var TEXT_PROSE = 1;
  var TEXT_CODE = 2;
  var CODE_START_RE = /^(?:import|export|from|def|class|function|const|let|var|return|if|else|elif|for|while|public|private|protected|package|using|namespace|module|require|async|await|print|echo|SELECT|INSERT|UPDATE|DELETE|#include|#define|#!\/)[\s(]/;
  var CODE_RE = /[;{]$|^[}\])]|\w\([^()]*\)\s*[;:{]?$| (?:=|==|===|!=|=>|:=|\+=|&&|\|\|) |^(?:\/\*|\*\/|<!--|-->)|: \S|^[\w"'.-]+:$/;

  // `weak`: the text ran on after a dash, a colon or an annotation, as prose does.
  function classifyText(text, weak) {
    var n = text.length;
    if (n > MAX_NAME) return TEXT_CODE;
    var words = 0;
    var letters = 0;
    var commas = 0;
    var inWord = false;
    var wordHasLetter = false;
    for (var i = 0; i < n; i++) {
      var c = text.charCodeAt(i);
      if (isSpace(c)) {
        if (inWord && wordHasLetter) letters++;
        inWord = false;
        continue;
      }
      if (!inWord) {
        words++;
        inWord = true;
        wordHasLetter = false;
      }
      if ((c >= 65 && c <= 90) || (c >= 97 && c <= 122) || c >= 0xc0) wordHasLetter = true;
      if (c === 0x2c) commas++;
    }
    if (inWord && wordHasLetter) letters++;
    var last = text.charCodeAt(n - 1);
    if (words >= 8 || (weak && letters >= 4)) return TEXT_PROSE;
    if (letters >= 5 && (last === 0x2e || last === 0x21 || last === 0x3f)) return TEXT_PROSE;
    if (letters >= 2 && last === 0x3a) return TEXT_PROSE;
    if (n >= 6 && (last === 0x3002 || last === 0xff01 || last === 0xff1f || last === 0xff1a)) return TEXT_PROSE;
    if (commas >= 2 || CODE_START_RE.test(text) || CODE_RE.test(text)) return TEXT_CODE;
    return TEXT_NAME;
  }

  // A record or list opening a text, as JSON writes them, not "[draft]" or "{braces}".
  function looksLikeJson(text) {
    var first = text.charCodeAt(0);
    if (first !== 0x7b && first !== 0x5b) return false;
    var i = 1;
    while (i < text.length && isSpace(text.charCodeAt(i))) i++;
    var c = text.charCodeAt(i);
    if (first === 0x7b) return c === 0x22 || c === 0x7d;
    return c === 0x7b || c === 0x5b || c === 0x22 || c === 0x5d || c === 0x2d || isDigit(c) ||
      /^(?:true|false|null)\b/.test(text.slice(i, i + 5));
  }

  // Whether a name, standing bare at the start of a line, alone or before more text (a mark, a
  // comment), would read as anything but itself there.
  function startsLikeSyntax(name) {
    var probe = name + ' x';
    var n = probe.length;
    if (measureMarker(probe, 0, n) > 0 || measureTaskBox(probe, 0, n) > 0 || isCommentLine(probe, 0, n) ||
      isPromptLine(probe) || isFenceLine(probe) || isHeaderLine(probe)) return true;
    return looksLikeJson(name) || isFenceLine(name) || isReportLine(name) || isHeaderLine(name) || isMarkupLine(name) ||
      isRuleLine(name) || classifyText(name, false) !== TEXT_NAME;
  }

  // ---- Quoting, for our own exports ----

  function isAlnum(c) {
    return (c >= 97 && c <= 122) || (c >= 65 && c <= 90) || (c >= 48 && c <= 57);
  }

  // ASCII classes for plain names: 1 a letter or digit, 2 ".-+@", 3 "_".
  var PLAIN = new Uint8Array(128);
  (function fillPlain() {
    for (var c = 0; c < 128; c++) PLAIN[c] = isAlnum(c) ? 1 : c === 0x2e || c === 0x2d || c === 0x2b || c === 0x40 ? 2 : c === 0x5f ? 3 : 0;
  })();

  // Letters, digits and "._-+@" inside: such a name reads back as itself wherever it stands.
  function isPlainName(name) {
    var n = name.length;
    if (n === 0 || n > MAX_NAME) return false;
    var c = name.charCodeAt(0);
    var d = name.charCodeAt(n - 1);
    if (c >= 128 || d >= 128 || PLAIN[c] !== 1 || PLAIN[d] !== 1) return false;
    var before = 1;
    for (var i = 1; i < n - 1; i++) {
      c = name.charCodeAt(i);
      var kind = c < 128 ? PLAIN[c] : 0;
      if (kind === 0) return false;
      // "_" between letters or digits: no emphasis in CommonMark either.
      if (kind === 3 && (before !== 1 || (name.charCodeAt(i + 1) < 128 ? PLAIN[name.charCodeAt(i + 1)] : 0) !== 1)) return false;
      before = kind;
    }
    return true;
  }

  // Characters no line form can carry: line breaks, tabs and the other controls, and the replacement
  // character a failed decoding leaves; separators split a name into folders.
  function findUncarried(name) {
    for (var i = 0; i < name.length; i++) {
      var c = name.charCodeAt(i);
      if (c < 0x20 || c === 0x7f || c === 0xfffd) return c === 9 ? 'tab' : c === 10 || c === 13 ? 'line-break' : 'control';
      if (isSlash(c)) return 'separator';
    }
    return name.length > MAX_NAME ? 'too-long' : null;
  }

  var held = { name: '', folder: false, note: '', optional: false, more: false, arrow: false, quoted: false, weak: false };

  // Whether a bare name would read back as something else, at the start of a line or after a
  // connector; `markdown` for the Markdown list, which a CommonMark renderer shows too; `listing` when
  // the root is "." and the text reads as a GNU tree listing, which drops the type marks "*=|>".
  function needsQuoting(name, markdown, listing) {
    if (isPlainName(name)) return false;
    // No quoting carries these; a separator still reads back as folders, but shows right in Markdown.
    var uncarried = findUncarried(name);
    if (uncarried !== null && uncarried !== 'separator') return false;
    var n = name.length;
    var first = name.charCodeAt(0);
    var last = name.charCodeAt(n - 1);
    if (isSpace(last) || isCorner(first) || isBar(first) || isRule(first) || first === 0x2b || first === 0x250c ||
      first === 0x7e || first === 0x3c || name.indexOf('`') !== -1) return true;
    if (listing === true && (last === 0x2a || last === 0x3d || last === 0x7c || last === 0x3e)) return true;
    if (markdown && needsMarkdownQuoting(name)) return true;
    readEntry(name, 0, n, markdown, held);
    if (held.name !== name || held.folder || held.note !== '' || held.optional || held.more) return true;
    // What follows the name on its line (an optional mark, a comment) must not join it either.
    var probe = name + ' ' + OPTIONAL_TEXT + '  # x';
    readEntry(probe, 0, probe.length, markdown, held);
    if (held.name !== name || held.folder || held.note !== 'x' || !held.optional) return true;
    return startsLikeSyntax(name);
  }

  // What a CommonMark renderer would show otherwise: emphasis, code, links, HTML, references, breaks.
  function needsMarkdownQuoting(name) {
    for (var i = 0; i < name.length; i++) {
      var c = name.charCodeAt(i);
      if (c === 0x2a || c === 0x60 || c === 0x3c || c === 0x5c || c === 0x5b || c === 0x5d || c === 0x21) return true;
      if (c === 0x5f && (i === 0 || i === name.length - 1 || !isAlnum(name.charCodeAt(i - 1)) ||
        !isAlnum(name.charCodeAt(i + 1)))) return true;
      if (c === 0x26 && /^&(#[0-9]+|#[xX][0-9a-fA-F]+|[A-Za-z][A-Za-z0-9]*);/.test(name.slice(i))) return true;
      if (c === 0x7e && name.charCodeAt(i + 1) === 0x7e) return true;
    }
    return false;
  }

  // A code span that holds the name exactly: a backtick run longer than any inside, and a space on
  // each side when the name starts or ends with a backtick or starts with a rule (so that "`-" is no
  // connector) or a space.
  function quote(name) {
    var longest = 0;
    var run = 0;
    for (var i = 0; i < name.length; i++) {
      if (name.charCodeAt(i) === 0x60) {
        run++;
        if (run > longest) longest = run;
      } else {
        run = 0;
      }
    }
    var fence = '`'.repeat(longest + 1);
    var first = name.charCodeAt(0);
    var pad = first === 0x60 || name.charCodeAt(name.length - 1) === 0x60 || isRule(first) || isSpace(first);
    return pad ? fence + ' ' + name + ' ' + fence : fence + name + fence;
  }

  return {
    MAX_NAME: MAX_NAME,
    MORE_TEXT: MORE_TEXT,
    OPTIONAL_TEXT: OPTIONAL_TEXT,
    TEXT_NAME: TEXT_NAME,
    TEXT_PROSE: TEXT_PROSE,
    TEXT_CODE: TEXT_CODE,
    isSpace: isSpace,
    isSlash: isSlash,
    isCorner: isCorner,
    isBar: isBar,
    isRule: isRule,
    isBoxRule: isBoxRule,
    moreLength: moreLength,
    measureMarker: measureMarker,
    measureTaskBox: measureTaskBox,
    isFenceLine: isFenceLine,
    isPromptLine: isPromptLine,
    isReportLine: isReportLine,
    isHeaderLine: isHeaderLine,
    isMarkupLine: isMarkupLine,
    isRuleLine: isRuleLine,
    isCommentLine: isCommentLine,
    classifyText: classifyText,
    looksLikeJson: looksLikeJson,
    codeSpanEnd: codeSpanEnd,
    isPlainName: isPlainName,
    readEntry: readEntry,
    unquote: unquote,
    findUncarried: findUncarried,
    needsQuoting: needsQuoting,
    quote: quote
  };
});
