// R08's element-name header against its template: a typo'd or stale constant fails here,
// not as a blank cell on a printout.
#include "templatenames.h"

#include "platform/engine/report.h"

#include <gtest/gtest.h>

using namespace voran;

TEST(R08Elements, EveryConstantNamesWhatItsSuffixSaysInTheTemplate)
{
    EXPECT_EQ(test::reportNameFaults(QStringLiteral("r08")), QStringList());
}

// The check itself: each kind of drift is named (names of the real template).
TEST(R08Elements, DriftIsNamed)
{
    const auto report = engine::Report::load(QStringLiteral(":/r08/template/r08.json"));
    const QStringList sql = test::statementTexts(QStringLiteral(":/r08/sql"));
    struct Case
    {
        test::TemplateName name;
        QString fault; // empty: none
    };
    const Case cases[] = {
        {{"kDateText", "ppDBText8", "Text"}, {}},
        {{"kDateText", "ppDBText80", "Text"}, "kDateText = ppDBText80: no such element"},
        {{"kDateLabel", "ppDBText8", "Label"}, "kDateLabel = ppDBText8: a dbText, not a label"},
        {{"kChamberText", "pplblCamara", "Text"}, {}}, // the suite's "lbl" is a data text
        {{"kRowsBand", "ppDetailBand6", "Band"}, {}},
        {{"kRowsBand", "ppDetailBand60", "Band"}, "kRowsBand = ppDetailBand60: no such band"},
        {{"kChamberGroup", "ppGroup2", "Group"}, {}},
        {{"kChamberGroup", "ppGroup9", "Group"}, "kChamberGroup = ppGroup9: no such group"},
        {{"kLegendPipeline", "ppResumoConformePara", "Pipeline"}, {}},
        {{"kLegendPipeline", "ppBDEPipeline9", "Pipeline"}, "kLegendPipeline = ppBDEPipeline9: no such pipeline"},
        {{"kLotsBind", "filtrarLote", "Bind"}, {}},
        {{"kLotsBind", "filtrarLotes", "Bind"}, "kLotsBind = filtrarLotes: no statement takes it"},
        {{"kOddThing", "ppDBText8", "Thing"}, "kOddThing = ppDBText8: unknown kind Thing"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.constant.toStdString() + " " + c.name.value.toStdString());
        EXPECT_EQ(test::templateNameFaults({c.name}, *report, sql),
                  c.fault.isEmpty() ? QStringList() : QStringList{c.fault});
    }
}
