// Nestwork page/state.js: the editor's state: the plan, the collapse map, the saved templates, the
// selection (one entry or several), the filter text, the entry being renamed, and the plan's Windows
// name check.
Planner.part('state', ['names'], function (names) {
  'use strict';

  const NONE = new Map();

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
    // False while the first drawing waits for no name check; `checkNames` then runs it.
    namesChecked: true,
  };

  // Names Windows cannot use in the current plan, id → reason.
  state.nameProblems = () => (state.namesChecked ? state.nameCheck.problemsOf(state.doc.root) : NONE);
  state.checkNames = () => {
    state.namesChecked = true;
    return state.nameProblems();
  };
  return state;
});
