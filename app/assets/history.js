// Nestwork history.js: undo and redo. A step is what takes the plan back to how it was before a change:
// the model's own undo change (TreeModel.applyChange) or, for a replaced plan, the earlier document.
// So the history grows with the size of the changes, never with copies of the whole plan.
(function (P) {
  'use strict';

  if (!P) return;
  const { TM, el } = P;

  const MAX_UNDO = 60;

  const undoSteps = [];
  const redoSteps = [];

  // A new step: the redo list goes, and only the latest MAX_UNDO steps are kept.
  function record(step) {
    undoSteps.push(step);
    if (undoSteps.length > MAX_UNDO) undoSteps.shift();
    redoSteps.length = 0;
    updateButtons();
  }

  // Carries out a step on the document; gives the document after it and the step that reverses it,
  // or null when the step no longer fits the plan.
  function applyStep(doc, step) {
    if (step.op === 'doc') return { doc: step.doc, back: { op: 'doc', doc } };
    const result = TM.applyChange(doc.root, step);
    // A note typed and then put back as it was leaves a step that changes nothing either way.
    if (!result.done) return result.reason === TM.REFUSED.unchanged ? { doc, back: step } : null;
    return { doc, back: result.undo };
  }

  function jump(from, to, doc) {
    while (from.length) {
      const moved = applyStep(doc, from.pop());
      if (moved) {
        to.push(moved.back);
        updateButtons();
        return moved.doc;
      }
    }
    updateButtons();
    return null;
  }

  // The document after undoing the latest step, or null when there is nothing to undo.
  function undo(doc) {
    return jump(undoSteps, redoSteps, doc);
  }

  function redo(doc) {
    return jump(redoSteps, undoSteps, doc);
  }

  function canUndo() {
    return undoSteps.length > 0;
  }

  function canRedo() {
    return redoSteps.length > 0;
  }

  function updateButtons() {
    el.undo.disabled = undoSteps.length === 0;
    el.redo.disabled = redoSteps.length === 0;
  }

  P.history = { MAX_UNDO, record, undo, redo, canUndo, canRedo, updateButtons };
})(window.Planner);
