// Nestwork planner.js
