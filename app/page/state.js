// Nestwork page/state.js: the editor's state: the plan, the collapse map, the saved templates, the
// selection, the filter text, the entry being renamed, and the plan's Windows name check.
Planner.part('state', ['names'], function (names) {
  'use strict';

  const state = {
    doc: null,
    collapsed: Object.create(null),
    savedTemplates: [],
    selectedId: null,
    query: '',
    editingId: null,
    nameCheck: names.makeNameCheck(),
  };

  // Names Windows cannot use in the current plan, id → reason.
  state.nameProblems = () => state.nameCheck.problemsOf(state.doc.root);
  return state;
});
