#pragma once

namespace voran::oradialect {
class FunctionCatalog;
}

namespace voran::suitedb {

class SessionState;

// Adds the suite's procedures and package functions, bound to one session's state.
void addPackageFunctions(oradialect::FunctionCatalog &catalog, SessionState *state);

} // namespace voran::suitedb
