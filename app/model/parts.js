// Nestwork model/parts.js: the registry of the page's parts. Every later script registers one part with
// the parts it needs; a need that is not registered yet throws, so each start checks the load order.
(function installRegistry(host) {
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

  // A script that sets up a registry of its own with these parts and all they need, in load order: a
  // worker cannot load the page's files, but the model's parts need nothing else.
  function partsSource(names) {
    var wanted = new Set();
    var add = function (name) {
      if (wanted.has(name)) return;
      wanted.add(name);
      for (var k = 0; k < order.length; k++) if (order[k].name === name) order[k].needs.forEach(add);
    };
    names.forEach(add);
    var text = '(' + installRegistry.toString() + ')(self);\n';
    for (var i = 0; i < order.length; i++) {
      var p = order[i];
      if (!wanted.has(p.name)) continue;
      text += 'Planner.part(' + JSON.stringify(p.name) + ', ' + JSON.stringify(p.needs) + ', ' + p.factory.toString() + ');\n';
    }
    return text;
  }

  host.Planner = { part: part, need: need, listParts: listParts, partsSource: partsSource };
})(globalThis);
