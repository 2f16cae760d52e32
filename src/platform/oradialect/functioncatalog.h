#pragma once

#include <QString>

#include <functional>
#include <map>
#include <memory>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace voran::oradialect {

class Session;
class Emitter;
struct Emitted;
namespace ast {
struct Expr;
}

// A function that Oracle SQL may call: a built-in the dialect provides, or a
// schema/package function (VORAN.PKG_VORAN.GET_EMPRESA) a higher layer registers.
struct FunctionDef
{
    using Impl = void (*)(sqlite3_context *, int, sqlite3_value **);
    using Final = void (*)(sqlite3_context *);

    // What a function is known to return; lets the translator use SQLite's own string
    // functions on the result. Unknown is always safe. Integer is a NUMBER that is always
    // whole and stored as a SQLite integer (INSTR, LENGTH, COUNT), so SQLite's text of it
    // is Oracle's.
    enum class Result { Unknown, Text, Number, Integer, Date };
    // How the translator writes a call of a built-in whose SQL is its own (SQLite's native
    // function, a rewrite, a result typed by its arguments). Null: the plain call of impl.
    using Write = Emitted (Emitter::*)(const ast::Expr &call, const FunctionDef &def);

    QString oracleName; // upper case, dotted: "VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO"
    int minArgs = 0;
    int maxArgs = 0;                    // -1: any number
    bool callableWithoutParens = false; // Oracle allows "VORAN.PKG_VORAN.GET_EMPRESA" with no "()"
    bool deterministic = false;
    bool procedure = false; // callable only in BEGIN ... END; blocks
    Impl impl = nullptr;    // null for a built-in the translator writes inline (write)
    Write write = nullptr;
    void *userData = nullptr; // passed through sqlite3_user_data

    // Aggregates: impl is the step function, final the finaliser. Window functions of our
    // own add value (the current row's result) and inverse (a row leaves the frame).
    Final final = nullptr;
    Final value = nullptr;
    Impl inverse = nullptr;
    // A helper the translator emits itself; Oracle SQL cannot name it.
    bool internal = false;
    Result result = Result::Unknown;
};

// The set of functions a connection knows. The translator consults it to tell a
// dotted name that is a function from alias.column, and to reject unknown ones.
class FunctionCatalog
{
public:
    void add(FunctionDef def);
    const FunctionDef *find(const QString &upperDottedName) const;
    // SQLite-side name the translator emits for an Oracle name: "A.B.C" -> "A__B__C",
    // a one-part name "F" -> "ORA_F", an internal helper "$F" -> "ORA$F".
    static QString sqliteName(const QString &upperDottedName);
    // Registers every function with an impl on the handle (sqlite3_create_function_v2) and sets the
    // handle up for Oracle's meaning: case-sensitive LIKE, double quotes only for names.
    // Throws std::runtime_error when SQLite refuses.
    void install(sqlite3 *db) const;
    const std::map<QString, FunctionDef> &all() const { return m_defs; }

private:
    std::map<QString, FunctionDef> m_defs;
};

} // namespace voran::oradialect
