'use strict';
// Plans and listings for the rule tests, written as outlines: "src/" is a folder, "a.ts" a file,
// a trailing " (optional)" marks an optional entry and a "..." child a folder that may hold more;
// in listings "name@" is a symbolic link, "name!" an unreadable folder and "name~" an ignored entry.
const TM = require('../lib/model.js').TreeModel;

function planNode(outline) {
  const key = typeof outline === 'string' ? outline : Object.keys(outline)[0];
  const kids = typeof outline === 'string' ? [] : outline[key];
  let name = key;
  const optional = name.endsWith(' (optional)');
  if (optional) name = name.slice(0, -' (optional)'.length);
  const folder = name.endsWith('/');
  const n = TM.node(folder ? name.slice(0, -1) : name, folder ? TM.FOLDER : TM.FILE);
  if (optional) n.optional = true;
  for (const c of kids) {
    if (c === '...') n.more = true;
    else n.children.push(planNode(c));
  }
  return n;
}

function plan(children) {
  return planNode({ 'root/': children });
}

function listingNode(outline) {
  const key = typeof outline === 'string' ? outline : Object.keys(outline)[0];
  const kids = typeof outline === 'string' ? [] : outline[key];
  let name = key;
  const flags = {};
  for (const [mark, flag] of [['@', 'link'], ['!', 'unreadable'], ['~', 'ignored']]) {
    if (name.endsWith(mark)) {
      flags[flag] = true;
      name = name.slice(0, -1);
    }
  }
  const folder = name.endsWith('/');
  return Object.assign({ name: folder ? name.slice(0, -1) : name, type: folder ? TM.FOLDER : TM.FILE, children: kids.map(listingNode) }, flags);
}

function listing(children, name = 'pkg') {
  return listingNode({ [name + '/']: children });
}

// The report lines of comparing them.
function check(planChildren, listingChildren, name) {
  const result = TM.compare(plan(planChildren), listing(listingChildren, name));
  return result.findings.map(TM.formatFinding);
}

module.exports = { plan, planNode, listing, listingNode, check };
