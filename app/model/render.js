// Nestwork model/render.js: the plan as text: ASCII tree, indented and Markdown lists, full paths, plain JSON.
Planner.part('render', ['plan'], function (plan) {
  'use strict';

  var FOLDER = plan.FOLDER;
  var walk = plan.walk;

  // Nests well within the call-stack limit.
  var STRINGIFY_DEPTH = 1000;

  var ASCII_TEE = '\u251c\u2500\u2500 ';
  var ASCII_ELBOW = '\u2514\u2500\u2500 ';
  var ASCII_PIPE = '\u2502   ';
  var ASCII_BLANK = '    ';


  function label(n) {
    return n.type === FOLDER ? n.name + '/' : n.name;
  }

  function labelLength(n) {
    return n.type === FOLDER ? n.name.length + 1 : n.name.length;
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

  // Trimmed; line-break runs and their spaces become one space.
  function flattenNote(note) {
    var text = note.trim();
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
    var out = label(root);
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
    var next = [0];
    var top = 0;
    while (top >= 0) {
      var list = lists[top];
      var i = next[top];
      if (i >= list.length) {
        top--;
        continue;
      }
      next[top] = i + 1;
      var n = list[i];
      var last = i === list.length - 1;
      out += (last ? elbows[top] : tees[top]) + n.name;
      if (n.type === FOLDER) out += '/';
      if (comments !== null && hasNote(n)) out = addComment(comments, out, 4 * (top + 1) + labelLength(n), n.note);
      if (n.type === FOLDER) {
        var prefix = prefixes[top] + (last ? ASCII_BLANK : pipe);
        top++;
        prefixes[top] = prefix;
        elbows[top] = '\n' + prefix + elbow;
        tees[top] = '\n' + prefix + tee;
        lists[top] = n.children;
        next[top] = 0;
      }
    }
    return joinComments(comments, out).trimEnd();
  }

  // Lines that depend only on node and depth.
  function renderByDepth(root, unit, marker, options) {
    var comments = makeComments(options);
    var pads = [''];
    var heads = [marker];
    var out = '';
    walk(root, function (n, d) {
      while (heads.length <= d) {
        pads.push(pads[pads.length - 1] + unit);
        heads.push('\n' + pads[pads.length - 1] + marker);
      }
      out += heads[d] + n.name;
      if (n.type === FOLDER) out += '/';
      if (comments !== null && hasNote(n)) out = addComment(comments, out, pads[d].length + marker.length + labelLength(n), n.note);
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
    walk(root, function (n, d) {
      if (d === 0) {
        out = label(n);
        starts[0] = '\n' + out;
        return;
      }
      var path = starts[d - 1] + n.name;
      if (n.type === FOLDER) {
        path += '/';
        starts[d] = path;
      }
      out += path;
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
        depthOf[top] = width;
        next[top] = 0;
      } else {
        out.push('\n' + pad(width) + '}');
      }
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
        top--;
        out.push('\n' + pad(width + 2) + ']\n' + pad(width) + '}');
      }
    }
    out.push('\n}');
    return out.join('');
  }

  return {
    label: label,
    toAscii: toAscii,
    toIndented: toIndented,
    toMarkdown: toMarkdown,
    toPaths: toPaths,
    toPlainJson: toPlainJson
  };
});
