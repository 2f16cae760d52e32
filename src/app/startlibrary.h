#pragma once

namespace voran::app {

// The one start-up call of whoever runs the library (the exports at load, the tools, the
// benches, the tests): the search dialogs' and report windows' factories with the shared
// report dialog, the library-wide formats and the embedded database's suite extension.
// No window and no database; idempotent. The
// windows themselves come later, with startUp() on the first export that needs them.
void startLibrary();

} // namespace voran::app
