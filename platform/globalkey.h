#pragma once

#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;
class QWidget;

namespace quillon {

// A key read from Qt's portable text ("Ctrl+Alt+Q"): one combination. A keypad key keeps
// Qt's keypad flag, written "Num+" ("Ctrl+Num+*" is the keypad's *, "Ctrl+*" the key
// that types * elsewhere). Empty, unreadable text, text of more than one combination,
// or a modifier alone is none.
std::optional<QKeyCombination> readKeyText(const QString& text);
// The portable text of a key, as options.txt stores it and the messages name it.
QString keyText(QKeyCombination key);

// The key a press gives, as the key field records and the stored text names it: none for
// a modifier pressed alone. The keypad flag stays; Shift goes where it only chose the
// character (Shift+= is "+") and on the keypad, whose Num Lock and Shift choose between
// a digit and a move.
std::optional<QKeyCombination> pressedKey(const QKeyEvent& event);

// Why a key cannot be taken from the whole desktop, or empty when it can: a key needs
// Ctrl, Alt or Meta (the logo key), or must be a function key, F1 to F24; Shift alone
// would still take a character from every program.
QString keyRefusal(QKeyCombination key);
// The message of a key another program holds.
QString keyHeldMessage(QKeyCombination key);

// A key pressed anywhere on the desktop, whichever program has the keyboard. One
// interface, one implementation per window system (globalkey_x11.cpp,
// globalkey_windows.cpp, globalkey_wayland.cpp), chosen for the platform Qt runs on.
class GlobalKey : public QObject {
    Q_OBJECT
public:
    // The one for the running application's platform.
    static std::unique_ptr<GlobalKey> create();
    // Tests replace what create() makes; an empty function restores the platform's own.
    static void replaceFactory(std::function<std::unique_ptr<GlobalKey>()> factory);

    // Where the desktop offers no global keys: the sentence saying so. Empty where keys
    // can be set.
    virtual QString unavailable() const { return {}; }
    // Takes the key from the desktop and gives back the one held before; none gives it
    // back only. A key that cannot be had throws quillon::Error with the message the user
    // reads (keyRefusal, keyHeldMessage), and the key held before stays held.
    virtual void hold(std::optional<QKeyCombination> key) = 0;
    std::optional<QKeyCombination> held() const { return held_; }

    // Puts the whole program away when one of its windows has the keyboard: the main
    // window, and the dialogs and boxes open over it. Otherwise shows the main window
    // raised and active, and those put away with it over it, the last of them active.
    void showOrPutAway(QWidget* main);

signals:
    // The held key was pressed.
    void pressed();

protected:
    // Takes the main window off the screen as a minimise does; where the window system
    // has nothing to minimise into, it hides the window.
    virtual void putAway(QWidget* window);
    // The same for a dialog or box open over it, which stays open meanwhile.
    virtual void putAwayOver(QWidget* window);
    // Brings such a dialog or box back.
    virtual void bringBackOver(QWidget* window);
    // Whether the window has the keyboard now, as the window system tells; the toolkit
    // learns of a change only a while later.
    virtual bool hasKeyboard(const QWidget* window) const;

    std::optional<QKeyCombination> held_;

private:
    // The dialogs and boxes put away with the main window, the uppermost last.
    QList<QPointer<QWidget>> awayOver_;
};

} // namespace quillon
