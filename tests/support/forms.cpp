/*
 * Drives the program's real windows for the tests, finding them and their controls by object name.
 * start() destroys what is left, writes the options and builds the windows; the helpers then click
 * and read them, and TearDown destroys them. Window::get searches the top-level widgets afresh at
 * each use, so no stale pointer is kept when the windows are rebuilt.
 */
#include "tests/support/forms.h"

#include "ui/main.h"
#include "ui/setup.h"
#include "ui/startup.h"
#include "ui/tapewindow.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <initializer_list>

namespace quillon::test {

template <class W> W* Window<W>::get() const {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<W*>(window); found && found->objectName() == name_)
            return found;
    return nullptr;
}

// The cast in get() needs the complete window classes, which are included here but only declared
// in the header, so the header leaves these instances to this place.
template class Window<TfrmMain>;
template class Window<TfrmSetup>;
template class Window<TfrmTape>;

namespace {
// Keeps the order of the names given and passes over a button that is missing: with btnArmour and
// btnWeapon down, kindDown() gives "btnArmour btnWeapon". The main window must exist.
QString downOf(std::initializer_list<const char*> names) {
    QStringList down;
    for (const char* name : names) {
        const auto* button = frmMain->findChild<QAbstractButton*>(QString::fromLatin1(name));
        if (button && button->isChecked())
            down << button->objectName();
    }
    return down.join(QLatin1Char(' '));
}
} // namespace

QString kindDown() {
    return downOf({"btnArmour", "btnShield", "btnWeapon"});
}

QString qualityDown() {
    return downOf({"btnHQ", "btnMQ", "btnLQ"});
}

void Forms::TearDown() {
    destroyForms();
}

void Forms::start(const char* options, Show show) {
    // The old windows go first and the file is written next, so the new ones are built with these
    // options already in the folder.
    destroyForms();
    if (options)
        dir.write("options.txt", options);
    createForms();
    if (show == Show::No)
        return;
    frmMain->show();
    if (show == Show::Active) {
        // A failed assertion returns from start() only; the calling test goes on unless it checks
        // for the failure.
        ASSERT_TRUE(QTest::qWaitForWindowActive(frmMain));
    }
}

bool Forms::whileOptionsOpen(const std::function<void()>& body) {
    bool open = false;
    // The click below does not return while the dialog's modal loop runs, so body is called from a
    // timer which that loop serves.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!frmSetup || QApplication::activeModalWidget() != frmSetup ||
            QGuiApplication::focusWindow() != frmSetup->windowHandle())
            return;
        // Stopped before body, which may run events itself and would otherwise be entered again by
        // the next tick.
        poll.stop();
        body();
        // body may have closed the dialog already; then there is nothing to reject and the result
        // stays false, as it does when body never ran.
        open = frmSetup->isVisible();
        if (open)
            frmSetup->reject();
    });
    poll.start();
    QTest::mouseClick(frmMain->findChild<QWidget*>(QStringLiteral("Image1")), Qt::LeftButton);
    return open;
}

QAction* Forms::action(const char* name) const {
    return frmMain ? frmMain->findChild<QAction*>(QString::fromLatin1(name)) : nullptr;
}

QMenu* Forms::menu() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "mnuDisplay")
            return qobject_cast<QMenu*>(w);
    return nullptr;
}

QStringList Forms::captions(const QMenu* menu) {
    QStringList read;
    for (QAction* item : menu->actions())
        read << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return read;
}

QMenu* Forms::openDisplayMenu() const {
    QWidget* box = mainControl("lblBox");
    // The click goes to the window and not to the label, so the label's centre is mapped into the
    // window's coordinates.
    QTest::mouseClick(frmMain->windowHandle(), Qt::RightButton, {},
                      box->mapTo(frmMain, box->rect().center()));
    QMenu* shown = menu();
    // menu() finds the menu by name even while it is hidden, so being found does not prove that it
    // opened.
    return shown && shown->isVisible() ? shown : nullptr;
}

void Forms::expectSwitchAfter(QMenu* open, const char* name, const char* after,
                              const char* text) const {
    ASSERT_NE(open, nullptr);
    const QList<QAction*> entries = open->actions();
    const qsizetype at = entries.indexOf(action(name));
    // indexOf gives -1 for an absent entry, and an entry at 0 has none before it; both must stop
    // here, before entries[at - 1] is read.
    ASSERT_GE(at, 1) << name;
    EXPECT_EQ(entries[at - 1], action(after)) << name << " after " << after;
    EXPECT_EQ(action(name)->text(), text);
    EXPECT_TRUE(action(name)->isCheckable());
    EXPECT_FALSE(action(name)->isChecked());
    QAccessibleInterface* items = QAccessible::queryAccessibleInterface(open);
    ASSERT_NE(items, nullptr);
    // Relies on the accessible children being numbered like the menu's actions, separators
    // included.
    QAccessibleInterface* item = items->child(int(at));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(QAccessible::Name), text);
}

QWidget* Forms::mainWindow() {
    return frmMain;
}

QWidget* Forms::setupWindow() {
    return frmSetup;
}

} // namespace quillon::test
