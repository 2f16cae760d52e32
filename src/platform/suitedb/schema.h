#pragma once

struct sqlite3;

namespace voran::suitedb::schema {

// Version written to SUITEDB.CONFIGURACAO; bump when a table changes.
inline constexpr int kVersion = 1;

// Creates every table and view of the suite database (no rows, no indexes).
void createTables(sqlite3 *db);
// Creates the indexes behind the joins of the report statements and package
// functions. Separate so that the generator can load rows first (much faster).
void createIndexes(sqlite3 *db);
// True when the handle's main database holds the suite schema.
bool isPresent(sqlite3 *db);

// The filter-list table: a TEMP table, so its rows belong to one connection.
void createSessionTables(sqlite3 *db);

} // namespace voran::suitedb::schema
