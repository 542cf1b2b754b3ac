'use strict';
// Folders on disk for the check benchmark, made once under build/bench/check/ and kept: a mirror of
// real trees (the names and nesting of /usr, files empty) and generated projects of a given size.
const fs = require('node:fs');
const path = require('node:path');

const ROOT = path.resolve(__dirname, '../../build/bench/check');
// Beside the folder, so the folder holds only what is measured.
function markOf(dir) {
  return dir + '.made';
}

function made(dir, count) {
  try {
    return fs.readFileSync(markOf(dir), 'utf8') === String(count);
  } catch (err) {
    return false;
  }
}

function touch(file) {
  fs.closeSync(fs.openSync(file, 'w'));
}

// Up to `count` entries of the folders `from` under dir/src, each as its own folder there, breadth
// first so every level is represented.
function mirror(from, dir, count) {
  if (made(dir, count)) return dir;
  fs.rmSync(markOf(dir), { force: true });
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(path.join(dir, 'src'), { recursive: true });
  let left = count - 1;
  const queue = from.map((source) => {
    const target = path.join(dir, 'src', path.basename(source));
    fs.mkdirSync(target);
    left--;
    return [source, target];
  });
  while (queue.length && left > 0) {
    const [source, target] = queue.shift();
    let dirents;
    try {
      dirents = fs.readdirSync(source, { withFileTypes: true });
    } catch (err) {
      continue;
    }
    for (const d of dirents) {
      if (left <= 0) break;
      if (d.name === '.git') continue;
      const to = path.join(target, d.name);
      left--;
      if (d.isDirectory()) {
        fs.mkdirSync(to);
        queue.push([path.join(source, d.name), to]);
      } else {
        touch(to);
      }
    }
  }
  fs.writeFileSync(markOf(dir), String(count));
  return dir;
}

// A project of `count` entries under src/: kebab-case folders four deep, ten .ts files each, one
// file in a hundred named in PascalCase (what the rule reports).
function generate(dir, count) {
  if (made(dir, count)) return dir;
  fs.rmSync(markOf(dir), { force: true });
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(path.join(dir, 'src'), { recursive: true });
  let made_ = 1;
  let serial = 0;
  const queue = [[path.join(dir, 'src'), 0]];
  while (queue.length && made_ < count) {
    const [folder, depth] = queue.shift();
    for (let i = 0; i < 10 && made_ < count; i++, made_++) {
      serial++;
      touch(path.join(folder, serial % 100 === 0 ? `BadName${serial}.ts` : `file-${serial}.ts`));
    }
    for (let i = 0; i < 4 && made_ < count; i++, made_++) {
      const sub = path.join(folder, `part-${++serial}`);
      fs.mkdirSync(sub);
      queue.push([sub, depth + 1]);
    }
  }
  fs.writeFileSync(markOf(dir), String(count));
  return dir;
}

module.exports = { ROOT, mirror, generate };
