#pragma once

#include <QString>

#include <optional>

// The database password of a tool, taken so that other users of the machine cannot
// read it (a command line shows in ps): from a file, or asked on the terminal.
namespace voran::tooling {

// The first line of `path` without its line end. Sets `error`
// (naming the file) and returns "" when it cannot be read or holds nothing.
QString readPasswordFile(const QString &path, QString *error);

// Asks for the password on standard input with echo off, when standard input is a
// terminal; nothing otherwise (or when the input ends first).
std::optional<QString> askPasswordOnTerminal(const QString &prompt);

} // namespace voran::tooling
