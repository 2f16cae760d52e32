#pragma once

#include <QString>

// DBSyncXE and SetEmpresa as the exports run them; failures are thrown.
namespace voran::app {

// Starts the library when needed, then opens the session from the connection text.
void DBSyncXE(const char *connectionText); // 8-bit text in the system's encoding
void DBSyncXE(const QString &connectionText);
void SetEmpresa(double codigoEmpresa);

} // namespace voran::app
