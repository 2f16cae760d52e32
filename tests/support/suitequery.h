#pragma once

#include "platform/db/value.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace voran::db {
class Connection;
}

// Reading a suite database back in the tests, as the library's own user.
namespace voran::test {

using Binds = std::vector<std::pair<QString, db::Value>>;

// Opens `connection` on the embedded suite file `path` as user VORAN/voran; with a
// company >= 0, that is its default company.
void openAsVoran(db::Connection &connection, const QString &path, int company = -1);

// The first column of an Oracle query's rows, in their order, as text.
QStringList columnTexts(db::Connection &connection, const QString &oracleSql, const Binds &binds = {});

} // namespace voran::test
