#pragma once

namespace voran::oradialect {

class FunctionCatalog;
class Session;

// Adds Oracle's built-ins (NVL, DECODE helpers, SUBSTR, TO_CHAR, ||, /, UPPER, LOWER,
// TRIM, LENGTH, REPLACE, SYSDATE, USER, LISTAGG...) bound to the session.
void addCoreFunctions(FunctionCatalog &catalog, Session *session);

} // namespace voran::oradialect
