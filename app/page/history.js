// Nestwork page/history.js: undo and redo. A step is the model's undo record, or the earlier document
// for a replaced plan: history grows with changes, never with plan copies.
Planner.part('history', ['plan'], function (plan) {
  'use strict';

  const MAX_UNDO = 60;

  const undoSteps = [];
  const redoSteps = [];
  // Changes under the open key join the step that opened it: one visit to a note field is one step.
  let openKey = null;

  function record(step, key) {
    if (key != null && key === openKey) return;
    openKey = key == null ? null : key;
    undoSteps.push(step);
    if (undoSteps.length > MAX_UNDO) undoSteps.shift();
    redoSteps.length = 0;
  }

  function closeStep() {
    openKey = null;
  }

  // The document after the step and the step back; null if it no longer fits the plan.
  function applyStep(doc, step) {
    if (step.op === 'doc') return { doc: step.doc, back: { op: 'doc', doc } };
    const result = plan.applyChange(doc.root, step);
    // A note typed and put back leaves a step that changes nothing.
    if (!result.done) return result.reason === plan.REFUSED.unchanged ? { doc, back: step } : null;
    return { doc, back: result.undo };
  }

  // { doc, back }: the plan after the jump and the record that takes it back.
  function jump(from, to, doc) {
    openKey = null;
    while (from.length) {
      const moved = applyStep(doc, from.pop());
      if (moved) {
        to.push(moved.back);
        return moved;
      }
    }
    return null;
  }

  return {
    record,
    closeStep,
    undo: (doc) => jump(undoSteps, redoSteps, doc),
    redo: (doc) => jump(redoSteps, undoSteps, doc),
    canUndo: () => undoSteps.length > 0,
    canRedo: () => redoSteps.length > 0,
  };
});
