// R10's element-name header against its template: a typo'd or stale constant fails here,
// not as a blank cell on a printout.
#include "templatenames.h"

#include <gtest/gtest.h>

TEST(R10Elements, EveryConstantNamesWhatItsSuffixSaysInTheTemplate)
{
    EXPECT_EQ(voran::test::reportNameFaults(QStringLiteral("r10")), QStringList());
}
