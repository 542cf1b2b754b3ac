// Nestwork model/tree-model.js: the model's parts as one global, `TreeModel`, as the page and Node know it.
Planner.part('tree-model', ['plan', 'render', 'reader', 'stored', 'decode', 'names', 'disk'],
  function (plan, render, reader, stored, decode, names, disk) {
    'use strict';

    var TreeModel = {
      FOLDER: plan.FOLDER,
      FILE: plan.FILE,
      uid: plan.uid,
      node: plan.node,
      starterDoc: plan.starterDoc,
      walk: plan.walk,
      find: plan.find,
      pathOf: plan.pathOf,
      countStats: plan.countStats,
      indent: plan.indent,
      outdent: plan.outdent,
      toAscii: render.toAscii,
      toIndented: render.toIndented,
      toMarkdown: render.toMarkdown,
      toPaths: render.toPaths,
      toPlainJson: render.toPlainJson,
      parseTextTree: reader.parseTextTree,
      normalizeDoc: stored.normalizeDoc,
      parseDocText: stored.parseDocText,
      REFUSED: plan.REFUSED,
      insertNode: plan.insertNode,
      removeNode: plan.removeNode,
      moveNode: plan.moveNode,
      setType: plan.setType,
      renameNode: plan.renameNode,
      setNote: plan.setNote,
      sortFolder: plan.sortFolder,
      compareNames: plan.compareNames,
      applyChange: plan.applyChange,
      decodeText: decode.decodeText,
      findWindowsNameProblems: names.findWindowsNameProblems,
      listEntries: disk.listEntries,
      toShellScript: disk.toShellScript,
      MAX_DEPTH: plan.MAX_DEPTH,
      updateWindowsNameProblems: names.updateWindowsNameProblems,
      readText: stored.readText,
      readerWorkerSource: stored.readerWorkerSource,
      findUncarriedNames: render.findUncarriedNames
    };

    globalThis.TreeModel = TreeModel;
    return TreeModel;
  });
