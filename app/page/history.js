// Nestwork page/history.js: undo and redo. A step is the model's undo record, or the earlier document
// for a replaced plan: history grows with changes, never with plan copies. Each step keeps what the
// change was, so that a jump can say it and show the entry it touched.
Planner.part('history', ['plan'], function (plan) {
  'use strict';

  const MAX_UNDO = 60;

  // What a change was, by the record that takes it back, where the command does not say.
  const VERBS = {
    remove: 'add', insert: 'delete', move: 'move', type: 'convert', rename: 'rename', note: 'edit the note of',
    order: 'sort', doc: 'replace the nestwork', lists: 'change the entries', types: 'convert',
  };

  // { change, verb }: the record that takes a change back, and what the change was.
  const undoSteps = [];
  const redoSteps = [];
  // Changes under the open key join the step that opened it: one visit to a note field is one step.
  let openKey = null;

  function record(change, key, verb) {
    if (key != null && key === openKey) return;
    openKey = key == null ? null : key;
    undoSteps.push({ change, verb: verb || VERBS[change.op] || 'change' });
    if (undoSteps.length > MAX_UNDO) undoSteps.shift();
    redoSteps.length = 0;
  }

  function closeStep() {
    openKey = null;
  }

  // Takes back the latest step when it is `change`'s: an edit withdrawn before anything else happened.
  function takeLast(change) {
    const last = undoSteps[undoSteps.length - 1];
    if (!last || last.change !== change) return false;
    undoSteps.pop();
    openKey = null;
    return true;
  }

  function named(root, id) {
    const ref = id == null ? null : plan.find(root, id);
    return ref ? { id, name: ref.node.name } : null;
  }

  // The entry a change touches, read before it is applied: { id, name }. For an entry the change takes
  // away, `id` is what a delete would select: the entry after it, else the one before, else its folder.
  function touchedBy(root, change) {
    switch (change.op) {
      case 'doc':
        return null;
      case 'insert':
        return change.node ? { id: change.node.id, name: change.node.name } : null;
      case 'order':
        return named(root, change.orders && change.orders.length ? change.orders[0].id : null);
      case 'remove': {
        const ref = plan.find(root, change.id);
        if (!ref || !ref.parent) return null;
        const siblings = ref.parent.children;
        return { id: (siblings[ref.index + 1] || siblings[ref.index - 1] || ref.parent).id, name: ref.node.name };
      }
      default:
        return named(root, change.id);
    }
  }

  // "rename “src”": what the step does, naming the entry as it is before the jump.
  function describe(step, touched) {
    return touched ? step.verb + ' “' + touched.name + '”' : step.verb;
  }

  // The document after the step and the step back; null if it no longer fits the plan.
  function applyStep(doc, step) {
    const change = step.change;
    if (change.op === 'doc') return { doc: change.doc, back: { op: 'doc', doc } };
    const result = plan.applyChange(doc.root, change);
    // A note typed and put back leaves a step that changes nothing.
    if (!result.done) return result.reason === plan.REFUSED.unchanged ? { doc, back: change } : null;
    return { doc, back: result.undo };
  }

  // { doc, back, said, revealId }: the plan after the jump, the record that takes it back, what the
  // jump did, and the entry to show (null for a whole plan).
  function jump(from, to, doc) {
    openKey = null;
    while (from.length) {
      const step = from.pop();
      const touched = touchedBy(doc.root, step.change);
      const moved = applyStep(doc, step);
      if (moved) {
        to.push({ change: moved.back, verb: step.verb });
        return { doc: moved.doc, back: moved.back, said: describe(step, touched), revealId: touched ? touched.id : null };
      }
    }
    return null;
  }

  return {
    record,
    closeStep,
    takeLast,
    touchedBy,
    undo: (doc) => jump(undoSteps, redoSteps, doc),
    redo: (doc) => jump(redoSteps, undoSteps, doc),
    canUndo: () => undoSteps.length > 0,
    canRedo: () => redoSteps.length > 0,
  };
});
