#pragma once

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

// Runs the event loop until everything already queued has been handled, and what that
// queued in turn, for `rounds` rounds: each round posts a zero-timer behind the queue and
// processes events until it fires. Before asserting that something did NOT happen,
// instead of sleeping a guessed while. False if the loop never got there (5 s).
[[nodiscard]] inline bool processEventsUntilIdle(int rounds = 3)
{
    for (int i = 0; i < rounds; ++i) {
        bool reached = false;
        QTimer marker;
        marker.setSingleShot(true);
        QObject::connect(&marker, &QTimer::timeout, [&reached] { reached = true; });
        marker.start(0);
        if (!QTest::qWaitFor([&reached] { return reached; }, 5000))
            return false;
    }
    return true;
}
