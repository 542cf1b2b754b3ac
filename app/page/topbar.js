// Nestwork page/topbar.js: the top bar's "⋯" menu, which holds Details and Apps where the bar has no room
// for them, and the Apps link, shown only when the launcher says that its page exists.
Planner.part('topbar', ['elements', 'details-dialog'], function (el, detailsDialog) {
  'use strict';

  // The launcher adds "apps=1" to the page's address when the page of all apps is there.
  const APPS_PARAM = 'apps';

  function appsPageExists() {
    try {
      return new URLSearchParams(window.location.search).get(APPS_PARAM) === '1';
    } catch (err) {
      return false;
    }
  }

  function menuItems() {
    return [...el.moreMenu.querySelectorAll('[role="menuitem"]')].filter((item) => !item.hidden);
  }

  function isMenuOpen() {
    return !el.moreMenu.hidden;
  }

  // `at`: the item to focus, from the end when negative.
  function openMenu(at) {
    el.moreMenu.hidden = false;
    el.moreButton.setAttribute('aria-expanded', 'true');
    const items = menuItems();
    const item = items[at < 0 ? items.length + at : at];
    if (item) item.focus();
  }

  function closeMenu(refocus) {
    if (!isMenuOpen()) return;
    el.moreMenu.hidden = true;
    el.moreButton.setAttribute('aria-expanded', 'false');
    if (refocus) el.moreButton.focus();
  }

  function onMoreKey(event) {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      openMenu(event.key === 'ArrowDown' ? 0 : -1);
    }
  }

  function onMenuKey(event) {
    const items = menuItems();
    const at = items.indexOf(document.activeElement);
    const moves = { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: items.length - 1 };
    if (event.key in moves) {
      event.preventDefault();
      items[(moves[event.key] + items.length) % items.length].focus();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      closeMenu(true);
    } else if (event.key === 'Tab') {
      closeMenu(false);
    } else if (event.key === ' ' && document.activeElement.tagName === 'A') {
      // A link takes Enter by itself; a menu item takes Space too.
      event.preventDefault();
      document.activeElement.click();
    }
  }

  function onMenuClick(event) {
    const item = event.target.closest('[data-act]');
    if (!item) return;
    // The focus goes back to "⋯" first: the dialog gives it back there when it closes.
    closeMenu(true);
    if (item.getAttribute('data-act') === 'details') detailsDialog.openDetails();
  }

  // A press anywhere else closes the menu.
  function onPointerDown(event) {
    if (isMenuOpen() && !el.moreMenu.contains(event.target) && !el.moreButton.contains(event.target)) closeMenu(false);
  }

  function registerTopbarControls() {
    const apps = appsPageExists();
    if (el.appsLink) el.appsLink.hidden = !apps;
    if (el.appsItem) el.appsItem.hidden = !apps;
    if (!el.moreButton || !el.moreMenu) return;
    el.moreButton.addEventListener('click', () => (isMenuOpen() ? closeMenu(false) : openMenu(0)));
    el.moreButton.addEventListener('keydown', onMoreKey);
    el.moreMenu.addEventListener('keydown', onMenuKey);
    el.moreMenu.addEventListener('click', onMenuClick);
    document.addEventListener('pointerdown', onPointerDown, true);
  }

  return { registerTopbarControls };
});
