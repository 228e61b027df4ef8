/*
 * Sends key presses to a window, not to a chosen control, so that Qt's own focus handling decides
 * who receives them. Each sender returns false without sending when it has no window, and
 * focusedControl tells where the next key would land.
 */
#include "tests/support/keys.h"

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace quillon::test {

bool pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWindow* window = QGuiApplication::focusWindow();
    if (!window)
        return false;
    QTest::keyClick(window, key, modifiers);
    return true;
}

bool typeKeys(const char* chars, QWindow* window) {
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

bool pressMenuKey() {
    QWindow* window = QGuiApplication::focusWindow();
    if (!window)
        return false;
    QTest::keyClick(window, Qt::Key_Menu);
    // The X platform adds the request after the key; it goes to the focused control.
    const QPoint at = window->mapFromGlobal(QCursor::pos());
    QWindowSystemInterface::handleContextMenuEvent(window, false, at, window->mapToGlobal(at),
                                                   Qt::NoModifier);
    // The request may still be queued; flushing delivers it before the return, so the caller can
    // look for the menu at once.
    QWindowSystemInterface::flushWindowSystemEvents();
    return true;
}

QWidget* focusedControl() {
    QWidget* focus = QApplication::focusWidget();
    // Only the direct parent is asked whether this widget is its focus proxy. The result is null
    // when nothing has the focus.
    if (focus && focus->parentWidget() && focus->parentWidget()->focusProxy() == focus)
        return focus->parentWidget();
    return focus;
}

} // namespace quillon::test
