'use strict';
// The real Nestwork.exe under Wine, each case in a fresh prefix. Stand-in browsers (a test-only
// Windows program) record the command line they were started with, character for character.
const { describe, test, before, after } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const wine = require('../lib/wine');

const LAUNCHER = path.join(wine.DIST_DIR, 'Nestwork.exe');
const TOOLS = path.join(wine.WIN_BUILD_DIR, 'tests', 'launcher', 'tools');
const STAND_IN = path.join(TOOLS, 'record_start.exe');
const PROBE = path.join(TOOLS, 'message_box_probe.exe');

const SWITCHES = '--no-first-run --no-default-browser-check --window-size=1280,860';
const MISSING_PAGE = "Nestwork's app files are missing. Reinstall Nestwork to repair the install.";
const NO_BROWSER = 'Nestwork could not find a browser to open its window. Microsoft Edge normally ships with '
  + 'Windows; reinstall Edge, or open app\\index.html in any browser.';

const X86 = 'C:\\Program Files (x86)';
const PF = 'C:\\Program Files';
const LOCAL = 'C:\\users\\root\\AppData\\Local';
const EDGE = '\\Microsoft\\Edge\\Application\\msedge.exe';
const CHROME = '\\Google\\Chrome\\Application\\chrome.exe';
const INSTALL = `${LOCAL}\\Quenmoor\\Nestwork`;
const INSTALL_URL = 'file:///C%3A/users/root/AppData/Local/Quenmoor/Nestwork/app/index.html';
const APP_PATHS = 'SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths';

const expectedLine = (browser, url, profile) => `"${browser}" --app="${url}" --user-data-dir="${profile}" ${SWITCHES}`;

let xvfb;
before(async () => {
  xvfb = await wine.startXvfb();
  await wine.ensureTemplate();
});
after(() => xvfb && xvfb.stop());

async function freshPrefix(t) {
  const prefix = await wine.createPrefix({ display: xvfb });
  t.after(() => prefix.dispose());
  assert.strictEqual(prefix.localAppData, LOCAL, 'the prefix has the folders these cases name');
  return prefix;
}

function makeParent(file) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  return file;
}

// Lays out an install folder: the launcher and, unless told otherwise, app\index.html as a file.
function installLauncher(prefix, folder, { page = 'file' } = {}) {
  fs.copyFileSync(LAUNCHER, makeParent(prefix.unixPath(`${folder}\\Nestwork.exe`)));
  const pagePath = prefix.unixPath(`${folder}\\app\\index.html`);
  if (page === 'file') fs.writeFileSync(makeParent(pagePath), '<!doctype html><title>Nestwork</title>\n');
  if (page === 'folder') fs.mkdirSync(pagePath, { recursive: true });
}

function placeStandIn(prefix, winPath) {
  fs.copyFileSync(STAND_IN, makeParent(prefix.unixPath(winPath)));
}

// One line ("cwd" or "cmdline") of what a stand-in recorded, or null when it was not started.
function recordedLine(prefix, winPath, word) {
  const file = `${prefix.unixPath(winPath)}.start`;
  if (!fs.existsSync(file)) return null;
  const line = fs.readFileSync(file, 'utf8').split('\n').find((l) => l.startsWith(`${word} `));
  return line.slice(word.length + 1);
}

// The command line a stand-in was started with, or null when it was not started.
const recorded = (prefix, winPath) => recordedLine(prefix, winPath, 'cmdline');

function waitForRecord(prefix, winPath) {
  return wine.waitFor(() => recorded(prefix, winPath), { what: `${winPath} to be started`, timeoutMs: 30000 });
}

// Started as the shortcuts start it: with the install folder as working folder, unless `from` names another.
function launch(prefix, folder, { args = [], without = [], from = folder } = {}) {
  const program = `${folder}\\Nestwork.exe`;
  const cwd = prefix.unixPath(from);
  return without.length ? prefix.runWithoutVariables(program, without, { cwd }) : prefix.run(program, args, { cwd });
}

function startLaunch(prefix, folder) {
  return prefix.start(`${folder}\\Nestwork.exe`, [], { cwd: prefix.unixPath(folder), timeoutMs: 90000 }).exited;
}

// Error icons are red, warning icons amber: told apart by the hue of the icon's saturated pixels.
function iconColour({ rgb }) {
  let red = 0;
  let amber = 0;
  for (let i = 0; i + 2 < rgb.length; i += 3) {
    const [r, g, b] = [rgb[i], rgb[i + 1], rgb[i + 2]];
    const max = Math.max(r, g, b);
    const min = Math.min(r, g, b);
    if (max - min < 80 || max !== r) continue;
    const hue = (60 * (g - b)) / (max - min);
    if (hue > -15 && hue < 15) red += 1;
    else if (hue >= 20 && hue <= 60) amber += 1;
  }
  if (red > 20 && red > 3 * amber) return 'error';
  if (amber > 20 && amber > 3 * red) return 'warning';
  return null;
}

// Reads the box's text and icon, then presses OK. In Wine the icon's static control has the id
// 1088 (20 on Windows) and its icon handle belongs to the other process, so the probe reports the
// control's place on the screen and the test samples a screenshot there.
async function answerMessageBox(prefix) {
  const found = await prefix.run(PROBE, ['find', 'Nestwork']);
  assert.strictEqual(found.code, 0, 'a message box captioned "Nestwork" appears');
  const box = JSON.parse(found.stdout);
  const icon = await wine.waitFor(() => iconColour(wine.screenPixels(xvfb.display, box.icon)),
    { what: 'the message box icon to be drawn', timeoutMs: 30000 });
  const closed = await prefix.run(PROBE, ['close', 'Nestwork']);
  assert.strictEqual(closed.code, 0);
  return { text: box.text, icon };
}

describe('browser command line', () => {
  test('the installed launcher starts Edge under ProgramFiles(x86) with the page URL and the profile folder', async (t) => {
    const prefix = await freshPrefix(t);
    installLauncher(prefix, INSTALL);
    placeStandIn(prefix, X86 + EDGE);

    const run = await launch(prefix, INSTALL);

    assert.strictEqual(run.code, 0);
    assert.strictEqual(await waitForRecord(prefix, X86 + EDGE),
      '"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe" '
      + '--app="file:///C%3A/users/root/AppData/Local/Quenmoor/Nestwork/app/index.html" '
      + '--user-data-dir="C:\\users\\root\\AppData\\Local\\Quenmoor\\Nestwork\\profile" '
      + '--no-first-run --no-default-browser-check --window-size=1280,860');
    assert.ok(fs.statSync(prefix.unixPath(`${INSTALL}\\profile`)).isDirectory(), 'profile folder created');
  });

  // Each case: stand-ins placed at `browsers` (files; `folders` are directories of the same name, `files`
  // empty files), App Paths default values, and the one stand-in expected to be started.
  const cases = [
    { name: 'Chrome under ProgramFiles(x86) beats Edge under ProgramFiles', browsers: [X86 + CHROME, PF + EDGE], expect: X86 + CHROME },
    { name: 'within one base Edge beats Chrome', browsers: [PF + CHROME, PF + EDGE, LOCAL + EDGE], expect: PF + EDGE },
    { name: 'Edge installed only for the user, under the local application data folder', browsers: [LOCAL + EDGE, LOCAL + CHROME], expect: LOCAL + EDGE },
    {
      // The launcher runs on drive C:, so a candidate built from the unset variable would be C:\Microsoft\Edge\….
      name: 'with ProgramFiles(x86) unset its base adds nothing, not even a drive-root candidate',
      without: ['ProgramFiles(x86)'],
      browsers: [X86 + EDGE, `C:${EDGE}`, PF + CHROME],
      expect: PF + CHROME,
    },
    { name: 'a folder named msedge.exe is no browser', folders: [X86 + EDGE], browsers: [X86 + CHROME], expect: X86 + CHROME },
    {
      name: 'a file in the place of the profile folder: the browser is started with that profile path all the same',
      files: [`${INSTALL}\\profile`],
      browsers: [X86 + EDGE],
      expect: X86 + EDGE,
    },
    {
      name: 'arguments given to the launcher change nothing',
      args: ['--app=file:///C:/other.html', '--user-data-dir=C:\\other', 'two words', '/?'],
      browsers: [X86 + EDGE],
      expect: X86 + EDGE,
    },
    {
      // The browser is given no folder of its own: it starts in the launcher's working folder.
      name: 'started from another working folder, the browser starts in that folder',
      from: 'C:\\users\\root',
      browsers: [X86 + EDGE],
      expect: X86 + EDGE,
      expectCwd: 'C:\\users\\root',
    },
    {
      name: 'a candidate file wins over App Paths',
      browsers: [LOCAL + CHROME, 'C:\\Browsers\\edge-user.exe'],
      appPaths: [['HKCU', 'msedge.exe', 'C:\\Browsers\\edge-user.exe']],
      expect: LOCAL + CHROME,
    },
    {
      name: 'App Paths msedge.exe under HKEY_LOCAL_MACHINE only; chrome.exe is not looked up',
      browsers: ['C:\\Browsers\\edge-machine.exe', 'C:\\Browsers\\chrome-user.exe'],
      appPaths: [['HKLM', 'msedge.exe', 'C:\\Browsers\\edge-machine.exe'], ['HKCU', 'chrome.exe', 'C:\\Browsers\\chrome-user.exe']],
      expect: 'C:\\Browsers\\edge-machine.exe',
    },
    {
      name: 'App Paths under HKEY_CURRENT_USER is read before HKEY_LOCAL_MACHINE',
      browsers: ['C:\\Browsers\\edge-user.exe', 'C:\\Browsers\\edge-machine.exe'],
      appPaths: [['HKLM', 'msedge.exe', 'C:\\Browsers\\edge-machine.exe'], ['HKCU', 'msedge.exe', 'C:\\Browsers\\edge-user.exe']],
      expect: 'C:\\Browsers\\edge-user.exe',
    },
    {
      name: 'App Paths values in quotes, with arguments or naming no file are passed over',
      browsers: ['C:\\Browsers\\edge-user.exe', 'C:\\Browsers\\edge-machine.exe', 'C:\\Browsers\\chrome-machine.exe'],
      appPaths: [
        ['HKCU', 'msedge.exe', '"C:\\Browsers\\edge-user.exe"'],
        ['HKLM', 'msedge.exe', 'C:\\Browsers\\edge-machine.exe --new-window'],
        ['HKCU', 'chrome.exe', 'C:\\Browsers\\missing.exe'],
        ['HKLM', 'chrome.exe', 'C:\\Browsers\\chrome-machine.exe'],
      ],
      expect: 'C:\\Browsers\\chrome-machine.exe',
    },
  ];

  for (const c of cases) {
    test(c.name, async (t) => {
      const prefix = await freshPrefix(t);
      installLauncher(prefix, INSTALL);
      for (const browser of c.browsers) placeStandIn(prefix, browser);
      for (const folder of c.folders || []) fs.mkdirSync(prefix.unixPath(folder), { recursive: true });
      for (const file of c.files || []) fs.writeFileSync(makeParent(prefix.unixPath(file)), '');
      for (const [root, program, value] of c.appPaths || []) await prefix.regAdd(`${root}\\${APP_PATHS}\\${program}`, null, value);

      const run = await launch(prefix, INSTALL, c);

      assert.strictEqual(run.code, 0);
      assert.strictEqual(await waitForRecord(prefix, c.expect), expectedLine(c.expect, INSTALL_URL, `${INSTALL}\\profile`));
      assert.strictEqual(recordedLine(prefix, c.expect, 'cwd'), c.expectCwd || INSTALL);
      const others = c.browsers.filter((b) => b !== c.expect && recorded(prefix, b) !== null);
      assert.deepStrictEqual(others, [], 'no other browser was started');
    });
  }

  test('an install folder with spaces and non-ASCII letters: escaped byte by byte in the URL, plain in the profile', async (t) => {
    const prefix = await freshPrefix(t);
    const folder = `${LOCAL}\\Quenmoor\\Plans & Co's Café 漢字 😀`;
    installLauncher(prefix, folder);
    placeStandIn(prefix, X86 + EDGE);

    const run = await launch(prefix, folder);

    assert.strictEqual(run.code, 0);
    assert.strictEqual(await waitForRecord(prefix, X86 + EDGE), expectedLine(X86 + EDGE,
      'file:///C%3A/users/root/AppData/Local/Quenmoor/Plans%20%26%20Co%27s%20Caf%C3%A9%20%E6%BC%A2%E5%AD%97%20%F0%9F%98%80/app/index.html',
      `${folder}\\profile`));
    assert.ok(fs.statSync(prefix.unixPath(`${folder}\\profile`)).isDirectory());
  });

  // The page shows its "Apps ↗" link (to ..\..\index.html from app\index.html) only when the URL says that
  // page exists; every case above has none.
  for (const c of [
    { name: 'with the page of all apps in the install folder\'s parent, the page URL says so', apps: 'file', url: `${INSTALL_URL}?apps=1` },
    { name: 'a folder named index.html there is no page of all apps', apps: 'folder', url: INSTALL_URL },
  ]) {
    test(c.name, async (t) => {
      const prefix = await freshPrefix(t);
      installLauncher(prefix, INSTALL);
      placeStandIn(prefix, X86 + EDGE);
      const appsPage = prefix.unixPath(`${LOCAL}\\Quenmoor\\index.html`);
      if (c.apps === 'file') fs.writeFileSync(makeParent(appsPage), '<!doctype html><title>Apps</title>\n');
      else fs.mkdirSync(appsPage, { recursive: true });

      const run = await launch(prefix, INSTALL);

      assert.strictEqual(run.code, 0);
      assert.strictEqual(await waitForRecord(prefix, X86 + EDGE), expectedLine(X86 + EDGE, c.url, `${INSTALL}\\profile`));
    });
  }

  // Wine applies no MAX_PATH limit to GetFileAttributesW and CreateDirectoryW; Windows would need
  // long-path support for such a folder. What this case shows is that the launcher's own path is
  // read whole however long it is.
  test('an install folder path of more than 520 characters is read whole', async (t) => {
    const prefix = await freshPrefix(t);
    let folder = 'C:\\deep';
    while (folder.length <= 560) folder += '\\segment-0123456789';
    installLauncher(prefix, folder);
    placeStandIn(prefix, X86 + EDGE);

    const run = await launch(prefix, folder);

    assert.strictEqual(run.code, 0);
    const url = `file:///C%3A/${folder.slice(3).replaceAll('\\', '/')}/app/index.html`;
    assert.strictEqual(await waitForRecord(prefix, X86 + EDGE), expectedLine(X86 + EDGE, url, `${folder}\\profile`));
  });
});

describe('message boxes and the fallback open', () => {
  for (const c of [
    { name: 'no app folder', page: 'none' },
    { name: 'a folder named index.html', page: 'folder' },
  ]) {
    test(`missing page (${c.name}): error box, exit code 1, no profile folder, no browser`, async (t) => {
      const prefix = await freshPrefix(t);
      installLauncher(prefix, INSTALL, { page: c.page });
      placeStandIn(prefix, X86 + EDGE);

      const exited = startLaunch(prefix, INSTALL);
      const box = await answerMessageBox(prefix);
      const run = await exited;

      assert.deepStrictEqual(box, { text: MISSING_PAGE, icon: 'error' });
      assert.strictEqual(run.code, 1);
      assert.strictEqual(fs.existsSync(prefix.unixPath(`${INSTALL}\\profile`)), false, 'no profile folder');
      assert.strictEqual(recorded(prefix, X86 + EDGE), null, 'no browser started');
    });
  }

  // Removing the association is how the open is made to fail. Two Wine differences: a prefix made
  // with mshtml disabled has no .html association at all (a Gecko-enabled one sends .html to the
  // host's browser through winebrowser), and Wine's ShellExecuteW reads associations from
  // HKEY_CLASSES_ROOT as HKEY_LOCAL_MACHINE\Software\Classes only, not from the user's own classes.
  async function setHtmlAssociation(prefix, opener) {
    await prefix.regDeleteKey('HKCU\\Software\\Classes\\.html');
    await prefix.regDeleteKey('HKCR\\.html');
    if (!opener) return;
    placeStandIn(prefix, opener);
    await prefix.regAdd('HKCR\\.html', null, 'NestworkTestPage');
    await prefix.regAdd('HKCR\\NestworkTestPage\\shell\\open\\command', null, `"${opener}" "%1"`);
  }

  // A text file named msedge.exe is found as a candidate but cannot be started.
  const noBrowserCases = [
    { name: 'no browser at all', brokenBrowser: false },
    { name: 'a browser that fails to start', brokenBrowser: true },
  ];

  for (const c of noBrowserCases) {
    test(`${c.name}: the page opens with the program associated with .html files`, async (t) => {
      const prefix = await freshPrefix(t);
      installLauncher(prefix, INSTALL);
      if (c.brokenBrowser) fs.writeFileSync(makeParent(prefix.unixPath(X86 + EDGE)), 'not a program');
      await setHtmlAssociation(prefix, 'C:\\Browsers\\opener.exe');

      // Started from elsewhere, so that the opener's folder shows the one the open was given.
      const run = await launch(prefix, INSTALL, { from: 'C:\\users\\root' });

      assert.strictEqual(run.code, 0, 'no message box: the run ends by itself');
      // The plain page path, not the URL, without the browser switches.
      assert.strictEqual(await waitForRecord(prefix, 'C:\\Browsers\\opener.exe'),
        `"C:\\Browsers\\opener.exe" "${INSTALL}\\app\\index.html"`);
      assert.strictEqual(recordedLine(prefix, 'C:\\Browsers\\opener.exe', 'cwd'), INSTALL, 'the install folder as working folder');
    });

    test(`${c.name} and no .html association: warning box, exit code 1`, async (t) => {
      const prefix = await freshPrefix(t);
      installLauncher(prefix, INSTALL);
      if (c.brokenBrowser) fs.writeFileSync(makeParent(prefix.unixPath(X86 + EDGE)), 'not a program');
      await setHtmlAssociation(prefix, null);

      const exited = startLaunch(prefix, INSTALL);
      const box = await answerMessageBox(prefix);
      const run = await exited;

      assert.deepStrictEqual(box, { text: NO_BROWSER, icon: 'warning' });
      assert.strictEqual(run.code, 1);
      assert.ok(fs.statSync(prefix.unixPath(`${INSTALL}\\profile`)).isDirectory(), 'the profile folder was made before the search');
    });
  }
});
