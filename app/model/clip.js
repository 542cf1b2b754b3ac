// Nestwork model/clip.js: entries as the clipboard carries them: an ASCII tree for other programs, and
// back from any tree text, with fresh ids.
Planner.part('clip', ['plan', 'render', 'reader', 'stored'], function (plan, render, reader, stored) {
  'use strict';

  var FOLDER = plan.FOLDER;
  // What tree prints for a folder's contents: the entries under ".".
  var HERE = '.';

  // One entry as its own tree; several under ".".
  function entriesToText(nodes) {
    if (nodes.length === 1) return render.toAscii(nodes[0]);
    var text = render.toAscii(plan.makeNode('', HERE, FOLDER, '', nodes));
    return HERE + text.slice(HERE.length + 1);
  }

  // The entries a text holds, each with a fresh id: those under a root "." or under the root the
  // reader made up for a text without one, else the root itself. Null for a text that holds none.
  function textToEntries(text) {
    var doc = stored.parseDocText(text);
    if (!doc) return null;
    var root = doc.root;
    if (root.name === HERE || reader.isMadeUpRoot(root)) {
      return root.children.length ? root.children : null;
    }
    return [root];
  }

  // Copies of stored-form entries, each with a fresh id and a sound shape, whatever the record held.
  function copyEntries(records) {
    if (!Array.isArray(records) || !records.length) return null;
    var doc = stored.normalizeDoc({ version: 1, root: { name: HERE, type: FOLDER, children: records } });
    return doc && doc.root.children.length ? doc.root.children : null;
  }

  return {
    entriesToText: entriesToText,
    textToEntries: textToEntries,
    copyEntries: copyEntries
  };
});
