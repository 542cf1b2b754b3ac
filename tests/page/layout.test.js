'use strict';
// The page's look measured in the real browser: breakpoints, dialogs, toast, rows in their states, buttons,
// reduced motion. Everything is read from computed styles and boxes.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { PAGE_URL, openPlanner } = require('../lib/browser.js');
const { sharedBrowser } = require('./lib/editor-session.js');

const LONG_NAME_DOC = fs.readFileSync(path.join(__dirname, 'fixtures/long-name.json'), 'utf8').trim();
const TOPBAR_BUTTONS = ['btn-undo', 'btn-redo', 'btn-templates', 'btn-import', 'btn-export'];
const NO_NATIVE_DIALOGS = () => { delete HTMLDialogElement.prototype.showModal; };
// As the launcher opens the page when the page of all apps exists: with the Apps link.
const WITH_APPS = `${PAGE_URL}?apps=1`;

const TEXT = 'rgb(237, 245, 250)';
const ACCENT = 'rgb(114, 228, 224)';
const ACCENT_SOFT = 'rgba(114, 228, 224, 0.14)';

const browser = sharedBrowser();

function storedDoc(text) {
  return `localStorage.setItem('nestwork.planner.doc.v1', ${JSON.stringify(text)});`;
}

async function withPage(options, body) {
  const { context, page, errors } = await openPlanner(browser(), options);
  try {
    await body(page);
    assert.deepEqual(errors.map(String), [], 'no uncaught errors in the page');
  } finally {
    await context.close();
  }
}

// The launcher's window, both sides of each breakpoint.
const VIEWPORTS = [
  { width: 1280, height: 860, narrow: false, small: false },
  { width: 881, height: 860, narrow: false, small: false },
  { width: 880, height: 860, narrow: true, small: false },
  { width: 561, height: 860, narrow: true, small: false },
  { width: 560, height: 860, narrow: true, small: true },
];

for (const vp of VIEWPORTS) {
  test(`layout at ${vp.width}×${vp.height}`, async () => {
    await withPage({ viewport: { width: vp.width, height: vp.height }, url: WITH_APPS }, async (page) => {
      const m = await page.evaluate((buttonIds) => {
        const box = (el) => { const r = el.getBoundingClientRect(); return { left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width, height: r.height }; };
        const q = (s) => document.querySelector(s);
        const style = (s) => getComputedStyle(q(s));
        const shown = (el) => getComputedStyle(el).display !== 'none' && el.getBoundingClientRect().width > 0;
        const undo = style('#btn-undo');
        return {
          clientWidth: document.documentElement.clientWidth,
          scrollHeight: document.scrollingElement.scrollHeight,
          bodyOverflow: style('.planner-body').overflowY,
          app: box(q('.app')),
          treePane: box(q('.tree-pane')),
          tree: box(q('#tree')),
          inspector: box(q('#inspector')),
          inspectorBorderTop: style('#inspector').borderTopWidth,
          keyHint: shown(q('.kbd-hint')),
          brandLine: shown(q('.brand-sub')),
          links: ['#btn-details', '#link-apps', '#btn-more'].map((id) => shown(q(id))),
          actionsTop: box(q('#inspector .inspector-actions')).top,
          actionsBottom: box(q('#inspector .inspector-actions')).bottom,
          notesTop: box(q('#inspector label.field')).top,
          buttons: buttonIds.map((id) => { const el = document.getElementById(id); return shown(el) && box(el); }),
          buttonLook: [undo.minHeight, `${undo.paddingTop} ${undo.paddingLeft}`, undo.fontSize],
          topbarSides: [style('.topbar').paddingLeft, style('.topbar').paddingRight],
        };
      }, TOPBAR_BUTTONS);

      if (vp.narrow) {
        assert.ok(m.inspector.top >= m.treePane.bottom, 'the inspector comes below the tree pane');
        assert.equal(m.inspector.width, m.clientWidth, 'the inspector takes the full width');
        assert.equal(m.inspectorBorderTop, '1px');
        assert.ok(Math.abs(m.tree.height - 0.52 * vp.height) < 0.5, `the tree is capped at 52% of the height (${m.tree.height})`);
        assert.equal(m.bodyOverflow, 'auto');
        assert.ok(m.scrollHeight > vp.height, 'the page scrolls as a whole');
        assert.equal(m.keyHint, false, 'the key hint is hidden');
        assert.deepEqual(m.buttonLook, ['32px', '6px 9px', '11.5px']);
        // A compact bar above the notes, in the window as the page opens.
        assert.ok(m.actionsTop < m.notesTop, 'the commands come before the notes');
        assert.ok(m.actionsBottom <= vp.height, `the commands are in view without scrolling (${m.actionsBottom})`);
      } else {
        assert.equal(m.inspector.width, 328, 'the inspector is a 328px column');
        assert.equal(m.inspector.left, m.treePane.right + 1, 'beside the tree pane, 1px apart');
        assert.deepEqual([m.inspector.top, m.inspector.bottom], [m.treePane.top, m.treePane.bottom]);
        assert.equal(m.treePane.width, vp.width - 329, 'the tree pane takes the rest');
        assert.equal(m.app.height, vp.height, 'the frame is exactly the window height');
        assert.equal(m.bodyOverflow, 'hidden');
        assert.equal(m.scrollHeight, vp.height, 'the page itself does not scroll');
        assert.equal(m.keyHint, true, 'the key hint is shown');
        assert.deepEqual(m.buttonLook, ['34px', '7px 12px', '12px']);
        assert.ok(m.actionsTop > m.notesTop, 'the commands come after the notes');
      }

      assert.equal(m.brandLine, !vp.small, 'the brand line is hidden only at 560px and below');
      assert.deepEqual(m.links, [!vp.small, !vp.small, vp.small], 'so are Details and the Apps link, for the "⋯" menu');
      assert.deepEqual(m.topbarSides, vp.small ? ['12px', '12px'] : ['16px', '16px']);
      m.buttons.forEach((b, i) => {
        assert.ok(b, `${TOPBAR_BUTTONS[i]} stays`);
        assert.ok(b.left >= 0 && b.right <= m.clientWidth, `${TOPBAR_BUTTONS[i]} lies inside the window`);
      });
    });
  });
}

// Opened through the page's own buttons, natively and in the fallback mode that only sets the attribute.
const DIALOG_CASES = [
  { dialog: 'export-dialog', button: 'btn-export', width: 1280, height: 860, native: true },
  { dialog: 'template-dialog', button: 'btn-templates', width: 1280, height: 860, native: false },
  { dialog: 'import-dialog', button: 'btn-import', width: 560, height: 860, native: true },
  { dialog: 'import-dialog', button: 'btn-import', width: 560, height: 860, native: false },
  { dialog: 'import-dialog', button: 'btn-import', width: 1280, height: 420, native: true },
  { dialog: 'export-dialog', button: 'btn-export', width: 900, height: 420, native: false },
];

for (const c of DIALOG_CASES) {
  const mode = c.native ? 'native' : 'fallback';
  test(`#${c.dialog} (${mode}) at ${c.width}×${c.height} sits centred, ${Math.min(640, c.width - 32)}px wide, scrolling inside when taller`, async () => {
    const init = c.native ? [] : [NO_NATIVE_DIALOGS];
    await withPage({ viewport: { width: c.width, height: c.height }, init }, async (page) => {
      await page.click(`#${c.button}`);
      const d = await page.evaluate((id) => {
        const dialog = document.getElementById(id);
        const r = dialog.getBoundingClientRect();
        const s = getComputedStyle(dialog);
        return {
          open: dialog.open, modal: dialog.matches(':modal'), position: s.position, zIndex: s.zIndex,
          left: r.left, top: r.top, width: r.width, height: r.height,
          scrolls: dialog.scrollHeight > dialog.clientHeight, overflowY: s.overflowY,
          formHeight: dialog.querySelector('form').getBoundingClientRect().height,
        };
      }, c.dialog);
      assert.deepEqual([d.open, d.modal, d.position], [true, c.native, 'fixed']);
      if (!c.native) assert.equal(d.zIndex, '30');
      const width = Math.min(640, c.width - 32);
      assert.equal(d.width, width);
      assert.ok(Math.abs(d.left - (c.width - width) / 2) < 1, `centred across (left ${d.left})`);
      assert.ok(Math.abs(d.top - (c.height - d.height) / 2) < 1, `centred down (top ${d.top})`);
      const limit = Math.min(0.86 * c.height, 760);
      assert.ok(d.height <= limit + 0.5, `at most ${limit}px high (${d.height})`);
      assert.equal(d.overflowY, 'auto');
      assert.equal(d.scrolls, d.formHeight > limit, 'it scrolls inside exactly when its content is taller');
    });
  });
}

// The toast sits above the page and above an open dialog, native or not, and its ✕ takes the click.
// The window is low so that the two overlap; the toast is triggered and hit-tested in one synchronous
// step, so its hiding timer plays no part.
const TOAST_CASES = [
  { name: 'with no dialog open the toast is above the page', dialog: null, init: [] },
  { name: 'a message shown from a native modal dialog lies above it', dialog: 'import-dialog', init: [] },
  { name: 'a message shown from a fallback-mode dialog lies above it', dialog: 'import-dialog', init: [NO_NATIVE_DIALOGS] },
];

for (const c of TOAST_CASES) {
  test(c.name, async () => {
    await withPage({ viewport: { width: 1280, height: 420 }, init: c.init }, async (page) => {
      if (c.dialog) await page.click('#btn-import');
      const hit = await page.evaluate((dialogId) => {
        if (dialogId) {
          document.getElementById('btn-apply-import').click(); // empty text: "Could not read that…"
        } else {
          const root = document.querySelector('#tree .row');
          root.dispatchEvent(new KeyboardEvent('keydown', { key: 'Delete', bubbles: true, cancelable: true }));
        }
        const toast = document.getElementById('toast');
        const r = toast.getBoundingClientRect();
        const top = document.elementFromPoint(r.left + 12, r.top + r.height / 2);
        const close = document.getElementById('btn-toast-close').getBoundingClientRect();
        const onClose = document.elementFromPoint(close.left + close.width / 2, close.top + close.height / 2);
        const dialog = dialogId && document.getElementById(dialogId).getBoundingClientRect();
        return {
          shown: !toast.hidden && r.height > 0,
          text: toast.textContent,
          bottomGap: innerHeight - r.bottom,
          centred: Math.abs(r.left + r.width / 2 - innerWidth / 2) < 1,
          onTop: top === toast || toast.contains(top),
          closeOnTop: onClose === document.getElementById('btn-toast-close'),
          overlaps: !dialog || (dialog.bottom > r.top + r.height / 2 && dialog.top < r.top),
        };
      }, c.dialog);
      assert.ok(hit.shown, `the toast shows (${hit.text})`);
      assert.ok(hit.overlaps, 'the dialog overlaps the toast, so the order is visible');
      assert.ok(Math.abs(hit.bottomGap - 20) < 0.5 && hit.centred, 'centred, 20px above the bottom');
      assert.deepEqual([hit.onTop, hit.closeOnTop], [true, true]);
      await page.click('#btn-toast-close');
      assert.equal(await page.isHidden('#toast'), true, 'dismissed by its ✕');
      if (c.dialog) assert.equal(await page.evaluate((id) => document.getElementById(id).hasAttribute('open'), c.dialog), true, 'the dialog stays');
    });
  });
}

test('a long name ends in an ellipsis in its row and wraps in full in the inspector', async () => {
  await withPage({ init: [storedDoc(LONG_NAME_DOC)] }, async (page) => {
    const name = JSON.parse(LONG_NAME_DOC).root.children[0].name;
    await page.click('.row[data-id="a"]');
    const m = await page.evaluate(() => {
      const tree = document.getElementById('tree');
      const row = tree.querySelector('.row[data-id="a"]');
      const rowName = row.querySelector('.row-name');
      const inspector = document.getElementById('inspector');
      const inspectorName = inspector.querySelector('.inspector-name');
      const pathLine = inspector.querySelector('.path-line');
      const rect = (el) => el.getBoundingClientRect();
      return {
        cut: rowName.scrollWidth > rowName.clientWidth,
        overflow: getComputedStyle(rowName).textOverflow,
        rowHeight: rect(row).height,
        rowInside: rect(row).right <= rect(tree).right,
        treeScrollsSideways: tree.scrollWidth > tree.clientWidth,
        inspectorText: inspectorName.textContent,
        nameLines: Math.round(rect(inspectorName).height / parseFloat(getComputedStyle(inspectorName).lineHeight)),
        nameInside: inspectorName.scrollWidth <= inspectorName.clientWidth && rect(inspectorName).right <= rect(inspector).right,
        pathInside: pathLine.scrollWidth <= pathLine.clientWidth && rect(pathLine).right <= rect(inspector).right,
        inspectorScrollsSideways: inspector.scrollWidth > inspector.clientWidth,
      };
    });
    assert.deepEqual([m.cut, m.overflow, m.rowHeight, m.rowInside, m.treeScrollsSideways], [true, 'ellipsis', 30, true, false],
      'the row keeps its height and cuts the name');
    assert.equal(m.inspectorText, name, 'the inspector shows the whole name');
    assert.ok(m.nameLines > 2, `the name wraps (${m.nameLines} lines)`);
    assert.deepEqual([m.nameInside, m.pathInside, m.inspectorScrollsSideways], [true, true, false], 'nothing sticks out');
  });
});

// Rows in their states. Each case puts the page in a state, then reads one element's computed style.
const ROW_CASES = [
  { name: 'a selected row', act: async () => {}, target: '.row[aria-level="1"]',
    want: { backgroundColor: ACCENT_SOFT, color: TEXT, boxShadow: `${ACCENT} 2px 0px 0px 0px inset` } },
  { name: 'a hovered row', act: async (page) => page.hover('.row[data-type="file"]'), target: '.row[data-type="file"]',
    want: { backgroundColor: 'rgba(114, 228, 224, 0.05)', color: TEXT } },
  { name: 'a hovered selected row keeps the selected look', act: async (page) => page.hover('.row[aria-level="1"]'),
    target: '.row[aria-level="1"]', want: { backgroundColor: ACCENT_SOFT, color: TEXT } },
  { name: 'an unselected file row', act: async (page) => page.mouse.move(1, 1), target: '.row[data-type="file"]',
    want: { backgroundColor: 'rgba(0, 0, 0, 0)', color: 'rgb(198, 213, 223)', boxShadow: 'none' } },
  { name: 'a file glyph', act: async () => {}, target: '.row[data-type="file"] .row-icon', want: { color: 'rgb(134, 152, 170)' } },
  { name: 'a folder glyph', act: async () => {}, target: '.row[data-type="folder"] .row-icon', want: { color: ACCENT } },
  { name: 'a folder name', act: async () => {}, target: '.row[data-type="folder"] .row-name', want: { color: TEXT, fontWeight: '600' } },
  { name: 'a matching file name', act: async (page) => page.fill('#search', 'TSX'),
    target: '.row.is-match[data-type="file"] .row-name', want: { color: 'rgb(185, 244, 242)' } },
  { name: 'a matching folder name stays --text', act: async (page) => page.fill('#search', 'comp'),
    target: '.row.is-match[data-type="folder"] .row-name', want: { color: TEXT, fontWeight: '600' } },
  { name: 'the match highlight', act: async (page) => page.fill('#search', 'tsx'), target: '.row-name mark',
    want: { backgroundColor: 'rgba(114, 228, 224, 0.25)', color: 'rgb(234, 255, 254)', borderTopLeftRadius: '3px' } },
  { name: 'a hidden twisty keeps its place', act: async () => {}, target: '.row[data-type="file"] .twisty',
    want: { visibility: 'hidden', width: '16px', cursor: 'default' } },
  { name: 'the inspector draws a file glyph in the folder colour',
    act: async (page) => page.click('.row[data-type="file"]'), target: '#inspector .inspector-title .row-icon', want: { color: ACCENT } },
  { name: 'the inline rename box', act: async (page) => { await page.click('.row[data-type="file"]'); await page.keyboard.press('F2'); },
    target: '.row-rename', want: { borderTopColor: ACCENT, outlineStyle: 'none', boxShadow: 'rgba(92, 157, 255, 0.35) 0px 0px 0px 2px' } },
  { name: 'a note dot', act: async (page) => { await page.click('.row[data-type="file"]'); await page.fill('#inspector textarea', 'why'); },
    target: '.row-note', want: { width: '5px', height: '5px', backgroundColor: 'rgb(92, 157, 255)', opacity: '0.9' } },
];

for (const c of ROW_CASES) {
  test(`look of ${c.name}`, async () => {
    await withPage({}, async (page) => {
      await c.act(page);
      const got = await page.evaluate(({ target, props }) => {
        const el = document.querySelector(target);
        if (!el) return null;
        const s = getComputedStyle(el);
        return Object.fromEntries(props.map((p) => [p, s[p]]));
      }, { target: c.target, props: Object.keys(c.want) });
      assert.deepEqual(got, c.want);
    });
  });
}

test('the inline rename box and its 2px focus ring fit inside the row, which clips what overflows it', async () => {
  await withPage({}, async (page) => {
    await page.click('.row[data-type="file"]');
    await page.keyboard.press('F2');
    const m = await page.evaluate(() => {
      const input = document.querySelector('.row-rename');
      const row = input.closest('.row');
      const [i, r] = [input.getBoundingClientRect(), row.getBoundingClientRect()];
      return { focused: document.activeElement === input, above: i.top - 2 - r.top, below: r.bottom - (i.bottom + 2), rowHeight: r.height };
    });
    assert.equal(m.focused, true);
    assert.equal(m.rowHeight, 30, 'the row keeps its height');
    assert.ok(m.above >= 0 && m.below >= 0, `ring inside the row (${m.above}px above, ${m.below}px below)`);
  });
});

// Buttons, with reduced motion so that every colour is final at once. Hover colours are not limited to
// enabled buttons; a disabled one only fades and stays in place when pressed.
const BUTTON_CASES = [
  { name: 'a plain button', target: '#btn-import', rest: { backgroundColor: 'rgba(20, 34, 51, 0.72)', borderTopColor: 'rgba(137, 220, 232, 0.17)', color: TEXT },
    hover: { backgroundColor: 'rgba(28, 46, 68, 0.9)', borderTopColor: 'rgba(114, 228, 224, 0.45)', color: TEXT }, moves: true },
  { name: 'the primary button', target: '#btn-export', rest: { backgroundColor: ACCENT, borderTopColor: ACCENT, color: 'rgb(7, 17, 23)' },
    hover: { backgroundColor: 'rgb(142, 239, 236)', borderTopColor: 'rgb(142, 239, 236)', color: 'rgb(7, 17, 23)' }, moves: true },
  { name: 'a ghost link', url: WITH_APPS, target: '#link-apps', rest: { backgroundColor: 'rgba(0, 0, 0, 0)', borderTopColor: 'rgba(0, 0, 0, 0)', color: 'rgb(158, 175, 189)' },
    hover: { backgroundColor: 'rgba(114, 228, 224, 0.08)', borderTopColor: 'rgba(0, 0, 0, 0)', color: ACCENT }, moves: true },
  { name: 'a danger button', select: '.row[data-type="file"]', target: '#inspector [data-act="delete"]',
    rest: { backgroundColor: 'rgba(255, 139, 152, 0.08)', borderTopColor: 'rgba(255, 139, 152, 0.32)', color: 'rgb(255, 139, 152)' },
    hover: { backgroundColor: 'rgba(255, 139, 152, 0.16)', borderTopColor: 'rgba(255, 139, 152, 0.5)', color: 'rgb(255, 139, 152)' }, moves: true },
  { name: 'a disabled button', target: '#btn-undo', rest: { backgroundColor: 'rgba(20, 34, 51, 0.72)', opacity: '0.38', cursor: 'default' },
    hover: { backgroundColor: 'rgba(28, 46, 68, 0.9)', opacity: '0.38', cursor: 'default' }, moves: false },
];

for (const c of BUTTON_CASES) {
  test(`${c.name}: colours at rest, under the pointer and when pressed`, async () => {
    await withPage({ contextOptions: { reducedMotion: 'reduce' }, ...(c.url ? { url: c.url } : {}) }, async (page) => {
      if (c.select) await page.click(c.select);
      await page.mouse.move(1, 1);
      const read = (props) => page.evaluate(({ target, names }) => {
        const s = getComputedStyle(document.querySelector(target));
        return Object.fromEntries(names.map((p) => [p, s[p]]));
      }, { target: c.target, names: props });
      assert.deepEqual(await read(Object.keys(c.rest)), c.rest, 'at rest');
      const box = await page.locator(c.target).boundingBox();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      assert.deepEqual(await read(Object.keys(c.hover)), c.hover, 'under the pointer');
      await page.mouse.down();
      const { transform } = await read(['transform']);
      await page.mouse.up();
      assert.equal(transform, c.moves ? 'matrix(1, 0, 0, 1, 0, 1)' : 'none', 'pressed');
    });
  });
}

test('reduced motion switches every transition off', async () => {
  const targets = ['#btn-export', '#link-apps', '#btn-save-template', '.template-option'];
  const durations = async (reducedMotion) => {
    const { context, page } = await openPlanner(browser(), { contextOptions: { reducedMotion } });
    try {
      await page.click('#btn-templates');
      return await page.evaluate((sels) => sels.map((s) => getComputedStyle(document.querySelector(s)).transitionDuration
        .split(', ').every((d) => d === '0s')), targets);
    } finally {
      await context.close();
    }
  };
  assert.deepEqual(await durations('no-preference'), targets.map(() => false), 'transitions run normally');
  assert.deepEqual(await durations('reduce'), targets.map(() => true), 'and are off with reduced motion');
});

test('keyboard focus draws the blue outline on buttons and the filter, any focus on code text areas', async () => {
  await withPage({}, async (page) => {
    const outline = (sel) => page.evaluate((s) => {
      const st = getComputedStyle(document.querySelector(s));
      return `${st.outlineStyle} ${st.outlineWidth} ${st.outlineColor} ${st.outlineOffset}`;
    }, sel);
    const BLUE = 'solid 2px rgb(92, 157, 255) 1px';
    await page.focus('#btn-import');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'btn-import');
    assert.equal(await outline('#btn-import'), BLUE);
    await page.click('#search');
    assert.equal(await outline('#search'), BLUE);
    await page.click('#inspector textarea');
    assert.equal(await outline('#inspector textarea'), BLUE);
  });
});
