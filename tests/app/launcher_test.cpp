// The launcher's rules that need no window: the clock check and the modal flag.
#include "printers.h"
#include "app/launcher.h"

#include <gtest/gtest.h>

using namespace voran::app;

TEST(ClockCheck, WholeMillisecondsWithAnInclusiveThreeHourTolerance)
{
    const QDateTime local(QDate(2024, 3, 5), QTime(22, 30, 0, 250));
    const qint64 h3 = 3LL * 3600 * 1000;
    const struct
    {
        qint64 serverAheadMs;
        bool agree;
    } cases[] = {
        {0, true},
        {h3, true}, // crosses midnight
        {-h3, true},
        {h3 + 1, false},
        {-h3 - 1, false},
        {h3 + 1000, false},
        {-h3 - 1000, false},
        {h3 - 1, true},
        {24LL * 3600 * 1000, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(clocksAgree(local.addMSecs(c.serverAheadMs), local), c.agree) << c.serverAheadMs;
}

TEST(ClockCheck, ComparesWallClockReadingsWhateverTheirTimeSpec)
{
    // A server reading delivered in UTC is compared as the reading it is, not converted.
    const QDateTime local(QDate(2024, 3, 5), QTime(10, 0), Qt::LocalTime);
    const QDateTime server(QDate(2024, 3, 5), QTime(13, 0), Qt::UTC);
    EXPECT_TRUE(clocksAgree(server, local));
    EXPECT_FALSE(clocksAgree(server.addSecs(1), local));
}

TEST(ModalFlag, OnlyTheLowByteCounts)
{
    EXPECT_FALSE(modalFromFlag(0));
    EXPECT_TRUE(modalFromFlag(1));
    EXPECT_TRUE(modalFromFlag(2));
    EXPECT_TRUE(modalFromFlag(0xFFFFFF01u));
    EXPECT_FALSE(modalFromFlag(0x100u));
    EXPECT_FALSE(modalFromFlag(0xFFFFFF00u));
}
