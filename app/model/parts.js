// Nestwork model/parts.js: the registry of the page's parts. Every later script registers one part with
// the parts it needs; a need that is not registered yet throws, so each start checks the load order.
(function (host) {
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
    order.push({ name: name, needs: needs.slice() });
    return made[name];
  }

  function listParts() {
    return order.map(function (p) { return { name: p.name, needs: p.needs.slice() }; });
  }

  host.Planner = { part: part, need: need, listParts: listParts };
})(globalThis);
