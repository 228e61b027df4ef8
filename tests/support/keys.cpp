/*
 * Sends key clicks to a window rather than a chosen widget, so that Qt's own focus handling
 * decides which control receives them.
 */
#include "tests/support/keys.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace quillon::test {

bool pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWindow* window = QGuiApplication::focusWindow();
    if (!window)
        return false;
    QTest::keyClick(window, key, modifiers);
    return true;
}

bool typeKeys(const char* chars, QWindow* window) {
    // The window is settled once, so every character goes to it even if an earlier one moves the
    // focus to another window.
    if (!window)
        window = QGuiApplication::focusWindow();
    if (!window)
        return false;
    for (const char* c = chars; *c; ++c) {
        if (*c == '\r')
            QTest::keyClick(window, Qt::Key_Return);
        else if (*c == '\t')
            QTest::keyClick(window, Qt::Key_Tab);
        else
            QTest::keyClick(window, *c);
    }
    return true;
}

QWidget* focusedControl() {
    QWidget* focus = QApplication::focusWidget();
    // Without a focused widget this is skipped and null is returned.
    if (focus && focus->parentWidget() && focus->parentWidget()->focusProxy() == focus)
        return focus->parentWidget();
    return focus;
}

} // namespace quillon::test
