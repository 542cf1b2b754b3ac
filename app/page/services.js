// Nestwork page/services.js: what every part of the page uses: the toast, the dialogs, the clipboard,
// element makers, counted words and icons.
Planner.part('services', ['plan', 'elements'], function (plan, el) {
  'use strict';

  const { FOLDER, FILE } = plan;

  // A message stays for its reading time: a base, then a little per character, within limits.
  const TOAST_MIN = 1800;
  const TOAST_BASE = 1000;
  const TOAST_PER_CHAR = 55;
  const TOAST_MAX = 7000;
  const PROGRESS_MS = 180;
  const SVG_NS = 'http://www.w3.org/2000/svg';
  const FOCUSABLE = 'button, [href], input, select, textarea, [tabindex]';
  const ICON_PATHS = {
    folder: [['M1.5 4.2A1.7 1.7 0 0 1 3.2 2.5h3l1.6 1.7h5A1.7 1.7 0 0 1 14.5 5.9v6.4a1.7 1.7 0 0 1-1.7 1.7H3.2a1.7 1.7 0 0 1-1.7-1.7z', '']],
    file: [
      ['M4.7 1.5h4.6l3.7 3.7v7.6a1.7 1.7 0 0 1-1.7 1.7H4.7A1.7 1.7 0 0 1 3 12.8V3.2a1.7 1.7 0 0 1 1.7-1.7z', ''],
      ['M9.3 1.5v2.6a1.1 1.1 0 0 0 1.1 1.1H13z', '.45'],
    ],
  };

  let toastTimer = null;
  let toastTime = TOAST_MIN;
  // Under the pointer or holding the focus, the message waits.
  let toastHeld = false;
  // Where the focus came from into the message, for when it goes.
  let toastReturn = null;
  // Open dialogs, the latest last; and what had the focus before each.
  const openDialogs = [];
  const openers = new Map();
  // Dialogs opened by attribute, with no native modals.
  const fallbackOpen = new Set();

  function readingTime(message) {
    return Math.min(TOAST_MAX, Math.max(TOAST_MIN, TOAST_BASE + TOAST_PER_CHAR * String(message).length));
  }

  function showToast(message) {
    el.toastText.textContent = message;
    toastTime = readingTime(message);
    placeToast();
    el.toast.hidden = false;
    scheduleToastHide();
  }

  function scheduleToastHide() {
    clearTimeout(toastTimer);
    toastTimer = toastHeld ? null : setTimeout(hideToast, toastTime);
  }

  function hideToast() {
    clearTimeout(toastTimer);
    toastTimer = null;
    toastHeld = false;
    const hadFocus = el.toast.contains(document.activeElement);
    el.toast.hidden = true;
    if (!hadFocus) return;
    const back = toastReturn && toastReturn.isConnected ? toastReturn : topDialog();
    if (back) back.focus({ preventScroll: true });
  }

  function holdToast(held) {
    toastHeld = held;
    if (!el.toast.hidden) scheduleToastHide();
  }

  // Everything outside an open modal dialog is inert and drawn below it: the message goes inside
  // the latest one, fixed to the window all the same.
  function placeToast() {
    const host = topDialog() || document.body;
    if (el.toast.parentNode === host) return;
    const hadFocus = el.toast.contains(document.activeElement);
    host.appendChild(el.toast);
    if (hadFocus) el.toastClose.focus({ preventScroll: true });
  }

  function topDialog() {
    for (let i = openDialogs.length - 1; i >= 0; i--) {
      if (openDialogs[i].hasAttribute('open')) return openDialogs[i];
    }
    return null;
  }

  function forgetDialog(dialog) {
    const at = openDialogs.indexOf(dialog);
    if (at >= 0) openDialogs.splice(at, 1);
    placeToast();
  }

  // The dialog's main field ([autofocus]), else the dialog itself; never its ✕.
  function focusMainField(dialog) {
    const wanted = dialog.querySelector('[autofocus]');
    const target = wanted && !wanted.disabled && wanted.getClientRects().length ? wanted : dialog;
    if (document.activeElement !== target) target.focus({ preventScroll: true });
  }

  function openDialog(dialog) {
    if (!dialog || dialog.hasAttribute('open')) return;
    openers.set(dialog, document.activeElement);
    openDialogs.push(dialog);
    if (typeof dialog.showModal === 'function') {
      dialog.showModal();
    } else {
      fallbackOpen.add(dialog);
      dialog.setAttribute('open', '');
    }
    focusMainField(dialog);
    placeToast();
  }

  function closeDialog(dialog) {
    if (!dialog || !dialog.hasAttribute('open')) return;
    const native = typeof dialog.close === 'function';
    fallbackOpen.delete(dialog);
    if (native) {
      // The browser puts the focus back; its "close" event comes later.
      dialog.close();
      forgetDialog(dialog);
      return;
    }
    dialog.removeAttribute('open');
    forgetDialog(dialog);
    restoreFocus(dialog);
  }

  // Without native dialogs, the focus goes back by hand.
  function restoreFocus(dialog) {
    const opener = openers.get(dialog);
    openers.delete(dialog);
    const active = document.activeElement;
    const lost = !active || active === document.body || dialog.contains(active);
    if (lost && opener && opener.isConnected && typeof opener.focus === 'function') opener.focus({ preventScroll: true });
  }

  function pageDialogs() {
    return [...document.querySelectorAll('dialog')];
  }

  function anyDialogOpen() {
    return pageDialogs().some((d) => d.hasAttribute('open'));
  }

  function onFallbackEscape(event) {
    if (event.key !== 'Escape') return;
    // The browser closes native modals; attribute ones are ours, the latest first.
    const dialog = topDialog();
    if (dialog && fallbackOpen.has(dialog)) closeDialog(dialog);
  }

  function onDialogSubmit(event) {
    // Without native dialogs the close button's submit would navigate.
    const dialog = event.currentTarget.closest('dialog');
    if (dialog && fallbackOpen.has(dialog) && typeof dialog.close !== 'function') {
      event.preventDefault();
      closeDialog(dialog);
    }
  }

  function focusablesIn(dialog) {
    return [...dialog.querySelectorAll(FOCUSABLE)].filter((node) => node.tabIndex >= 0 && !node.disabled &&
      node.getClientRects().length > 0 && getComputedStyle(node).visibility !== 'hidden');
  }

  // Tab and Shift+Tab go round inside the dialog, never out of it.
  function trapTab(event) {
    if (event.key !== 'Tab' || event.defaultPrevented || event.ctrlKey || event.altKey || event.metaKey) return;
    const dialog = event.currentTarget;
    const items = focusablesIn(dialog);
    const active = document.activeElement;
    if (!items.length) {
      event.preventDefault();
      return;
    }
    const first = items[0];
    const last = items[items.length - 1];
    let next = null;
    if (event.shiftKey && (active === first || active === dialog || !dialog.contains(active))) next = last;
    else if (!event.shiftKey && (active === last || !dialog.contains(active))) next = first;
    if (!next) return;
    event.preventDefault();
    next.focus();
  }

  function copyText(text) {
    const clip = navigator.clipboard;
    if (clip && typeof clip.writeText === 'function') {
      try {
        return Promise.resolve(clip.writeText(text));
      } catch (err) {
        return Promise.reject(err);
      }
    }
    return new Promise((resolve, reject) => {
      const previous = document.activeElement;
      const area = document.createElement('textarea');
      area.value = text;
      area.readOnly = true;
      area.style.position = 'fixed';
      area.style.top = '0';
      area.style.left = '0';
      area.style.opacity = '0';
      // Outside an open modal all is inert, and an inert area copies nothing yet reports success.
      const host = (previous && previous.closest && previous.closest('dialog[open]')) ||
        document.querySelector('dialog[open]') || document.body;
      host.appendChild(area);
      try {
        area.focus({ preventScroll: true });
        area.select();
        if (document.execCommand('copy')) resolve();
        else reject(new Error('copy failed'));
      } catch (err) {
        reject(err);
      } finally {
        area.remove();
        if (previous && previous !== document.body && previous.isConnected) previous.focus({ preventScroll: true });
      }
    });
  }

  function make(tag, className, text) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (text != null) node.textContent = text;
    return node;
  }

  function setText(node, text) {
    if (node.textContent !== text) node.textContent = text;
  }

  // "1 folder", "2 folders"; `many` for words that do not just take an "s" ("entries").
  function plural(count, word, many) {
    return count + ' ' + (count === 1 ? word : many || word + 's');
  }

  // Throttled text of a long job: a large plan makes frames dear, so a write per step would slow the
  // job to one step a frame. `force` writes at once.
  function makeProgress(node) {
    let timer = 0;
    let last = -Infinity;
    let latest = null;
    const write = () => {
      timer = 0;
      last = performance.now();
      node.textContent = latest();
    };
    return (text, force) => {
      latest = text;
      if (force) {
        clearTimeout(timer);
        write();
      } else if (!timer) {
        timer = setTimeout(write, Math.max(0, last + PROGRESS_MS - performance.now()));
      }
    };
  }

  // Calls onChange(open) when the dialog opens or closes, natively or by attribute.
  function watchDialog(dialog, onChange) {
    new MutationObserver(() => onChange(dialog.hasAttribute('open'))).observe(dialog, {
      attributes: true, attributeFilter: ['open'],
    });
  }

  function buildIcon(type) {
    const svg = document.createElementNS(SVG_NS, 'svg');
    svg.setAttribute('width', '13');
    svg.setAttribute('height', '13');
    svg.setAttribute('viewBox', '0 0 16 16');
    svg.setAttribute('fill', 'currentColor');
    svg.setAttribute('aria-hidden', 'true');
    svg.setAttribute('focusable', 'false');
    for (const [d, opacity] of ICON_PATHS[type]) {
      const path = document.createElementNS(SVG_NS, 'path');
      path.setAttribute('d', d);
      if (opacity) path.setAttribute('opacity', opacity);
      svg.appendChild(path);
    }
    return svg;
  }

  const ICONS = { folder: buildIcon(FOLDER), file: buildIcon(FILE) };

  function iconFor(type) {
    return ICONS[type === FILE ? 'file' : 'folder'].cloneNode(true);
  }

  function registerDialogHandlers() {
    document.addEventListener('keydown', onFallbackEscape);
    for (const dialog of pageDialogs()) {
      const form = dialog.querySelector('form');
      if (form) form.addEventListener('submit', onDialogSubmit);
      dialog.addEventListener('keydown', trapTab);
      dialog.addEventListener('close', () => {
        // Closed and opened again before this event came: still open.
        if (dialog.hasAttribute('open')) return;
        openers.delete(dialog);
        forgetDialog(dialog);
      });
    }
    el.toastClose.addEventListener('click', hideToast);
    el.toast.addEventListener('keydown', (event) => {
      if (event.key !== 'Escape') return;
      // Escape here dismisses the message, not the dialog around it.
      event.preventDefault();
      event.stopPropagation();
      hideToast();
    });
    el.toast.addEventListener('pointerenter', () => holdToast(true));
    el.toast.addEventListener('pointerleave', () => holdToast(el.toast.contains(document.activeElement)));
    el.toast.addEventListener('focusin', (event) => {
      if (!el.toast.contains(event.relatedTarget)) toastReturn = event.relatedTarget;
      holdToast(true);
    });
    el.toast.addEventListener('focusout', (event) => holdToast(el.toast.contains(event.relatedTarget) || el.toast.matches(':hover')));
  }

  return {
    sanitizeName: plan.sanitizeName, showToast, openDialog, closeDialog, anyDialogOpen, registerDialogHandlers,
    copyText, make, setText, plural, iconFor, makeProgress, watchDialog,
  };
});
