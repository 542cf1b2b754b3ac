// Nestwork page/tree/menu.js: the rows' menu: the commands for the selection with their keys, worked by
// mouse or keyboard, closed by Escape, Tab, a press outside or a choice. What an entry does is bound from
// outside (`bind`); the entries themselves come with each opening.
Planner.part('row-menu', ['elements', 'services'], function (el, services) {
  'use strict';

  const { make } = services;

  // Shown key → the name aria-keyshortcuts gives it.
  const KEY_NAMES = { Ctrl: 'Control', Del: 'Delete', '↑': 'ArrowUp', '↓': 'ArrowDown' };
  // px kept between the menu and the window's edges.
  const EDGE = 4;

  const handlers = {};
  // Where the focus goes back to when the menu closes without a choice that moves it.
  let returnTo = null;

  function bind(act, handler) {
    handlers[act] = handler;
  }

  function keyShortcut(keys) {
    return keys.split('+').map((key) => KEY_NAMES[key] || key).join('+');
  }

  function buildItem(item) {
    if (item === null) {
      const line = make('div', 'menu-separator');
      line.setAttribute('role', 'separator');
      return line;
    }
    const button = make('button', 'menu-item');
    button.type = 'button';
    button.tabIndex = -1;
    button.setAttribute('role', 'menuitem');
    button.setAttribute('data-act', item.act);
    // Focusable all the same, so that the keyboard finds what is not possible now.
    if (item.disabled) button.setAttribute('aria-disabled', 'true');
    button.append(make('span', 'menu-label', item.label));
    if (item.keys) {
      button.setAttribute('aria-keyshortcuts', keyShortcut(item.keys));
      const keys = make('span', 'menu-keys', item.keys);
      keys.setAttribute('aria-hidden', 'true');
      button.appendChild(keys);
    }
    return button;
  }

  function menuItems() {
    return [...el.rowMenu.querySelectorAll('[role="menuitem"]')];
  }

  function isOpen() {
    return !el.rowMenu.hidden;
  }

  // `items`: [{ act, label, keys, disabled }], null for a separator; `at`: the point the menu opens
  // from, kept inside the window; `from`: the element the focus goes back to.
  function openMenu(items, at, from) {
    const menu = el.rowMenu;
    menu.replaceChildren(...items.map(buildItem));
    returnTo = from;
    menu.style.left = '0px';
    menu.style.top = '0px';
    menu.hidden = false;
    const box = menu.getBoundingClientRect();
    const left = Math.max(EDGE, Math.min(at.x, window.innerWidth - box.width - EDGE));
    const top = at.y + box.height + EDGE > window.innerHeight ? Math.max(EDGE, at.y - box.height) : at.y;
    menu.style.left = left + 'px';
    menu.style.top = top + 'px';
    const first = menuItems().find((item) => !item.hasAttribute('aria-disabled')) || menuItems()[0];
    if (first) first.focus();
  }

  // `restore`: give the focus back (not when a choice or a press elsewhere moves it).
  function closeMenu(restore) {
    if (!isOpen()) return;
    const menu = el.rowMenu;
    const focusInside = menu.contains(document.activeElement);
    menu.hidden = true;
    menu.replaceChildren();
    const back = returnTo;
    returnTo = null;
    if (restore && focusInside && back && back.isConnected) back.focus({ preventScroll: true });
  }

  function choose(item) {
    if (!item || item.hasAttribute('aria-disabled')) return;
    const act = handlers[item.getAttribute('data-act')];
    closeMenu(true);
    if (act) act();
  }

  function moveFocus(step) {
    const items = menuItems();
    if (!items.length) return;
    const at = items.indexOf(document.activeElement);
    const next = step === Infinity ? items.length - 1 : step === -Infinity ? 0 : (at + step + items.length) % items.length;
    items[next].focus();
  }

  // The next entry whose label starts with the letter typed.
  function focusByLetter(letter) {
    const items = menuItems();
    const at = items.indexOf(document.activeElement);
    for (let step = 1; step <= items.length; step++) {
      const item = items[(at + step) % items.length];
      if (item.textContent.trim().toLowerCase().startsWith(letter)) return item.focus();
    }
    return undefined;
  }

  const MENU_KEYS = {
    ArrowDown: () => moveFocus(1),
    ArrowUp: () => moveFocus(-1),
    Home: () => moveFocus(-Infinity),
    End: () => moveFocus(Infinity),
    Escape: () => closeMenu(true),
    Tab: () => closeMenu(true),
    Enter: () => choose(document.activeElement.closest('[role="menuitem"]')),
    ' ': () => choose(document.activeElement.closest('[role="menuitem"]')),
  };

  function onMenuKey(event) {
    event.stopPropagation();
    const action = MENU_KEYS[event.key];
    if (action) {
      event.preventDefault();
      action();
    } else if (event.key.length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey) {
      focusByLetter(event.key.toLowerCase());
    }
  }

  function onMenuClick(event) {
    choose(event.target.closest('[role="menuitem"]'));
  }

  function onPressOutside(event) {
    if (isOpen() && !el.rowMenu.contains(event.target)) closeMenu(false);
  }

  function registerMenuHandlers() {
    const menu = el.rowMenu;
    menu.addEventListener('keydown', onMenuKey);
    menu.addEventListener('click', onMenuClick);
    menu.addEventListener('contextmenu', (event) => event.preventDefault());
    menu.addEventListener('pointermove', (event) => {
      const item = event.target.closest('[role="menuitem"]');
      if (item && document.activeElement !== item) item.focus({ preventScroll: true });
    });
    document.addEventListener('pointerdown', onPressOutside, true);
    window.addEventListener('blur', () => closeMenu(false));
    window.addEventListener('resize', () => closeMenu(true));
    el.tree.addEventListener('scroll', () => closeMenu(true), { passive: true });
  }

  return { bind, openMenu, closeMenu, isOpen, registerMenuHandlers };
});
