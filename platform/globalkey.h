#pragma once

#include <QKeyCombination>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace quillon {

// A key read from Qt's portable text ("Ctrl+Alt+Q"): one combination, without the keypad
// flag. Empty, unreadable text, or text of more than one combination is none.
std::optional<QKeyCombination> readKeyText(const QString& text);
// The portable text of a key, as options.txt stores it and the messages name it.
QString keyText(QKeyCombination key);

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

    // Shows the window raised above the others and active when it is minimised, hidden
    // or behind another window; minimises it when it is the active window.
    void showOrMinimize(QWidget* window);

signals:
    // The held key was pressed.
    void pressed();

protected:
    // Takes the window off the screen as a minimise does; where the window system has
    // nothing to minimise into, it hides the window.
    virtual void putAway(QWidget* window);
    // Whether the window has the keyboard now, as the window system tells; the toolkit
    // learns of a change only a while later.
    virtual bool hasKeyboard(const QWidget* window) const;

    std::optional<QKeyCombination> held_;
};

} // namespace quillon
