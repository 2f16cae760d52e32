// R10 on the sample plant's wide values: pH values, lots and sequences wider than their
// cells print whole, and the fit audit finds no fault in any element.
#include "r10fixture.h"
#include "reports/r10/r10elements.h"

#include "platform/engine/document.h"
#include "platform/engine/fitaudit.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace voran;
using namespace voran::reports::r10;

TEST(R10Fit, AuditFindsNoNumberCutNoUnmarkedCutNoSplitCode)
{
    R10Session session;
    for (const int line : {1, 2, 5, 6}) {
        SCOPED_TRACE(line);
        R10Window w(session);
        w.choose(line, R10Sample::kDay);
        // Kept in a named variable because the audit and the text checks below both read the
        // document it holds.
        const PrintedReport report = w.print();
        for (const engine::FitFinding &f : engine::auditFit(report.document()))
            EXPECT_FALSE(f.fault) << engine::describe(f).toStdString();
        // Read from the page, apart from the audit: no number shows "…" or "#".
        for (QLatin1StringView element : {kHalfLotText, kHalfSequenceText, kPhText, kLotText, kTotalQuantityText,
                                          kTotalsSumCalc, kChamberHeadsText, kReasonQuantityText, kReasonsSumCalc})
            for (const PrintedText &t : report.texts(QLatin1String(element)))
                EXPECT_FALSE(t.text.contains(QChar(0x2026)) || t.text.contains(QLatin1Char('#')))
                    << element << " '" << t.text.toStdString() << "' page " << t.page + 1;
    }
}

// Compares page and records through a text key of lot, sequence and pH. The check runs from each
// printed half to the records, and the flags on both sides prove that wide values exist and were
// printed.
TEST(R10Fit, WidePhLotsAndSequencesPrintDigitForDigit)
{
    R10Session session;
    const std::vector<std::pair<QString, db::Value>> params = {
        {QStringLiteral("D"), db::Value::fromDate(R10Sample::kDay)}};
    // The records, by separate SQL: every measured half of line 1 as lot/sequence/pH.
    const QStringList measured = session.column(QStringLiteral(R"SQL(
SELECT L.SEQUENCIA || '/' || R.SEQUENCIA_ABATE || '/' || ROUND(I.VALOR_PH * 100)
  FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I
  JOIN VORAN_PEC.HISTORICO_ABERTURA_CAMARA H ON H.ID_HISTORICO_ABERTURA_CAMARA = I.ID_HISTORICO_ABERTURA_CAMARA
  JOIN VORAN_PEC.REGISTRO_ABATE R ON R.ID_REGISTRO_ABATE = I.ID_REGISTRO_ABATE
  JOIN VORAN_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE
 WHERE H.ID_LINHA_PRODUCAO = 1 AND H.DATA_ABATE = :D AND I.VALOR_PH IS NOT NULL)SQL"),
                                                params);
    // The side is not part of the key, so two halves of one animal with equal pH share one entry;
    // membership is tested, not the count.
    QSet<QString> known;
    bool widePh = false, wideLot = false, wideSequence = false;
    for (const QString &m : measured) {
        // The pH arrives as whole hundredths, free of any decimal separator: 5.55 is read as 555
        // and becomes "5,55".
        const QStringList f = m.split(QLatin1Char('/'));
        // pH as the report formats it: two decimals, decimal comma.
        const QString ph = QString::number(f[2].toInt() / 100.0, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
        known.insert(f[0] + QLatin1Char('/') + f[1] + QLatin1Char('/') + ph);
        // 1000 hundredths is pH 10,00, the first value with two digits before the comma.
        widePh = widePh || f[2].toInt() >= 1000;
        wideLot = wideLot || f[0].toInt() >= 100;
        wideSequence = wideSequence || f[1].toInt() >= 10000;
    }
    // Without this guard a sample holding only narrow values would pass the key comparison and
    // prove nothing about width.
    ASSERT_TRUE(widePh && wideLot && wideSequence) << "the sample lost its wide values";

    R10Window w(session);
    w.choose(1, R10Sample::kDay);
    const PrintedReport report = w.print();
    bool sawWidePh = false, sawWideLot = false;
    for (const PrintedHalf &h : halvesOf(report)) {
        // The query leaves out halves without a measured pH, so a blank cell has no key to look
        // up.
        if (h.ph.isEmpty())
            continue;
        const QString key = h.lote + QLatin1Char('/') + h.seq + QLatin1Char('/') + h.ph;
        EXPECT_TRUE(known.contains(key)) << key.toStdString() << " page " << h.page + 1;
        sawWidePh = sawWidePh || h.ph.startsWith(QLatin1String("14,"));
        sawWideLot = sawWideLot || h.lote.toInt() >= 100;
    }
    EXPECT_TRUE(sawWidePh);
    EXPECT_TRUE(sawWideLot);
    bool headerLot = false;
    // toInt() gives 0 for text that is not a plain number, so a lot cut with a mark cannot satisfy
    // this.
    for (const PrintedText &t : report.texts(kLotText))
        headerLot = headerLot || t.text.toInt() >= 100;
    EXPECT_TRUE(headerLot) << "\"Identificação dos Lotes\" shows no lot of three digits";
}
