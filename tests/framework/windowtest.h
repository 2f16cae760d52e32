#pragma once

#include "eventloop.h"
#include "printers.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

// Shows a window and waits until it is the active one, so focus and shortcuts behave as
// they do for a user.
inline ::testing::AssertionResult showActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return ::testing::AssertionFailure() << "window never became active";
    return ::testing::AssertionSuccess();
}

// Typing a key the way a user does: to the widget that has the focus.
inline void typeKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// "\b" types Backspace and "\r" Enter.
inline void typeText(const QString &text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('\b'))
            typeKey(Qt::Key_Backspace);
        else if (c == QLatin1Char('\r'))
            typeKey(Qt::Key_Return);
        else
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
}
