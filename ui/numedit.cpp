#include "ui/numedit.h"

#include "core/numbercheck.h"
#include "platform/separator.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

namespace quillon {

namespace {

// Keys that reach a classic edit field as characters: printable ones, Backspace, and the
// clipboard and undo shortcuts, whatever text the platform gives them ("\x16" on X11,
// "v" from QTest). Delete carries "\x7f" on X11 but is no character key.
bool isCharacterKey(const QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Delete)
        return false;
    if (key == Qt::Key_Backspace)
        return true;
    const Qt::KeyboardModifiers mods =
        event->modifiers() &
        (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods == Qt::ControlModifier &&
        (key == Qt::Key_C || key == Qt::Key_V || key == Qt::Key_X || key == Qt::Key_Z))
        return true;
    return !event->text().isEmpty();
}

} // namespace

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent), separator_(systemDecimalSeparator()) {
    // textChanged fires for every real change, typed or set, and never for an equal text.
    connect(this, &QLineEdit::textChanged, this, &TNumEdit::checkText);
    setText(QString());
    prevText_.clear();
}

void TNumEdit::keyPressEvent(QKeyEvent* event) {
    if (isCharacterKey(event))
        prevText_ = text();
    QLineEdit::keyPressEvent(event);
}

void TNumEdit::inputMethodEvent(QInputMethodEvent* event) {
    // Composed characters (dead keys, input methods) are typed characters too.
    if (!event->commitString().isEmpty())
        prevText_ = text();
    QLineEdit::inputMethodEvent(event);
}

void TNumEdit::checkText(const QString& text) {
    const NumberCheck check = checkNumber(text.toStdString(), separator_);
    valid_ = check.valid;
    numValue_ = check.value;
    // The restore runs this again for the restored text, which always passes or is one of
    // the two kept texts, so the nesting stops there and leaves the state describing it.
    if (!check.valid && !text.isEmpty() && text != QLatin1String("-"))
        setText(prevText_);
    emit changed();
}

} // namespace quillon
