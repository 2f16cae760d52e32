// R10's element-name header against its template: a typo'd or stale constant fails here,
// not as a blank cell on a printout.
#include "templatenames.h"

#include "platform/engine/report.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace voran;

namespace {

QStringList statements(const QString &dir)
{
    QStringList out;
    for (const QString &name : QDir(dir).entryList({QStringLiteral("*.sql")})) {
        QFile f(QDir(dir).filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out << QString::fromUtf8(f.readAll());
    }
    return out;
}

QString header()
{
    return QDir(qEnvironmentVariable("VORAN_SOURCE_DIR")).filePath(QStringLiteral("src/reports/r10/r10elements.h"));
}

} // namespace

TEST(R10Elements, EveryConstantNamesWhatItsSuffixSaysInTheTemplate)
{
    const std::vector<test::TemplateName> names = test::readTemplateNames(header());
    ASSERT_FALSE(names.empty());
    const QStringList sql = statements(QStringLiteral(":/r10/sql"));
    ASSERT_FALSE(sql.isEmpty());
    const auto report = engine::Report::load(QStringLiteral(":/r10/template/r10.json"));
    EXPECT_EQ(test::templateNameFaults(names, *report, sql), QStringList());
}
