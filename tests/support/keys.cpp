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

QWidget* focusedControl() {
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->parentWidget() && focus->parentWidget()->focusProxy() == focus)
        return focus->parentWidget();
    return focus;
}

} // namespace quillon::test
