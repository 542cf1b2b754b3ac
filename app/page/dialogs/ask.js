// Nestwork page/dialogs/ask.js: the page's own questions in place of the browser's confirm and prompt
// boxes: one at a time, Escape or Cancel declines, Enter gives the main answer; the answer comes later.
Planner.part('ask', ['elements', 'services'], function (el, services) {
  'use strict';

  const { openDialog, closeDialog, watchDialog } = services;

  // { resolve, prompt } of the open question.
  let pending = null;

  // `action`: the main button's label; `value`: asks for a text, offered first; `danger`: the answer
  // removes something. Resolves with true or false, or for a text with the text or null.
  function ask(message, { action = 'OK', value = null, danger = false } = {}) {
    if (pending) decline();
    return new Promise((resolve) => {
      const prompt = value !== null;
      pending = { resolve, prompt };
      el.askMessage.textContent = message;
      el.askInput.hidden = !prompt;
      el.askInput.value = prompt ? String(value) : '';
      el.askOk.textContent = action;
      el.askOk.className = 'btn ' + (danger ? 'btn-danger' : 'btn-primary');
      openDialog(el.askDialog);
      if (prompt) {
        el.askInput.focus();
        el.askInput.select();
      } else {
        el.askOk.focus();
      }
    });
  }

  function settle(answer) {
    const open = pending;
    if (!open) return;
    pending = null;
    closeDialog(el.askDialog);
    open.resolve(answer);
  }

  function accept() {
    if (pending) settle(pending.prompt ? el.askInput.value : true);
  }

  function decline() {
    if (pending) settle(pending.prompt ? null : false);
  }

  function confirm(message, options) {
    return ask(message, { ...options, value: null });
  }

  function prompt(message, value, options) {
    return ask(message, { ...options, value: value == null ? '' : String(value) });
  }

  // Enter anywhere but on Cancel (or a message shown over the question) gives the main answer, and never
  // submits the form.
  function onKey(event) {
    if (event.key !== 'Enter' || event.target === el.askCancel || el.toast.contains(event.target) || event.isComposing) return;
    event.preventDefault();
    accept();
  }

  function registerAskControls() {
    el.askOk.addEventListener('click', accept);
    el.askCancel.addEventListener('click', decline);
    el.askDialog.addEventListener('keydown', onKey);
    // Escape, or any other way it closed.
    watchDialog(el.askDialog, (open) => open || decline());
  }

  return { confirm, prompt, registerAskControls };
});
