#pragma once

#include "printedreport.h"
#include "printers.h"

#include "platform/db/connection.h"
#include "platform/db/value.h"

#include <QDate>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <ostream>
#include <vector>

namespace voran::engine {
class Document;
}
namespace voran::reports::r10 {
class TF_RMapaRegistroPHV6;
}

using voran::test::PrintedRect;
using voran::test::PrintedReport;
using voran::test::PrintedText;

// The sample plant of voran-sampledb (300 head a day from 05/03/2024), written once per
// test program; a test that changes rows asks for a copy of its own.
class R10Sample
{
public:
    static constexpr int kLine = 1; // company 1: halves classified apart, issue date printed
    static const QDate kDay;        // 05/03/2024

    static QString sharedPath();
    // A fresh copy, deleted with the returned directory.
    static QString copy(QTemporaryDir &dir);
    // Runs SQLite statements on a file outside any session (fixture changes).
    static void change(const QString &path, const QString &sqliteSql);
};

// A connection opened as the library opens DBXConnection (role, NLS procedure,
// working company), user VORAN.
class R10Session
{
public:
    explicit R10Session(const QString &path = R10Sample::sharedPath(), int company = 1);
    voran::db::Connection connection;

    QStringList column(const QString &oracleSql, const std::vector<std::pair<QString, voran::db::Value>> &params = {});
    // Rows of a filter list, "CARACTER|NUMERO" each, sorted.
    QStringList clausulaIn(int key);
};

// One half carcass as the two-column list printed it.
struct PrintedHalf
{
    int page = 0;
    int column = 0; // 0 left, 1 right
    double y = 0;
    QString lote, seq, banda, habilitacao, sisbov, ph, conformePara, anomalias;
    QRgb conformeFill = 0;
    QRgb conformeColor = 0;
};

// In printing order: page by page, the left column down, then the right.
std::vector<PrintedHalf> halvesOf(const PrintedReport &report);

// A shown R10 window on a session, driven as a user drives it.
class R10Window
{
public:
    explicit R10Window(R10Session &session);
    ~R10Window();

    voran::reports::r10::TF_RMapaRegistroPHV6 &window() const { return *m_window; }
    void choose(int line, const QDate &day, int situacao = 2);
    void setFilters(const QString &destinos, const QString &lotes, const QString &camaras);

    // Imprime with the print dialog answered by a PDF file; the laid-out report, and the
    // messages the window showed (none expected).
    PrintedReport print(QStringList *messages = nullptr);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<voran::reports::r10::TF_RMapaRegistroPHV6> m_window;
};
