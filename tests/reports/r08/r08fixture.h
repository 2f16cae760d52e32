#pragma once

#include "librarysampleplant.h"
#include "printedreport.h"

#include "platform/db/value.h"
#include "platform/engine/document.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace voran::db {
class Connection;
class DataSet;
} // namespace voran::db
namespace voran::reports::r08 {
class TF_RMapeamentoCamaraResfriamentoV6;
}

using voran::test::allTexts;
using voran::test::firstPageWith;
using voran::test::items;
using voran::test::texts;

// The library on the sample plant (its first slaughter day, opened the library's way: DBSyncXE
// with company 1), and the R08 window run as a user runs it.
class R08Sample : public LibraryOnSamplePlant
{
public: // the tests' free helpers read the display list and the session too
    using Window = voran::reports::r08::TF_RMapeamentoCamaraResfriamentoV6;
    using Document = voran::engine::Document;

    static const QDate kDay;            // the sample's first day: every situation is on it
    static constexpr double kLine1 = 1; // company 1: sides apart, issue date printed
    static constexpr double kLine5 = 5; // company 2: sides together, no issue date
    static constexpr double kLine6 = 6; // company 3: no parameters row

    static voran::db::Connection &connection();
    // Rows of a statement on the session's connection (binds by name).
    static voran::db::DataSet rows(const QString &sql,
                                   const std::vector<std::pair<QString, voran::db::Value>> &binds = {});
    static QStringList column(const QString &sql, const std::vector<std::pair<QString, voran::db::Value>> &binds = {});

    // A new R08 window from the library's factory, shown (its show-time defaults ran).
    std::unique_ptr<Window> openWindow();
    // Sets line and date as a user does (the line chosen in the drop-down list).
    static void choose(Window &window, double line, const QDate &date);

    struct Run
    {
        std::shared_ptr<const Document> document;
        QStringList information;
        QStringList errors;
        int printDialogs = 0;
    };
    // Presses Imprime with the print dialog answered by a PDF in the test's folder.
    Run imprime(Window &window);
    // Line and date, optional set-up of the window, Imprime; the run must print.
    std::shared_ptr<const Document> print(double line, const QDate &date = kDay,
                                          const std::function<void(Window &)> &setUp = {});

    using LibraryOnSamplePlant::dir; // the plant's folder; the prints go there too
};

// The sample fixture with the whole report of line 1 (the window's defaults), printed
// once for the suite.
class R08Line1 : public R08Sample
{
public:
    static std::shared_ptr<const Document> line1;
    void SetUp() override;
    static void TearDownTestSuite();
};
