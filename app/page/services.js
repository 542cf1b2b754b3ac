// Nestwork page/services.js: what every part of the page uses: the toast, the dialogs, the clipboard,
// element makers, counted words and icons.
Planner.part('services', ['plan', 'elements'], function (plan, el) {
  'use strict';

  const { FOLDER, FILE } = plan;

  const TOAST_DELAY = 1800;
  const PROGRESS_MS = 180;
  const SVG_NS = 'http://www.w3.org/2000/svg';
  const ICON_PATHS = {
    folder: [['M1.5 4.2A1.7 1.7 0 0 1 3.2 2.5h3l1.6 1.7h5A1.7 1.7 0 0 1 14.5 5.9v6.4a1.7 1.7 0 0 1-1.7 1.7H3.2a1.7 1.7 0 0 1-1.7-1.7z', '']],
    file: [
      ['M4.7 1.5h4.6l3.7 3.7v7.6a1.7 1.7 0 0 1-1.7 1.7H4.7A1.7 1.7 0 0 1 3 12.8V3.2a1.7 1.7 0 0 1 1.7-1.7z', ''],
      ['M9.3 1.5v2.6a1.1 1.1 0 0 0 1.1 1.1H13z', '.45'],
    ],
  };

  let toastTimer = null;
  // Dialogs opened by attribute, with no native modals.
  const fallbackOpen = new Set();

  function showToast(message) {
    el.toast.textContent = message;
    el.toast.hidden = false;
    clearTimeout(toastTimer);
    toastTimer = setTimeout(() => {
      el.toast.hidden = true;
      toastTimer = null;
    }, TOAST_DELAY);
  }

  function openDialog(dialog) {
    if (!dialog) return;
    if (typeof dialog.showModal === 'function') {
      if (!dialog.open) dialog.showModal();
      return;
    }
    fallbackOpen.add(dialog);
    dialog.setAttribute('open', '');
  }

  function closeDialog(dialog) {
    if (!dialog || !dialog.hasAttribute('open')) return;
    fallbackOpen.delete(dialog);
    if (typeof dialog.close === 'function') dialog.close();
    else dialog.removeAttribute('open');
  }

  function pageDialogs() {
    return [...document.querySelectorAll('dialog')];
  }

  function anyDialogOpen() {
    return pageDialogs().some((d) => d.hasAttribute('open'));
  }

  function onFallbackEscape(event) {
    if (event.key !== 'Escape') return;
    // The browser closes native modals; attribute ones are ours.
    for (const dialog of pageDialogs()) {
      if (dialog.hasAttribute('open') && fallbackOpen.has(dialog)) closeDialog(dialog);
    }
  }

  function onDialogSubmit(event) {
    // Without native dialogs the close button's submit would navigate.
    const dialog = event.currentTarget.closest('dialog');
    if (dialog && fallbackOpen.has(dialog) && typeof dialog.close !== 'function') {
      event.preventDefault();
      closeDialog(dialog);
    }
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
    }
  }

  return {
    sanitizeName: plan.sanitizeName, showToast, openDialog, closeDialog, anyDialogOpen, registerDialogHandlers,
    copyText, make, setText, plural, iconFor, makeProgress, watchDialog,
  };
});
