#pragma once

namespace voran::suitedb {

// The application role that the session set-up enables with SET ROLE.
inline constexpr const char *kRoleName = "VORAN_USER";
// Setting (in SUITEDB.CONFIGURACAO) holding the schema version of the file.
inline constexpr const char *kSchemaVersionKey = "VERSAO_ESQUEMA";

// Hooks the suite database into every embedded connection ("sqlite:<path>"): on a
// file that holds the suite schema it authenticates "User_Name"/"Password"
// (ORA-01017 otherwise), sets USER and the server clock offset, creates the
// session's private VORAN.CLAUSULA_IN and adds the suite's procedures and package
// functions. Plain embedded files are left alone. Safe to call more than once.
void registerEmbeddedExtension();

} // namespace voran::suitedb
