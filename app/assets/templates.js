// Nestwork templates.js
