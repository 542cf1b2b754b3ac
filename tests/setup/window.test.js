'use strict';
// The setup window under Wine: the mode its file name selects, its texts, layout and DPI scaling,
// and the ways of closing it before any click.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { startXvfb, createPrefix } = require('../lib/wine.js');
const {
  ACTION, CANCEL, COLOURS, SETUP_EXE, UNINSTALL_KEY, drive, installFolder, prefixWithSetup,
  settledRows, snapshotTree, textColour,
} = require('./lib/setup-wine.js');

const WS_CLIPCHILDREN = 0x02000000;
const WS_CAPTION = 0x00c00000;
const WS_SYSMENU = 0x00080000;
const WS_THICKFRAME = 0x00040000;
const WS_MINIMIZEBOX = 0x00020000;
const WS_MAXIMIZEBOX = 0x00010000;
const WS_CHILD_VISIBLE = 0x50000000;
const WS_TABSTOP = 0x00010000;
const WS_DISABLED = 0x08000000;
const BS_DEFPUSHBUTTON = 0x1;
const SS_PATHELLIPSIS = 0x8000;

const TEXTS = {
  install: {
    title: 'Nestwork Setup',
    controls: [
      'Nestwork',
      'Folder and file planner',
      'Installs Nestwork for this account only — no administrator rights needed. Start menu and desktop shortcuts are added, and plans you save stay on this PC.',
      null, // the install folder
      'Install',
      'Cancel',
    ],
  },
  uninstall: {
    title: 'Remove Nestwork',
    controls: [
      'Remove Nestwork',
      'Uninstall the app',
      'This removes Nestwork from this account. Your saved plans are kept in the app folder.',
      null,
      'Remove',
      'Close',
    ],
  },
};

// Unscaled geometry, class, identifier and style of the six controls, in creation order.
const CONTROLS = [
  { className: 'Static', id: 0, rect: [28, 22, 440, 32], style: WS_CHILD_VISIBLE },
  { className: 'Static', id: 0, rect: [28, 58, 440, 20], style: WS_CHILD_VISIBLE },
  { className: 'Static', id: 0, rect: [28, 92, 460, 76], style: WS_CHILD_VISIBLE },
  { className: 'Static', id: 0, rect: [28, 176, 460, 34], style: WS_CHILD_VISIBLE | SS_PATHELLIPSIS },
  { className: 'Button', id: ACTION, rect: [28, 222, 136, 34], style: WS_CHILD_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON },
  { className: 'Button', id: CANCEL, rect: [176, 222, 100, 34], style: WS_CHILD_VISIBLE | WS_TABSTOP },
];

// Rounds halves away from zero, as the program's scaling does.
const scaled = (v, percent) => Math.round((v * percent) / 100);

function assertWindow(window, { mode, percent, folder }) {
  const texts = TEXTS[mode];
  assert.equal(window.title, texts.title);
  assert.deepEqual(window.client, { width: scaled(520, percent), height: scaled(282, percent) });
  assert.equal(window.style & (WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
    WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
  assert.equal(window.style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0, 'no sizing border and no maximise box');
  assert.equal(window.focus, ACTION, 'the action button has the keyboard focus');
  assert.equal(window.controls.length, CONTROLS.length);
  CONTROLS.forEach((expected, i) => {
    const control = window.controls[i];
    const [x, y, width, height] = expected.rect.map((v) => scaled(v, percent));
    assert.deepEqual(
      { className: control.className, id: control.id, x: control.x, y: control.y, width: control.width,
        height: control.height, style: control.style, enabled: control.enabled, text: control.text },
      { className: expected.className, id: expected.id, x, y, width, height, style: expected.style, enabled: true,
        text: texts.controls[i] === null ? folder : texts.controls[i] },
      `control ${i}`);
  });
}

let xvfb;
test.before(async () => { xvfb = await startXvfb(); });
test.after(() => xvfb && xvfb.stop());

test('the file name selects the mode; both modes show their texts in the same layout', async (t) => {
  const cases = [
    ['Nestwork-Setup.exe', 'install'],
    ['Uninstall.exe', 'uninstall'],
    ['UNINSTALL.EXE', 'uninstall'],
    ['uninstall.exe', 'uninstall'],
    ['Uninstall.exe.bak', 'install'],
    ['MyUninstall.exe', 'install'],
  ];
  const prefix = await createPrefix({ display: xvfb });
  t.after(() => prefix.dispose());
  for (const [index, [name, mode]] of cases.entries()) {
    // One folder per name: Wine finds files without regard to letter case.
    const program = `C:\\dl\\${index}\\${name}`;
    fs.mkdirSync(path.dirname(prefix.unixPath(program)), { recursive: true });
    fs.copyFileSync(SETUP_EXE, prefix.unixPath(program));
    const run = await drive(prefix, ['start', program, 'window', 'press', String(CANCEL)]);
    const [window] = run.of('window');
    assert.ok(window, `${name}: no window`);
    assertWindow(window, { mode, percent: 100, folder: installFolder(prefix) });
    assert.deepEqual(run.of('exit'), [{ kind: 'exit', code: 0 }], name);
  }
});

test('at 144 DPI the window and its controls are half as large again', async (t) => {
  const [prefix, program] = await prefixWithSetup(xvfb);
  t.after(() => prefix.dispose());
  await prefix.regAdd('HKCU\\Control Panel\\Desktop', 'LogPixels', 144, 'REG_DWORD');
  // The DPI is read when the session starts.
  await prefix.restartSession();
  const run = await drive(prefix, ['start', program, 'window', 'press', String(CANCEL)]);
  const [window] = run.of('window');
  assertWindow(window, { mode: 'install', percent: 150, folder: installFolder(prefix) });
  assert.deepEqual(window.client, { width: 780, height: 423 });
  const action = window.controls[4];
  assert.deepEqual([action.x, action.y, action.width, action.height], [42, 333, 204, 51]);
});

test('each label draws its text in its own colour on the window background', async (t) => {
  const [prefix, program] = await prefixWithSetup(xvfb);
  t.after(() => prefix.dispose());
  // Title, subtitle, status and path label, in creation order.
  const expected = [COLOURS.title, COLOURS.normal, COLOURS.normal, COLOURS.muted];
  let colours;
  let corner;
  const run = await drive(prefix, ['start', program, 'window', 'sync', 'press', String(CANCEL)], {
    onSync: async (events) => {
      const [window] = events.filter((e) => e.kind === 'window');
      colours = [];
      for (const [index, colour] of expected.entries()) colours.push(await textColour(xvfb.display, window, index, colour));
      [[corner]] = await settledRows(xvfb.display, window, 0, () => true);
    },
  });
  assert.deepEqual(run.of('exit'), [{ kind: 'exit', code: 0 }]);
  assert.deepEqual(colours, expected);
  assert.deepEqual(corner, COLOURS.background, 'the labels are drawn on the background brush');
});

test('Cancel, Escape and the title-bar close end the program with code 0 and change nothing', async (t) => {
  const [prefix, program] = await prefixWithSetup(xvfb);
  t.after(() => prefix.dispose());
  const users = prefix.unixPath('C:\\users');
  for (const close of [['press', String(CANCEL)], ['escape'], ['sysclose']]) {
    const before = { users: snapshotTree(users), home: snapshotTree(prefix.home) };
    const run = await drive(prefix, ['start', program, ...close, 'values', UNINSTALL_KEY]);
    assert.deepEqual(run.of('exit'), [{ kind: 'exit', code: 0 }], close.join(' '));
    assert.equal(run.of('values')[0].missing, true, 'no uninstall entry');
    assert.deepEqual({ users: snapshotTree(users), home: snapshotTree(prefix.home) }, before, close.join(' '));
  }
});

test('a long install folder is shortened on one line of the path label, never wrapped', async (t) => {
  const [prefix, program] = await prefixWithSetup(xvfb);
  t.after(() => prefix.dispose());
  const longFolder = `${prefix.userProfile}\\${'Local application data of a very patient user '.repeat(4).trim()}`;
  fs.mkdirSync(prefix.unixPath(longFolder), { recursive: true });
  await prefix.regAdd('HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders',
    'Local AppData', longFolder, 'REG_EXPAND_SZ');
  // The small font's line is 11 pixels high: text in the upper half only.
  const inkedLines = (rows) => rows.map((row) => row.some((pixel) => pixel.join() !== COLOURS.background.join()));
  let rows;
  const run = await drive(prefix, ['start', program, 'window', 'sync', 'press', String(CANCEL)], {
    onSync: async (events) => {
      const [window] = events.filter((e) => e.kind === 'window');
      rows = await settledRows(xvfb.display, window, 3, (r) => inkedLines(r).slice(0, 15).some(Boolean));
    },
  });
  const [window] = run.of('window');
  assert.equal(window.controls[3].text, `${longFolder}\\Quenmoor\\Nestwork`, 'the label holds the whole path');
  const inked = inkedLines(rows);
  assert.ok(inked.slice(0, 15).some(Boolean), 'the path is drawn');
  assert.deepEqual(inked.slice(18).filter(Boolean), [], 'nothing below the first line');
});
