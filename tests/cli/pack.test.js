'use strict';
// The package as users get it: `npm pack`, installed into an empty folder with no network, and run
// through npx on a real project.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const REPO = path.resolve(__dirname, '../..');

// A registry nobody answers on: any fetch fails at once instead of reaching out.
function npm(args, cwd, cache) {
  const env = Object.assign({}, process.env, {
    npm_config_registry: 'http://127.0.0.1:9/', npm_config_cache: cache, npm_config_audit: 'false',
    npm_config_fund: 'false', npm_config_update_notifier: 'false',
  });
  const run = spawnSync('npm', args, { cwd, env, encoding: 'utf8' });
  return run;
}

test('npm pack: the tarball installs offline into an empty folder and `npx nestwork check` runs', () => {
  const box = fs.mkdtempSync(path.join(os.tmpdir(), 'nestwork-pack-'));
  try {
    const cache = path.join(box, 'cache');
    const packed = npm(['pack', '--pack-destination', box, '--json'], REPO, cache);
    assert.equal(packed.status, 0, packed.stderr);
    const [info] = JSON.parse(packed.stdout);
    const files = info.files.map((f) => f.path);
    for (const needed of ['cli/nestwork.js', 'cli/load-model.js', 'tools/page-files.txt', 'app/model/rules.js', 'docs/rules.md', 'package.json']) {
      assert.ok(files.includes(needed), needed);
    }
    assert.ok(!files.some((f) => f.startsWith('tests/') || f.startsWith('app/page/')), 'only the program and its model');

    const install = path.join(box, 'install');
    fs.mkdirSync(install);
    const installed = npm(['install', '--offline', path.join(box, info.filename)], install, cache);
    assert.equal(installed.status, 0, installed.stderr);

    const project = path.join(install, 'project');
    fs.mkdirSync(path.join(project, 'src'), { recursive: true });
    fs.writeFileSync(path.join(project, 'src', 'index.ts'), '');
    fs.writeFileSync(path.join(project, 'README.md'), '# P\n\n## Layout\n\n```\np/\n├── src/\n│   └── {kebab-case}.ts\n└── README.md\n```\n');
    const ok = npm(['exec', '--offline', '--', 'nestwork', 'check'], project, cache);
    assert.equal(ok.status, 0, ok.stderr + ok.stdout);
    assert.match(ok.stdout, /The folder holds to the plan · 3 entries read/);
    fs.writeFileSync(path.join(project, 'src', 'Bad.ts'), '');
    const npx = spawnSync('npx', ['--offline', 'nestwork', 'check', '--format', 'github'], {
      cwd: project, encoding: 'utf8', env: Object.assign({}, process.env, { npm_config_registry: 'http://127.0.0.1:9/', npm_config_cache: cache }),
    });
    assert.equal(npx.status, 1, npx.stderr);
    assert.match(npx.stdout, /^::error file=src\/Bad\.ts,title=nestwork%3A unplanned::src\/Bad\.ts: unplanned — expected \{kebab-case\}\.ts\n/);
  } finally {
    fs.rmSync(box, { recursive: true, force: true });
  }
});
