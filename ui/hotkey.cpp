#include "ui/hotkey.h"

#include "platform/errorbox.h"
#include "platform/globalkey.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quillon {

TfrmHotKey::TfrmHotKey(QWidget* owner, std::optional<QKeyCombination> current, const QString& note,
                       bool settable, Apply apply, Refusal refusal)
    : QDialog(owner), key_(current), settable_(settable), apply_(std::move(apply)),
      refusal_(std::move(refusal)) {
    setObjectName(QStringLiteral("frmHotKey"));
    setWindowTitle(QStringLiteral("Show/hide key"));

    lblHotKey = new QLabel(QStringLiteral("&Key that shows and hides Quillon:"), this);
    lblHotKey->setObjectName(QStringLiteral("lblHotKey"));
    edHotKey = new QLineEdit(this);
    edHotKey->setObjectName(QStringLiteral("edHotKey"));
    edHotKey->setAccessibleName(QStringLiteral("Show/hide key"));
    edHotKey->setReadOnly(true);
    edHotKey->setPlaceholderText(QStringLiteral("No key"));
    edHotKey->setContextMenuPolicy(Qt::NoContextMenu);
    edHotKey->setEnabled(settable);
    lblHotKey->setBuddy(edHotKey);
    edHotKey->installEventFilter(this);
    showKey();

    lblHotKeyNote = new QLabel(this);
    lblHotKeyNote->setObjectName(QStringLiteral("lblHotKeyNote"));
    lblHotKeyNote->setWordWrap(true);
    showNote(note);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnNoKey = new QPushButton(QStringLiteral("&No key"), this);
    btnNoKey->setObjectName(QStringLiteral("btnNoKey"));
    btnNoKey->setAccessibleName(QStringLiteral("No key"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnNoKey);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHotKey);
    layout->addWidget(edHotKey);
    layout->addWidget(lblHotKeyNote);
    layout->addLayout(buttons);
    setLayout(layout);
    setFixedWidth(260);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOK, &QPushButton::clicked, this,
            [this] { guarded(this, [&] { btnOKClick(btnOK); }); });
    connect(btnNoKey, &QPushButton::clicked, this,
            [this] { guarded(this, [&] { btnNoKeyClick(btnNoKey); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Tab order: the field, then the buttons as they stand.
    setTabOrder(edHotKey, btnNoKey);
    setTabOrder(btnNoKey, btnOK);
    setTabOrder(btnOK, btnCancel);
    (settable ? static_cast<QWidget*>(edHotKey) : btnCancel)->setFocus();
}

void TfrmHotKey::showKey() {
    edHotKey->setText(key_ ? keyText(*key_) : QString());
}

void TfrmHotKey::showNote(const QString& note) {
    lblHotKeyNote->setText(note);
    lblHotKeyNote->setVisible(!note.isEmpty());
}

void TfrmHotKey::btnOKClick(QObject*) {
    // A box of the refusal takes the keys.
    edHotKey->releaseKeyboard();
    // Where no key can be set nothing changes; `apply` leaves a key it holds already.
    if (settable_)
        apply_(key_);
    accept();
}

void TfrmHotKey::btnNoKeyClick(QObject*) {
    apply_(std::nullopt);
    accept();
}

bool TfrmHotKey::ownMnemonic(const QKeyEvent& event) {
    if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
        return false;
    const QKeySequence pressed(Qt::ALT | Qt::Key(event.key()));
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        if (button->isVisible() && button->isEnabled() &&
            QKeySequence::mnemonic(button->text()) == pressed) {
            button->setFocus(Qt::ShortcutFocusReason);
            button->click();
            return true;
        }
    for (QLabel* label : findChildren<QLabel*>())
        if (label->buddy() && label->isVisible() &&
            QKeySequence::mnemonic(label->text()) == pressed) {
            label->buddy()->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
    return false;
}

void TfrmHotKey::fieldKeyPress(const QKeyEvent& event) {
    // Tab, Enter and Escape alone cannot be the key (they would be taken from every
    // program), so in the field they do what they do everywhere in a dialog.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const bool alone = modifiers == Qt::NoModifier ||
                       (modifiers == Qt::ShiftModifier && event.key() == Qt::Key_Backtab);
    if (alone) {
        switch (event.key()) {
        case Qt::Key_Tab:
            focusNextChild();
            return;
        case Qt::Key_Backtab:
            focusPreviousChild();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            btnOK->click();
            return;
        case Qt::Key_Escape:
            reject();
            return;
        default:
            break;
        }
    }
    if (ownMnemonic(event))
        return;
    // A modifier pressed alone waits for its key; the field keeps what it shows.
    const std::optional<QKeyCombination> pressed = pressedKey(event);
    if (!pressed)
        return;
    if (pressed->key() == Qt::Key_unknown || pressed->key() == 0) {
        showNote(QStringLiteral("That key has no name Quillon can store: choose another key."));
        return;
    }
    if (const QString refused = refusal_ ? refusal_(*pressed) : QString(); !refused.isEmpty()) {
        showNote(refused);
        return;
    }
    key_ = pressed;
    showKey();
    showNote({});
}

bool TfrmHotKey::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edHotKey)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        // While the field has the focus it has the whole keyboard, so that a key another
        // program holds (or this one) reaches it too, and can be refused by name.
        edHotKey->grabKeyboard();
        return false;
    case QEvent::FocusOut:
    case QEvent::Hide:
        edHotKey->releaseKeyboard();
        return false;
    case QEvent::ShortcutOverride:
        // Every key comes to the field as a press, the dialog's own Alt letters too.
        event->accept();
        return true;
    case QEvent::KeyPress:
        fieldKeyPress(*static_cast<QKeyEvent*>(event));
        return true;
    case QEvent::KeyRelease:
        return true;
    default:
        return false;
    }
}

} // namespace quillon
