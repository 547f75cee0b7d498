#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

// What a keyboard-only operator does: Tab moves the focus, and a key goes to the control that has
// it (to the active window when none has).

inline QWidget *focusedControl()
{
    return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
}

inline void pressKey(Qt::Key key)
{
    QTest::keyClick(focusedControl(), key);
}

// Makes `window` the active window, as the window system does when a window opens or comes back
// from under a closed one, and waits until the widgets know it.
inline bool activate(QWidget *window)
{
    window->activateWindow();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 5000);
}

// Presses Tab until `target` has the focus: false when it never came there.
inline bool tabTo(const QWidget *target, int mostPresses = 40)
{
    for (int i = 0; i < mostPresses && QApplication::focusWidget() != target; ++i)
        pressKey(Qt::Key_Tab);
    return QApplication::focusWidget() == target;
}
