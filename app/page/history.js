// Nestwork history.js: undo and redo. A step is the model's undo change, or the earlier document
// for a replaced plan: history grows with changes, never with plan copies.
(function (P) {
  'use strict';

  if (!P) return;
  const { TM, el } = P;

  const MAX_UNDO = 60;

  const undoSteps = [];
  const redoSteps = [];

  function record(step) {
    undoSteps.push(step);
    if (undoSteps.length > MAX_UNDO) undoSteps.shift();
    redoSteps.length = 0;
    updateButtons();
  }

  // The document after the step and the step back; null if it no longer fits the plan.
  function applyStep(doc, step) {
    if (step.op === 'doc') return { doc: step.doc, back: { op: 'doc', doc } };
    const result = TM.applyChange(doc.root, step);
    // A note typed and put back leaves a step that changes nothing.
    if (!result.done) return result.reason === TM.REFUSED.unchanged ? { doc, back: step } : null;
    P.tree.noteEdit(result.undo);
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

  function undo(doc) {
    return jump(undoSteps, redoSteps, doc);
  }

  function redo(doc) {
    return jump(redoSteps, undoSteps, doc);
  }

  function updateButtons() {
    el.undo.disabled = undoSteps.length === 0;
    el.redo.disabled = redoSteps.length === 0;
  }

  P.history = { record, undo, redo, updateButtons };
})(window.Planner);
