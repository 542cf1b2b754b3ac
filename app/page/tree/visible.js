// Nestwork page/tree/visible.js: the entries the tree shows, in display order, under the collapse map and
// the filter. Pure: the tree draws from it, and Node tests it without a page.
Planner.part('visible', ['plan'], function (plan) {
  'use strict';

  const { FOLDER } = plan;
  const COLUMNS = ['depth', 'parent', 'index', 'pos', 'size', 'open'];

  // [start, end] of the needle (lower case) in the original name, or null.
  function findMatch(name, needle) {
    const lower = name.toLowerCase();
    if (lower.length === name.length) {
      const at = lower.indexOf(needle);
      return at < 0 ? null : [at, at + needle.length];
    }
    // Lower-casing changed the length (e.g. "İ"): map positions back per character.
    const starts = [];
    let folded = '';
    for (let i = 0; i < name.length;) {
      const cp = name.codePointAt(i);
      const ch = String.fromCodePoint(cp);
      const low = ch.toLowerCase();
      for (let k = 0; k < low.length; k++) starts.push(i);
      folded += low;
      i += ch.length;
    }
    starts.push(name.length);
    const at = folded.indexOf(needle);
    if (at < 0) return null;
    const end = at + needle.length;
    let to = starts[end];
    // A match ending inside a character's folding covers all of it.
    if (end > 0 && starts[end - 1] === to) to = starts[end - 1] + String.fromCodePoint(name.codePointAt(to)).length;
    return [starts[at], to];
  }

  // `keep`: the matches and their ancestors.
  function collectFiltered(node, needle, matches, keep) {
    let found = false;
    if (node.name.toLowerCase().includes(needle)) {
      matches.add(node.id);
      found = true;
    }
    if (node.type === FOLDER) {
      const kids = node.children;
      for (let i = 0; i < kids.length; i++) {
        if (collectFiltered(kids[i], needle, matches, keep)) found = true;
      }
    }
    if (found) keep.add(node.id);
    return found;
  }

  function hasEntries(map) {
    for (const key in map) if (Object.prototype.hasOwnProperty.call(map, key)) return true;
    return false;
  }

  // Columns (pos/size: place and count among siblings; open: children listed), reused so that big-plan
  // edits leave little garbage. `stats` when the list held every node; `version` counts rebuilds;
  // `picked`: the positions of the ids in the set `pickedFor` that are listed, or `pickedRange` (from,
  // to, anchor) when they are all the rows from one position to another.
  function makeVisibleList() {
    const list = {
      count: 0, nodes: [], depth: new Uint8Array(0), parent: new Int32Array(0), index: new Int32Array(0),
      pos: new Int32Array(0), size: new Int32Array(0), open: new Uint8Array(0),
      needle: '', matches: null, stats: null, version: 0, picked: [], pickedFor: null, pickedRange: null,
    };
    let lastAt = -1;

    function grow() {
      const room = Math.max(1024, list.depth.length * 2);
      for (const column of COLUMNS) {
        const grown = new list[column].constructor(room);
        grown.set(list[column]);
        list[column] = grown;
      }
    }

    // Depth first, no recursion; under a filter, collapsed folders with kept children count as open.
    // Statistics when every node was listed.
    function listVisible(root, collapsed, keep, selectedId, chosen) {
      const { nodes, picked } = list;
      picked.length = 0;
      let { depth, parent, index, pos, size, open } = list;
      if (keep && !keep.size) {
        list.count = 0;
        lastAt = -1;
        return null;
      }
      const anyCollapsed = hasEntries(collapsed);
      // The last selected node, found by identity: cheaper than by id.
      const selected = lastAt >= 0 && lastAt < list.count && nodes[lastAt].id === selectedId ? nodes[lastAt] : null;
      lastAt = -1;
      // Per open folder: children, next index, position, listed count, count so far.
      const kidsOf = [];
      const next = [];
      const owner = [];
      const listed = [];
      const count = [];
      let whole = !keep;
      let folders = 0;
      let deepest = 0;
      let n = 0;
      let top = -1;
      let node = root;
      let i = -1;
      for (;;) {
        if (n >= depth.length) {
          grow();
          ({ depth, parent, index, pos, size, open } = list);
        }
        nodes[n] = node;
        depth[n] = top + 1;
        parent[n] = top < 0 ? -1 : owner[top];
        index[n] = i;
        pos[n] = top < 0 ? 1 : count[top];
        size[n] = top < 0 ? 1 : listed[top];
        open[n] = 0;
        if (node === selected) lastAt = n;
        if (chosen !== null && chosen.has(node.id)) picked.push(n);
        if (top + 2 > deepest) deepest = top + 2;
        if (node.type === FOLDER) {
          folders++;
          const kids = node.children;
          let shown = kids.length;
          if (keep) {
            shown = 0;
            for (let k = 0; k < kids.length; k++) if (keep.has(kids[k].id)) shown++;
          }
          if (kids.length && anyCollapsed && node.id in collapsed && !(keep && shown)) {
            whole = false;
          } else if (kids.length) {
            open[n] = 1;
            if (shown) {
              top++;
              kidsOf[top] = kids;
              next[top] = 0;
              owner[top] = n;
              listed[top] = shown;
              count[top] = 0;
            }
          }
        }
        n++;
        // Next listed child; spent folders pop.
        node = null;
        while (top >= 0) {
          const kids = kidsOf[top];
          let k = next[top];
          if (keep) while (k < kids.length && !keep.has(kids[k].id)) k++;
          if (k < kids.length) {
            next[top] = k + 1;
            count[top]++;
            node = kids[k];
            i = k;
            break;
          }
          top--;
        }
        if (!node) break;
      }
      list.count = n;
      return whole ? { folders, files: n - folders, depth: deepest } : null;
    }

    // `chosen`: a set of ids whose positions to note while listing, or null.
    list.rebuild = (root, collapsed, query, selectedId, chosen = null) => {
      list.needle = query.trim().toLowerCase();
      list.matches = null;
      let keep = null;
      if (list.needle) {
        list.matches = new Set();
        keep = new Set();
        collectFiltered(root, list.needle, list.matches, keep);
      }
      list.pickedFor = chosen;
      list.pickedRange = null;
      list.stats = listVisible(root, collapsed, keep, selectedId, chosen);
      // Drop nodes a longer list left past the end.
      list.nodes.length = list.count;
      list.version++;
    };

    // Position or -1; neighbours of the last hit cost no search.
    list.positionOf = (id) => {
      if (id == null) return -1;
      const { nodes, count } = list;
      for (let at = lastAt - 1; at <= lastAt + 1; at++) {
        if (at >= 0 && at < count && nodes[at].id === id) return (lastAt = at);
      }
      for (let at = 0; at < count; at++) {
        if (nodes[at].id === id) return (lastAt = at);
      }
      return -1;
    };

    list.isMatch = (node) => list.matches !== null && list.matches.has(node.id);

    list.firstMatch = () => {
      if (list.matches === null) return list.count ? 0 : -1;
      for (let at = 0; at < list.count; at++) if (list.matches.has(list.nodes[at].id)) return at;
      return -1;
    };

    // The model's find() result read from the list, so a selection move walks no plan. Null if the
    // node is not listed or the list no longer fits `root`.
    list.refOf = (id, root) => {
      const at = list.positionOf(id);
      return at < 0 ? null : list.refAt(at, root);
    };

    // For the set of ids `chosen` when the list noted where all of them lie: what plan.findSelected
    // gives, read from the list; else null.
    list.pickedFound = (chosen, root) => {
      if (list.pickedFor !== chosen) return null;
      const range = list.pickedRange;
      if (!range && list.picked.length !== chosen.size) return null;
      const found = { tops: [], count: 0, folders: 0, full: 0, extra: null, refs: [] };
      // Rows in a range are all picked: inside the last topmost one while deeper than it.
      let last = -1;
      const take = (at) => {
        const node = list.nodes[at];
        found.count++;
        if (node.type === FOLDER) {
          found.folders++;
          if (node.children.length) found.full++;
        }
        if (last >= 0 && (range ? list.depth[at] > list.depth[last] : isInside(at, last))) return true;
        const ref = list.refAt(at, root);
        if (!ref) return false;
        found.tops.push(ref);
        last = at;
        return true;
      };
      if (range) {
        for (let at = range.from; at <= range.to; at++) if (!take(at)) return null;
      } else {
        for (const at of list.picked) if (!take(at)) return null;
      }
      return found;
    };

    function isInside(at, top) {
      const depth = list.depth[top];
      let step = at;
      while (list.depth[step] > depth) step = list.parent[step];
      return step === top;
    }

    // The chosen ids are those listed from `from` to `to`, a range from `anchor`.
    list.notePicked = (chosen, from, to, anchor) => {
      list.picked.length = 0;
      list.pickedFor = chosen;
      list.pickedRange = { from, to, anchor };
    };

    // The same for the entry listed at `at`.
    list.refAt = (at, root) => {
      const ancestors = [];
      let step = at;
      for (; list.parent[step] >= 0; step = list.parent[step]) {
        const up = list.nodes[list.parent[step]];
        if (up.type !== FOLDER || up.children[list.index[step]] !== list.nodes[step]) return null;
        ancestors.push(up);
      }
      if (list.nodes[step] !== root) return null;
      ancestors.reverse();
      return {
        node: list.nodes[at],
        parent: ancestors.length ? ancestors[ancestors.length - 1] : null,
        index: list.index[at],
        depth: list.depth[at],
        ancestors,
      };
    };

    return list;
  }

  return { makeVisibleList, findMatch };
});
