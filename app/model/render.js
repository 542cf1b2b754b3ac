// Nestwork model/render.js: the plan as text: ASCII tree, indented and Markdown lists, full paths, plain JSON.
// Names that would read back as something else are written as code spans; marks as "(optional)" and "...".
Planner.part('render', ['plan', 'entry'], function (plan, entry) {
  'use strict';

  var FOLDER = plan.FOLDER;
  var walk = plan.walk;
  var needsQuoting = entry.needsQuoting;
  var quote = entry.quote;
  var MORE_TEXT = entry.MORE_TEXT;
  var OPTIONAL_MARK = ' ' + entry.OPTIONAL_TEXT;

  // Nests well within the call-stack limit.
  var STRINGIFY_DEPTH = 1000;

  var ASCII_TEE = '\u251c\u2500\u2500 ';
  var ASCII_ELBOW = '\u2514\u2500\u2500 ';
  var ASCII_PIPE = '\u2502   ';
  var ASCII_BLANK = '    ';


  function label(n) {
    return n.type === FOLDER ? n.name + '/' : n.name;
  }

  function written(name, markdown, listing) {
    return needsQuoting(name, markdown, listing) ? quote(name) : name;
  }

  // The name as a line shows it, with its folder mark and its optional mark.
  function labelOf(n, markdown, listing) {
    var text = needsQuoting(n.name, markdown, listing) ? quote(n.name) : n.name;
    if (n.type === FOLDER) text += '/';
    return n.optional === true ? text + OPTIONAL_MARK : text;
  }

  // A root "./" makes the reader take the text for GNU tree's listing.
  function isListingRoot(root) {
    return root.name === '.' && root.type === FOLDER;
  }

  function hasMore(n) {
    return n.more === true && n.type === FOLDER;
  }

  // GNU tree's pieces under --charset=ascii.
  var PLAIN_TEE = '|-- ';
  var PLAIN_ELBOW = '`-- ';
  var PLAIN_PIPE = '|   ';
  // Comments align two past the longest noted line, at most here.
  var COMMENT_COLUMN = 60;
  var SPACES = ' '.repeat(COMMENT_COLUMN);
  var LINE_BREAKS_RE = /[\r\n]+/;

  function optionOf(options, name) {
    return options !== null && typeof options === 'object' ? options[name] : undefined;
  }

  function hasNote(n) {
    return typeof n.note === 'string' && n.note !== '';
  }

  // No text holds these; the reader would take the whole text for bytes.
  var CONTROLS_RE = /[\u0000-\u0008\u000e-\u001f]/g;

  // Trimmed; line-break runs and their spaces become one space; control characters left out.
  function flattenNote(note) {
    var text = note;
    CONTROLS_RE.lastIndex = 0;
    if (CONTROLS_RE.test(text)) text = text.replace(CONTROLS_RE, '');
    text = text.trim();
    if (text.indexOf('\n') === -1 && text.indexOf('\r') === -1) return text;
    var lines = text.split(LINE_BREAKS_RE);
    var kept = [];
    for (var i = 0; i < lines.length; i++) {
      var line = lines[i];
      var from = 0;
      var to = line.length;
      while (from < to && (line.charCodeAt(from) === 0x20 || line.charCodeAt(from) === 9)) from++;
      while (to > from && (line.charCodeAt(to - 1) === 0x20 || line.charCodeAt(to - 1) === 9)) to--;
      if (to > from) kept.push(line.slice(from, to));
    }
    return kept.join(' ');
  }

  // Until the column is known, output is cut at each noted line; at the cap, written inline.
  function makeComments(options) {
    return optionOf(options, 'comments') === true ? { pieces: [], lengths: [], texts: [], longest: 0 } : null;
  }

  function commentGap(column, length) {
    return SPACES.slice(0, length >= COMMENT_COLUMN - 1 ? 2 : column - length);
  }

  // `out` ends with a noted line `length` long; returns what to go on with.
  function addComment(comments, out, length, note) {
    var text = flattenNote(note);
    if (text === '') return out;
    if (length > comments.longest) comments.longest = length;
    if (comments.longest + 2 >= COMMENT_COLUMN) return out + commentGap(COMMENT_COLUMN, length) + '# ' + text;
    comments.pieces.push(out);
    comments.lengths.push(length);
    comments.texts.push(text);
    return '';
  }

  function joinComments(comments, out) {
    if (comments === null || comments.pieces.length === 0) return out;
    var column = Math.min(comments.longest + 2, COMMENT_COLUMN);
    var text = '';
    for (var i = 0; i < comments.pieces.length; i++) {
      text += comments.pieces[i] + commentGap(column, comments.lengths[i]) + '# ' + comments.texts[i];
    }
    return text + out;
  }

  function toAscii(root, options) {
    var plain = optionOf(options, 'charset') === 'ascii';
    var comments = makeComments(options);
    var listing = isListingRoot(root);
    var out = labelOf(root, false, listing);
    if (comments !== null && hasNote(root)) out = addComment(comments, out, out.length, root.note);
    if (root.type !== FOLDER) return joinComments(comments, out).trimEnd();
    // walk inlined: a closure costs a quarter more on wide plans; += beats joining lines.
    var tee = plain ? PLAIN_TEE : ASCII_TEE;
    var elbow = plain ? PLAIN_ELBOW : ASCII_ELBOW;
    var pipe = plain ? PLAIN_PIPE : ASCII_PIPE;
    var elbows = ['\n' + elbow];
    var tees = ['\n' + tee];
    var prefixes = [''];
    var lists = [root.children];
    // A folder's "..." row comes after its last child.
    var mores = [hasMore(root)];
    var next = [0];
    var top = 0;
    while (top >= 0) {
      var list = lists[top];
      var i = next[top];
      if (i >= list.length) {
        if (mores[top] && i === list.length) {
          next[top] = i + 1;
          out += elbows[top] + MORE_TEXT;
        }
        top--;
        continue;
      }
      next[top] = i + 1;
      var n = list[i];
      var last = i === list.length - 1 && !mores[top];
      var text = labelOf(n, false, listing);
      out += (last ? elbows[top] : tees[top]) + text;
      if (comments !== null && hasNote(n)) out = addComment(comments, out, 4 * (top + 1) + text.length, n.note);
      if (n.type === FOLDER) {
        var prefix = prefixes[top] + (last ? ASCII_BLANK : pipe);
        top++;
        prefixes[top] = prefix;
        elbows[top] = '\n' + prefix + elbow;
        tees[top] = '\n' + prefix + tee;
        lists[top] = n.children;
        mores[top] = hasMore(n);
        next[top] = 0;
      }
    }
    return joinComments(comments, out).trimEnd();
  }

  // Lines that depend only on node and depth; a folder's "..." row follows its subtree.
  function renderByDepth(root, unit, marker, options) {
    var comments = makeComments(options);
    var markdown = marker !== '';
    var listing = isListingRoot(root);
    var pads = [''];
    var heads = [marker];
    var out = '';
    walk(root, function (n, d) {
      while (heads.length <= d + 1) {
        pads.push(pads[pads.length - 1] + unit);
        heads.push('\n' + pads[pads.length - 1] + marker);
      }
      var text = labelOf(n, markdown, listing);
      out += heads[d] + text;
      if (comments !== null && hasNote(n)) out = addComment(comments, out, pads[d].length + marker.length + text.length, n.note);
    }, 0, function (n, d) {
      if (hasMore(n)) out += heads[d + 1] + MORE_TEXT;
    });
    return joinComments(comments, out);
  }

  function toIndented(root, unit, options) {
    return renderByDepth(root, typeof unit === 'string' && unit !== '' ? unit : '  ', '', options);
  }

  function toMarkdown(root, options) {
    return renderByDepth(root, '  ', '- ', options);
  }

  function toPaths(root) {
    // Pre-order, so starts[d - 1] still holds the parent's "\n...path/".
    var starts = [];
    var out = '';
    var listing = isListingRoot(root);
    walk(root, function (n, d) {
      var path = (d === 0 ? '' : starts[d - 1]) + written(n.name, false, listing);
      if (n.type === FOLDER) {
        path += '/';
        starts[d] = d === 0 ? '\n' + path : path;
      }
      out += n.optional === true ? path + OPTIONAL_MARK : path;
    }, 0, function (n, d) {
      if (hasMore(n)) out += starts[d] + MORE_TEXT;
    });
    return out;
  }

  function toPlainJson(root) {
    var reduced = reduceTree(root);
    if (reduced === null) return writePlainJson(root);
    return JSON.stringify({ version: 1, root: reduced }, null, 2);
  }

  // No ids, empty notes or file lists; null when too deep to stringify.
  function reduceTree(root) {
    var outs = [[]];
    var tooDeep = false;
    walk(root, function (n, d) {
      if (tooDeep) return;
      var record = { name: n.name, type: n.type };
      if (typeof n.note === 'string' && n.note !== '') record.note = n.note;
      outs[d].push(record);
      if (n.type === FOLDER && n.children.length > 0) {
        if (d >= STRINGIFY_DEPTH) tooDeep = true;
        else outs[d + 1] = record.children = [];
      }
      if (n.optional === true) record.optional = true;
      if (hasMore(n)) record.more = true;
    });
    return tooDeep ? null : outs[0][0];
  }

  // stringify's layout, without recursion, for very deep trees.
  function writePlainJson(root) {
    var pads = [''];
    function pad(width) {
      while (pads.length <= width) pads.push(pads[pads.length - 1] + ' ');
      return pads[width];
    }
    var out = ['{\n  "version": 1,\n  "root": '];
    var frames = [];
    var owners = [];
    var depthOf = [];
    var next = [];
    var top = -1;

    function open(n, width) {
      var inner = pad(width + 2);
      out.push('{\n' + inner + '"name": ' + JSON.stringify(n.name) + ',\n' + inner + '"type": ' + JSON.stringify(n.type));
      if (typeof n.note === 'string' && n.note !== '') out.push(',\n' + inner + '"note": ' + JSON.stringify(n.note));
      if (n.type === FOLDER && n.children.length > 0) {
        out.push(',\n' + inner + '"children": [');
        top++;
        frames[top] = n.children;
        owners[top] = n;
        depthOf[top] = width;
        next[top] = 0;
      } else {
        out.push(marksOf(n, inner) + '\n' + pad(width) + '}');
      }
    }

    function marksOf(n, inner) {
      var text = '';
      if (n.optional === true) text += ',\n' + inner + '"optional": true';
      if (hasMore(n)) text += ',\n' + inner + '"more": true';
      return text;
    }

    open(root, 2);
    while (top >= 0) {
      var list = frames[top];
      var width = depthOf[top];
      var i = next[top];
      if (i < list.length) {
        next[top] = i + 1;
        out.push((i > 0 ? ',\n' : '\n') + pad(width + 4));
        open(list[i], width + 4);
      } else {
        out.push('\n' + pad(width + 2) + ']' + marksOf(owners[top], pad(width + 2)) + '\n' + pad(width) + '}');
        top--;
      }
    }
    out.push('\n}');
    return out.join('');
  }

  // The names the line forms cannot carry, each with why: a line break, a tab, another control
  // character, or a separator (which reads back as folders). JSON carries every name.
  function findUncarriedNames(root) {
    var found = [];
    walk(root, function (n) {
      var problem = entry.findUncarried(n.name);
      if (problem !== null) found.push({ id: n.id, name: n.name, problem: problem });
    });
    return found;
  }

  return {
    findUncarriedNames: findUncarriedNames,
    label: label,
    toAscii: toAscii,
    toIndented: toIndented,
    toMarkdown: toMarkdown,
    toPaths: toPaths,
    toPlainJson: toPlainJson
  };
});
