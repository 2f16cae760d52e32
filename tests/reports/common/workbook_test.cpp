// The workbook file is the same whatever the machine's locale: numbers in the format's
// own notation (a point), read back by a parser of the format.
#include "printers.h"
#include "xlsxreader.h"

#include "reports/common/workbook.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using namespace voran::reports;

namespace {

// The process-wide C locale a host under `name` has once QApplication set it.
class ProcessLocale
{
public:
    explicit ProcessLocale(const char *name)
        : m_saved(std::setlocale(LC_ALL, nullptr))
    {
        m_ok = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ProcessLocale() { std::setlocale(LC_ALL, m_saved.c_str()); }
    bool ok() const { return m_ok; }

private:
    std::string m_saved;
    bool m_ok = false;
};

} // namespace

TEST(Workbook, NumbersAndDateTimesKeepTheFormatsNotationUnderADecimalCommaLocale)
{
    const QDateTime abate(QDate(2024, 3, 5), QTime(14, 30));
    // Days since the format's epoch, counted apart from the writer.
    const double abateSerial = QDate(1899, 12, 30).daysTo(abate.date()) + (14 * 60 + 30) / 1440.0;
    for (const char *locale : {"pt_BR.UTF-8", "de_DE.UTF-8", "tr_TR.UTF-8"}) {
        SCOPED_TRACE(locale);
        ProcessLocale process(locale);
        if (!process.ok()) {
            ADD_FAILURE() << locale << " is not generated on this machine";
            continue;
        }
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 5.6);
        ASSERT_STREQ(probe, "5,6") << "the C library writes a decimal comma here";

        xlsx::Sheet sheet;
        sheet.name = QStringLiteral("pH");
        sheet.columns = {{QStringLiteral("pH"), xlsx::CellKind::Decimal2},
                         {QStringLiteral("Abate"), xlsx::CellKind::DateTime},
                         {QStringLiteral("Sequencial"), xlsx::CellKind::Integer}};
        sheet.rows = {{5.6, abate, 1234567}, {6.25, abate.addSecs(90), 7}};
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r10.xlsx"));
        xlsx::writeWorkbook({sheet}, path);

        std::snprintf(probe, sizeof probe, "%.1f", 5.6);
        EXPECT_STREQ(probe, "5,6") << "the process's own locale is left as it was";

        const xlsxtest::Workbook book = xlsxtest::readWorkbook(path);
        ASSERT_EQ(book.error, QString());
        const xlsxtest::Sheet *read = book.sheet(QStringLiteral("pH"));
        ASSERT_NE(read, nullptr);
        ASSERT_GE(read->rows.size(), 3);
        EXPECT_EQ(read->rows[1][0].value, QStringLiteral("5.6"));
        EXPECT_DOUBLE_EQ(read->rows[2][0].number(), 6.25);
        EXPECT_NEAR(read->rows[1][1].number(), abateSerial, 1e-9);
        EXPECT_NEAR(read->rows[2][1].number(), abateSerial + 90 / 86400.0, 1e-9);
        EXPECT_EQ(read->rows[1][2].value, QStringLiteral("1234567"));
        EXPECT_FALSE(read->xml.contains(QRegularExpression(QStringLiteral("<v>[^<]*,[^<]*</v>"))));
        EXPECT_FALSE(read->xml.contains(QRegularExpression(QStringLiteral("width=\"[0-9]+,"))));
        for (double width : read->widths)
            EXPECT_GT(width, 0);
    }
}
