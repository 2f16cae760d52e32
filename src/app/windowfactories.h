#pragma once

// The windows the library creates at start-up and on the report exports come from the
// layers that build them (search, reports/r08, reports/r10); the library meets them here.
namespace voran::app {

// Hands the search dialogs' and the report windows' factories to the start-up and the
// report exports, and tells the search layer where the shared report dialog lives.
void installWindowFactories();

} // namespace voran::app
