// Nestwork page/dialogs/details.js: the details dialog: what the page is, its version and its keys.
Planner.part('details-dialog', ['elements', 'services'], function (el, services) {
  'use strict';

  // CMakeLists.txt's project() version, as a test checks.
  const VERSION = '0.1.7';

  function openDetails() {
    services.setText(el.appVersion, VERSION);
    services.openDialog(el.detailsDialog);
  }

  function registerDetailsControls() {
    el.detailsButton.addEventListener('click', openDetails);
  }

  return { openDetails, registerDetailsControls };
});
