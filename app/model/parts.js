// Nestwork model/parts.js: the registry of the page's parts. Every later script registers one part with
// the parts it needs; a need that is not registered yet throws, so each start checks the load order.
(function makeRegistry(host) {
  'use strict';

  var made = Object.create(null);
  var order = [];

  function need(name) {
    if (!(name in made)) throw new Error('Nestwork: part \u201c' + name + '\u201d is needed before it is registered');
    return made[name];
  }

  // The factory gets the needed parts in the order named and returns the part's own members.
  function part(name, needs, factory) {
    if (name in made) throw new Error('Nestwork: part \u201c' + name + '\u201d is registered twice');
    var args = [];
    for (var i = 0; i < needs.length; i++) args.push(need(needs[i]));
    var members = factory.apply(null, args);
    made[name] = members === undefined ? {} : members;
    order.push({ name: name, needs: needs.slice(), factory: factory });
    return made[name];
  }

  function listParts() {
    return order.map(function (p) { return { name: p.name, needs: p.needs.slice() }; });
  }

  // A script that registers these parts and every part they need, in load order, on a registry of its
  // own: what a Web Worker made from a Blob runs, since a page on a file address cannot fetch its files.
  function partSource(names) {
    var wanted = Object.create(null);
    var pending = names.slice();
    while (pending.length > 0) {
      var name = pending.pop();
      if (name in wanted) continue;
      need(name);
      wanted[name] = true;
      for (var i = 0; i < order.length; i++) {
        if (order[i].name === name) pending = pending.concat(order[i].needs);
      }
    }
    var text = '(' + makeRegistry.toString() + ')(globalThis);\n';
    for (var k = 0; k < order.length; k++) {
      var p = order[k];
      if (p.name in wanted) text += 'Planner.part(' + JSON.stringify(p.name) + ', ' + JSON.stringify(p.needs) + ', ' + p.factory.toString() + ');\n';
    }
    return text;
  }

  host.Planner = { part: part, need: need, listParts: listParts, partSource: partSource };
})(globalThis);
