'use strict';
// The page's own questions, in place of the browser's confirm and prompt boxes: their texts, the focus on
// the main button or field, Tab kept inside, Escape and Cancel declining, Enter giving the main answer,
// a question over another dialog, and the same without native dialogs.
const assert = require('node:assert/strict');
const {
  BY_HAND, planDoc, outline, select, history, isOpen, lastToast, storedValue, TEMPLATES_KEY, normalizeOutline: o,
  defineEditorTests,
} = require('./lib/editor-session.js');

const editorTest = defineEditorTests();

const WEB_OUTLINE = `
web/
  lib/
    one.ts
    two.ts
  README.md`;
const WEB = planDoc(WEB_OUTLINE);
const NO_NATIVE_DIALOGS = 'delete HTMLDialogElement.prototype.showModal; delete HTMLDialogElement.prototype.close;';

// What the open question shows and where the focus is.
function readQuestion(page) {
  return page.evaluate(() => {
    const dialog = document.getElementById('ask-dialog');
    const input = document.getElementById('ask-input');
    const active = document.activeElement;
    return {
      open: dialog.hasAttribute('open'),
      message: document.getElementById('ask-message').textContent,
      input: input.hidden ? null : input.value,
      selected: input.hidden ? null : input.value.slice(input.selectionStart, input.selectionEnd),
      buttons: [...dialog.querySelectorAll('.dialog-foot button')].map((b) => `${b.textContent} ${b.className}`),
      focus: active.id || active.className,
    };
  });
}

const DELETE_QUESTION = 'Delete “lib” and its 2 nested item(s)?';

// Both dialog modes: the native modal one and the fallback that only sets the attribute.
for (const [mode, init] of [['native', []], ['fallback', [NO_NATIVE_DIALOGS]]]) {
  editorTest(`a question (${mode}): its texts, the focus on its main button, Tab kept inside, Escape and Cancel decline`, { doc: WEB, init }, async (s) => {
    const { page } = s;
    await select(page, 'lib');
    await s.answer(BY_HAND);
    await page.keyboard.press('Delete');
    assert.deepEqual(await readQuestion(page), {
      open: true, message: DELETE_QUESTION, input: null, selected: null,
      buttons: ['Cancel btn', 'Delete btn btn-danger'], focus: 'btn-ask-ok',
    });
    for (const [key, focus] of [['Tab', 'btn-ask-cancel'], ['Tab', 'btn-ask-ok'], ['Shift+Tab', 'btn-ask-cancel'], ['Shift+Tab', 'btn-ask-ok']]) {
      await page.keyboard.press(key);
      assert.equal((await readQuestion(page)).focus, focus, `after ${key}`);
    }
    // Page shortcuts are off while it is open.
    await page.keyboard.press('Control+n');
    await page.keyboard.press('Escape');
    assert.equal(await isOpen(page, 'ask-dialog'), false);
    assert.equal(await outline(page), o(WEB_OUTLINE));
    assert.deepEqual(await history(page), { undo: false, redo: false });
    assert.equal(await page.evaluate(() => document.activeElement.dataset.id), 'web/lib', 'the focus is back on the row');

    await s.answer(BY_HAND);
    await page.keyboard.press('Delete');
    await page.click('#btn-ask-cancel');
    assert.equal(await outline(page), o(WEB_OUTLINE));
    assert.equal(await page.evaluate(() => document.activeElement.dataset.id), 'web/lib');
  });

  editorTest(`a question (${mode}): Enter gives the main answer, and the focus goes where the command puts it`, { doc: WEB, init }, async (s) => {
    const { page } = s;
    await select(page, 'lib');
    await s.answer(BY_HAND);
    await page.keyboard.press('Delete');
    await page.keyboard.press('Enter');
    assert.equal(await outline(page), 'web/\n  README.md');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.id), 'web/README.md');
    await page.keyboard.press('Control+z');
    assert.equal(await lastToast(page), 'Undo: delete “lib”');
  });
}

editorTest('Enter on Cancel declines', { doc: WEB }, async (s) => {
  const { page } = s;
  await select(page, 'lib');
  await s.answer(BY_HAND);
  await page.keyboard.press('Delete');
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Enter');
  assert.equal(await isOpen(page, 'ask-dialog'), false);
  assert.equal(await outline(page), o(WEB_OUTLINE));
});

editorTest('a text question over the template dialog: its field has the offered name, Escape leaves the picker open', { doc: WEB }, async (s) => {
  const { page } = s;
  await page.click('#btn-templates');
  await s.answer(BY_HAND);
  await page.click('#btn-save-template');
  assert.deepEqual(await readQuestion(page), {
    open: true, message: 'Name this template', input: 'web plan', selected: 'web plan',
    buttons: ['Cancel btn', 'Save btn btn-primary'], focus: 'ask-input',
  });
  assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('dialog:modal')].map((d) => d.id)), ['template-dialog', 'ask-dialog']);
  await page.keyboard.press('Escape');
  assert.equal(await isOpen(page, 'ask-dialog'), false);
  assert.equal(await isOpen(page, 'template-dialog'), true, 'only the question closed');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'btn-save-template');

  // Typed and sent with Enter, which does not submit (and so close) the form under it.
  await s.answer(BY_HAND);
  await page.click('#btn-save-template');
  await page.keyboard.type('my layout');
  await page.keyboard.press('Enter');
  assert.deepEqual((await storedValue(page, TEMPLATES_KEY)).map((t) => t.name), ['my layout']);
  assert.equal(await lastToast(page), 'Template saved');
  assert.equal(await isOpen(page, 'template-dialog'), true);
});

editorTest('a message shown while a question is open lies above it, inside the question', { doc: WEB, clock: true }, async (s) => {
  const { page } = s;
  await page.click('#btn-templates');
  await s.answer('   ', BY_HAND);
  await page.click('#btn-save-template');
  assert.equal(await lastToast(page), 'A template needs a name');
  await page.click('#btn-save-template');
  // The message's host was the picker; the question above it now holds it, and it is still seen.
  const host = () => page.evaluate(() => document.getElementById('toast').parentElement.id || 'body');
  assert.equal(await host(), 'ask-dialog');
  assert.equal(await page.isVisible('#toast'), true);
  await page.click('#btn-ask-cancel');
  assert.equal(await host(), 'template-dialog');
  assert.equal(await page.isVisible('#toast'), true);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.getElementById('toast').parentElement === document.body);
  assert.equal(await page.isVisible('#toast'), true);
});
