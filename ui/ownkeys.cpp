/*
 * Tells whether a key already does something in Quillon's windows and words the message that turns
 * it down. ownKeyUse asks its sources in turn and returns the first hit: the calculator's
 * unmodified keys, the fixed table of shortcuts and, when a window is given, the actions and
 * shortcuts found beneath it. ownKeyRefusal sets that phrase into a sentence. An empty string
 * means that none of them has the key, and nothing is stored between calls.
 */
#include "ui/ownkeys.h"

#include "platform/globalkey.h"

#include <QAction>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace quillon {

namespace {
struct OwnKey {
    QKeyCombination key;
    // A verb phrase that has to read on after "it" in ownKeyRefusal's message.
    const char* use;
};

// The window's shortcuts, its Alt letters, and those of the options and the list editor
// (where a letter means two things, the main window's is named).
const OwnKey kOwnKeys[] = {
    {Qt::CTRL | Qt::Key_C, "copies the display"},
    {Qt::CTRL | Qt::Key_Insert, "copies the display"},
    {Qt::CTRL | Qt::Key_V, "pastes into the fields of the options"},
    {Qt::SHIFT | Qt::Key_Insert, "pastes into the fields of the options"},
    {Qt::CTRL | Qt::Key_X, "cuts from the fields of the options"},
    {Qt::CTRL | Qt::Key_Z, "undoes in the fields of the options and in the list editor"},
    {Qt::CTRL | Qt::Key_Y, "redoes in the list editor"},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_Z, "redoes in the list editor"},
    {Qt::ALT | Qt::Key_U, "presses \"Move up\" in the list editor"},
    {Qt::ALT | Qt::Key_I, "moves to the items in the list editor"},
    {Qt::CTRL | Qt::Key_S, "saves the price tape"},
    {QKeyCombination(Qt::Key_F1), "opens the options"},
    {Qt::SHIFT | Qt::Key_F10, "opens the display's menu"},
    {QKeyCombination(Qt::Key_Menu), "opens the display's menu"},
    {Qt::ALT | Qt::Key_A, "chooses the armour list"},
    {Qt::ALT | Qt::Key_S, "chooses the shields list"},
    {Qt::ALT | Qt::Key_W, "chooses the weapons list"},
    {Qt::ALT | Qt::Key_H, "chooses high quality"},
    {Qt::ALT | Qt::Key_M, "chooses medium quality"},
    {Qt::ALT | Qt::Key_L, "chooses low quality"},
    {Qt::ALT | Qt::Key_O, "presses \"Ok\" in the options"},
    {Qt::ALT | Qt::Key_C, "presses \"Cancel\" in the options"},
    {Qt::ALT | Qt::Key_D, "presses \"Restore Defaults\" in the options"},
    {Qt::CTRL | Qt::Key_Tab, "turns the pages of the options"},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, "turns the pages of the options"},
    {Qt::CTRL | Qt::Key_Backtab, "turns the pages of the options"},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, "turns the pages of the options"},
};

// The keys the calculator takes without a modifier, on the keypad or off it.
const char* calculatorUse(Qt::Key key) {
    switch (key) {
    case Qt::Key_Period:
    case Qt::Key_Comma:
        return "types the decimal point in the calculator";
    case Qt::Key_Slash:
        return "divides in the calculator";
    case Qt::Key_Asterisk:
        return "multiplies in the calculator";
    case Qt::Key_Minus:
        return "subtracts in the calculator";
    case Qt::Key_Plus:
        return "adds in the calculator";
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return "is the calculator's equals";
    case Qt::Key_Backspace:
        return "resets the calculator";
    // Null sends ownKeyUse on to the table, which is how plain F1 and Menu are found.
    default:
        return nullptr;
    }
}
} // namespace

QString ownKeyUse(QKeyCombination key, const QWidget* window) {
    // Drops the keypad flag, so a 7 on the number pad counts as the 7 of the main row.
    const Qt::KeyboardModifiers modifiers = key.keyboardModifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier) {
        // Qt gives the digit keys the codes of their characters: Key_7 is 0x37, which the cast
        // turns into "7".
        if (key.key() >= Qt::Key_0 && key.key() <= Qt::Key_9)
            return QStringLiteral("types %1 in the calculator").arg(QChar(char16_t(key.key())));
        if (const char* use = calculatorUse(key.key()))
            return QString::fromLatin1(use);
    }
    const QKeyCombination plain(modifiers, key.key());
    // Modifiers must match exactly: Ctrl+Shift+Z is found through its own row, not through that of
    // Ctrl+Z.
    for (const OwnKey& own : kOwnKeys)
        if (own.key == plain)
            return QString::fromLatin1(own.use);
    if (!window)
        return {};
    // Shortcuts the windows got since: an entry's own, or a key of the window.
    const QKeySequence pressed(plain);
    // Searches all descendants, and an action wins over a QShortcut with the same key. The
    // ampersand that marks the mnemonic is taken out, so "&Copy" is named as "Copy".
    for (const QAction* action : window->findChildren<QAction*>())
        if (action->shortcuts().contains(pressed))
            return QStringLiteral("is \"%1\"")
                .arg(QString(action->text()).remove(QLatin1Char('&')));
    for (const QShortcut* shortcut : window->findChildren<QShortcut*>())
        if (shortcut->keys().contains(pressed))
            return QStringLiteral("is a shortcut of Quillon's window");
    return {};
}

QString ownKeyRefusal(QKeyCombination key, const QWidget* window) {
    const QString use = ownKeyUse(key, window);
    if (use.isEmpty())
        return {};
    // The two-argument arg fills both places in one pass, so a "%1" inside an action's name stays
    // as it is. For Ctrl+S the middle part reads: it saves the price tape.
    return QStringLiteral("%1 is Quillon's own key: it %2. Choose another key.")
        .arg(keyText(key), use);
}

} // namespace quillon
