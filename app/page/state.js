// Nestwork page/state.js: the editor's state: the plan, the collapse map, the saved templates, the
// selection (one entry or several), the filter text, the entry being renamed, and the plan's Windows
// name check.
Planner.part('state', ['names'], function (names) {
  'use strict';

  const state = {
    doc: null,
    collapsed: Object.create(null),
    savedTemplates: [],
    selectedId: null,
    // With the lead above: all ids selected while there are several (page/tree/selection.js), and the
    // row Shift ranges start from.
    selection: new Set(),
    anchorId: null,
    query: '',
    editingId: null,
    nameCheck: names.makeNameCheck(),
  };

  // Names Windows cannot use in the current plan, id → reason.
  state.nameProblems = () => state.nameCheck.problemsOf(state.doc.root);
  return state;
});
