#pragma once

#include "tests/support/workdir.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

class QAction;
class QMenu;

namespace quillon {

class TfrmMain;
class TfrmSetup;
class TfrmTape;

namespace test {

// One of the program's windows, found among the application's windows by its name at
// every use: null before start-up made it and after it was destroyed.
template <class W> class Window {
public:
    explicit constexpr Window(const char* name) : name_(name) {}
    W* get() const;
    operator W*() const { return get(); }
    W* operator->() const { return get(); }

private:
    const char* name_;
};

extern template class Window<TfrmMain>;
extern template class Window<TfrmSetup>;
extern template class Window<TfrmTape>;

} // namespace test

// The windows start-up makes, by their names.
inline constexpr test::Window<TfrmMain> frmMain{"frmMain"};
inline constexpr test::Window<TfrmSetup> frmSetup{"frmSetup"};
inline constexpr test::Window<TfrmTape> frmTape{"frmTape"};

namespace test {

// The main window's kind or quality button that is down, by name; the names of all that
// are down when more than one is, none when none is.
QString kindDown();
QString qualityDown();

// The program's two windows, built the way start-up builds them, in a fresh working
// folder seeded with the supplied item lists and help text. The windows are destroyed
// when the test ends.
class Forms : public ::testing::Test {
protected:
    enum class Show {
        No,     // built only, as before the event loop starts
        Yes,    // the main window shown as the event loop's start shows it
        Active, // and then the active window, as a desktop makes it
    };

    void TearDown() override;

    // Builds both windows anew with options.txt holding `options`; null leaves the
    // folder's options.txt as it is, or absent.
    void start(const char* options, Show show = Show::Active);

    // Opens the options from the main window's icon, as the user does, and runs body
    // inside the dialog's modal loop once it is the active modal window (an error box of
    // its showing comes first). Returns whether the dialog was still open when body
    // ended; closes it if so. The dialog is made at its first opening.
    static bool whileOptionsOpen(const std::function<void()>& body);

    // Controls found by their names, as a user finds them by what they show.
    template <class T = QWidget> T* mainControl(const char* name) const {
        return findIn<T>(mainWindow(), name);
    }
    template <class T = QWidget> T* setupControl(const char* name) const {
        return findIn<T>(setupWindow(), name);
    }
    // An entry of the display's menu, and the menu while it is open.
    QAction* action(const char* name) const;
    static QMenu* menu();
    // The entries of a menu as a user reads them, a separator as "-".
    static QStringList captions(const QMenu* menu);
    // A right click on the display, through the window as the window system gives it;
    // the menu, or null when none opened.
    QMenu* openDisplayMenu() const;
    // The open menu's entry `name` is a switch, unticked, right after `after`, and a
    // screen reader reads it as `text`.
    void expectSwitchAfter(QMenu* open, const char* name, const char* after,
                           const char* text) const;
    WorkDir dir{"armour.txt", "shields.txt", "weapons.txt", "readme.txt"};

private:
    static QWidget* mainWindow();
    static QWidget* setupWindow();
    template <class T> static T* findIn(QWidget* window, const char* name) {
        return window ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
};

} // namespace test
} // namespace quillon
