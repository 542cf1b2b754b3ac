// Nestwork model/rebase.js: a window's own changes carried onto the plan another window saved. A change
// is taken back out of this window's plan by its undo record, then made again on the other plan where
// that plan still holds what the change found; the rest is named, never dropped in silence.
Planner.part('rebase', ['plan'], function (plan) {
  'use strict';

  var FOLDER = plan.FOLDER;
  var find = plan.find;
  var applyChange = plan.applyChange;

  function nameOf(root, id) {
    var ref = find(root, id);
    return ref ? ref.node.name : '';
  }

  // Where an entry stands among its siblings: after which one (null: first), or last.
  function placeOf(root, id) {
    var ref = find(root, id);
    if (!ref || !ref.parent) return { after: undefined, last: false };
    var kids = ref.parent.children;
    return { after: ref.index > 0 ? kids[ref.index - 1].id : null, last: ref.index === kids.length - 1 };
  }

  // Undoes `undos` (oldest first) on `doc`, newest first, and gives the changes they undo, oldest
  // first: each the record that makes it again (`make`), the undo record that tells what it found,
  // its place in `undos` (`at`), the name of its entry and, for an entry put in place, where it stood
  // (`place`). A replaced plan ends the walk: nothing before it reaches the plan after it.
  function unwind(doc, undos) {
    var changes = [];
    var root = doc.root;
    var shown = namesShown(root, undos);
    for (var i = undos.length - 1; i >= 0; i--) {
      var undo = undos[i];
      if (undo.op === 'doc') {
        changes.push({ make: { op: 'doc', doc: { version: 1, root: root } }, undo: undo, name: root.name, at: i });
        break;
      }
      var change = describe(root, undo);
      var result = applyChange(root, undo);
      if (!result.done) continue;
      change.make = result.undo;
      change.at = i;
      // Named as the window shows it now, not as it was then.
      var id = change.make.id !== undefined ? change.make.id : change.make.node ? change.make.node.id : entryOf(undo);
      if (id !== null && shown.has(id)) change.name = shown.get(id);
      changes.push(change);
    }
    return changes.reverse();
  }

  // The names the plan shows now for the entries the changes touch, in one walk.
  function namesShown(root, undos) {
    var wanted = new Set();
    for (var i = 0; i < undos.length; i++) {
      var undo = undos[i];
      if (undo.id !== undefined) wanted.add(undo.id);
      else if (undo.node) wanted.add(undo.node.id);
      else if (entryOf(undo) !== null) wanted.add(entryOf(undo));
    }
    var shown = new Map();
    plan.walk(root, function (n) {
      if (wanted.has(n.id)) shown.set(n.id, n.name);
    });
    return shown;
  }

  // The entry a change of several entries is named by: the first it puts back, else the first it lists.
  function entryOf(undo) {
    if (Array.isArray(undo.nodes) && undo.nodes.length && plan.isRecord(undo.nodes[0])) return undo.nodes[0].id;
    var list = undo.orders || undo.lists || undo.ids;
    if (!Array.isArray(list) || !list.length) return null;
    return typeof list[0] === 'string' ? list[0] : list[0].id;
  }

  // What a change found, read before its undo takes it out.
  function describe(root, undo) {
    switch (undo.op) {
      case 'remove':
        return { undo: undo, name: nameOf(root, undo.id), place: placeOf(root, undo.id) };
      case 'insert':
        // The entry as it was taken out: only that entry may go.
        return { undo: undo, name: undo.node.name, shape: JSON.stringify(undo.node) };
      case 'move':
        return { undo: undo, name: nameOf(root, undo.id), place: placeOf(root, undo.id) };
      default:
        return { undo: undo, name: nameOf(root, undo.id !== undefined ? undo.id : entryOf(undo)) };
    }
  }

  // Makes the changes again on `doc` (changed in place). Gives the plan after them (a replaced plan
  // is another object), for each change the record that undoes it or null where it no longer
  // applies, and the names of those, each once.
  function replay(doc, changes) {
    var current = doc;
    var undos = [];
    var refused = [];
    var ids = null;
    // Ids of the plan, made once and only for an entry put back with its own entries.
    var hasId = function (id) {
      if (ids === null) {
        ids = new Set();
        plan.walk(current.root, function (n) { ids.add(n.id); });
      }
      return ids.has(id);
    };
    for (var i = 0; i < changes.length; i++) {
      var change = changes[i];
      if (change.make.op === 'doc') {
        undos.push({ op: 'doc', doc: current });
        current = change.make.doc;
        ids = null;
        continue;
      }
      var outcome = makeAgain(current.root, change, hasId);
      // Already as the change left it.
      if (outcome && !outcome.done && outcome.reason === plan.REFUSED.unchanged) outcome = null;
      if (outcome === null || outcome.done) {
        undos.push(outcome ? outcome.undo : null);
        if (outcome && ids !== null) ids = null;
      } else {
        undos.push(null);
        if (change.name && refused.indexOf(change.name) < 0) refused.push(change.name);
      }
    }
    return { doc: current, undos: undos, refused: refused };
  }

  // The change made again if what it found is still there: { done, undo }; null when the plan has it
  // already; { done: false } when it no longer applies.
  function makeAgain(root, change, hasId) {
    var make = change.make;
    var undo = change.undo;
    var ref;
    switch (make.op) {
      case 'rename':
        ref = find(root, make.id);
        if (ref && ref.node.name === make.name) return null;
        return ref && ref.node.name === undo.name ? applyChange(root, make) : refusal();
      case 'note':
        ref = find(root, make.id);
        if (ref && ref.node.note === make.note) return null;
        return ref && ref.node.note === undo.note ? applyChange(root, make) : refusal();
      case 'type':
        ref = find(root, make.id);
        if (ref && ref.node.type === make.type) return null;
        return ref && ref.node.type === undo.type ? applyChange(root, make) : refusal();
      case 'remove':
        ref = find(root, make.id);
        if (!ref) return null;
        return JSON.stringify(ref.node) === change.shape ? applyChange(root, make) : refusal();
      case 'insert':
        if (!canPutBack(make.node, hasId)) return refusal();
        return applyChange(root, placed(root, make, change.place));
      case 'move':
        ref = find(root, make.id);
        if (!ref || !ref.parent || ref.parent.id !== undo.parentId) return refusal();
        return applyChange(root, placed(root, make, change.place, make.id));
      case 'mark':
        ref = find(root, make.id);
        if (ref && (ref.node[make.mark] === true) === (make.on === true)) return null;
        return ref && (ref.node[undo.mark] === true) === (undo.on === true) ? applyChange(root, make) : refusal();
      case 'types':
        return undo.ids.every(function (id) { return hasType(root, id, undo.type); }) ? applyChange(root, make) : refusal();
      case 'order':
      case 'lists':
        // Folders whose entries are still those, in that order, that the change found.
        return (undo.orders || undo.lists).every(function (list) { return holdsList(root, list); }) ?
          applyChange(root, make) : refusal();
      default:
        // A change of a kind this does not know could take more than it found.
        return refusal();
    }
  }

  function hasType(root, id, type) {
    var ref = find(root, id);
    return Boolean(ref) && ref.node.type === type;
  }

  function holdsList(root, list) {
    var ref = find(root, list.id);
    if (!ref || ref.node.type !== FOLDER || ref.node.children.length !== list.ids.length) return false;
    for (var i = 0; i < list.ids.length; i++) if (ref.node.children[i].id !== list.ids[i]) return false;
    return true;
  }

  function refusal() {
    return { done: false };
  }

  function canPutBack(node, hasId) {
    var free = true;
    plan.walk(node, function (n) {
      if (free && hasId(n.id)) free = false;
    });
    return free;
  }

  // At the same place: last if it was last, else after the entry it came after where that entry is
  // still in the folder. A move counts the place once the entry has left its own.
  function placed(root, make, place, movingId) {
    var parent = find(root, make.parentId);
    if (!parent || parent.node.type !== FOLDER) return make;
    var kids = parent.node.children;
    var index = make.index;
    var afterId = place.after;
    if (place.last) {
      index = kids.length;
      for (var k = 0; k < kids.length; k++) if (kids[k].id === movingId) index--;
    } else if (afterId === null) {
      index = 0;
    } else if (afterId !== undefined) {
      for (var i = 0; i < kids.length; i++) {
        if (kids[i].id !== afterId) continue;
        index = i + 1;
        for (var j = 0; j < i; j++) if (kids[j].id === movingId) index--;
        break;
      }
    }
    var copy = {};
    for (var key in make) copy[key] = make[key];
    copy.index = index;
    return copy;
  }

  return { unwind: unwind, replay: replay };
});
