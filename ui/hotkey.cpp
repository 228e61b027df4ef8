#include "ui/hotkey.h"

#include "platform/errorbox.h"
#include "platform/globalkey.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>

namespace quillon {

TfrmHotKey::TfrmHotKey(QWidget* owner, std::optional<QKeyCombination> current, const QString& note,
                       bool settable, Apply apply)
    : QDialog(owner), current_(current), settable_(settable), apply_(std::move(apply)) {
    setObjectName(QStringLiteral("frmHotKey"));
    setWindowTitle(QStringLiteral("Show/hide key"));

    lblHotKey = new QLabel(QStringLiteral("&Key that shows and hides Quillon:"), this);
    lblHotKey->setObjectName(QStringLiteral("lblHotKey"));
    edHotKey = new QKeySequenceEdit(this);
    edHotKey->setObjectName(QStringLiteral("edHotKey"));
    edHotKey->setAccessibleName(QStringLiteral("Show/hide key"));
    if (current)
        edHotKey->setKeySequence(QKeySequence(*current));
    edHotKey->setEnabled(settable);
    lblHotKey->setBuddy(edHotKey);
    edHotKey->installEventFilter(this);

    lblHotKeyNote = new QLabel(note, this);
    lblHotKeyNote->setObjectName(QStringLiteral("lblHotKeyNote"));
    lblHotKeyNote->setWordWrap(true);
    lblHotKeyNote->setVisible(!note.isEmpty());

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
    connect(edHotKey, &QKeySequenceEdit::keySequenceChanged, this,
            [this] { guarded(this, [&] { edHotKeyChange(edHotKey); }); });
    // Tab order: the field, then the buttons as they stand.
    setTabOrder(edHotKey, btnNoKey);
    setTabOrder(btnNoKey, btnOK);
    setTabOrder(btnOK, btnCancel);
    (settable ? static_cast<QWidget*>(edHotKey) : btnCancel)->setFocus();
}

namespace {
// The last combination of what the field recorded.
QKeySequence lastOf(const QKeySequence& sequence) {
    return sequence.count() > 1 ? QKeySequence(sequence[sequence.count() - 1]) : sequence;
}
} // namespace

std::optional<QKeyCombination> TfrmHotKey::fieldKey() const {
    return readKeyText(lastOf(edHotKey->keySequence()).toString(QKeySequence::PortableText));
}

void TfrmHotKey::edHotKeyChange(QObject*) {
    // Once the field has taken the key in full.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (edHotKey->keySequence().count() > 1)
                edHotKey->setKeySequence(lastOf(edHotKey->keySequence()));
        },
        Qt::QueuedConnection);
}

void TfrmHotKey::btnOKClick(QObject*) {
    // Where no key can be set, or the key is the one stored, nothing changes.
    const std::optional<QKeyCombination> key = fieldKey();
    // A box of the refusal takes the keys.
    edHotKey->releaseKeyboard();
    if (settable_ && key != current_)
        apply_(key);
    accept();
}

void TfrmHotKey::btnNoKeyClick(QObject*) {
    apply_(std::nullopt);
    accept();
}

bool TfrmHotKey::eventFilter(QObject* watched, QEvent* event) {
    // Tab, Enter and Escape alone cannot be the key (it would be taken from every
    // program), so in the field they do what they do everywhere in a dialog.
    if (watched != edHotKey)
        return QDialog::eventFilter(watched, event);
    // While the field has the focus it has the whole keyboard, so that a key another
    // program holds (or this one) reaches it too, and can be refused by name.
    if (event->type() == QEvent::FocusIn)
        edHotKey->grabKeyboard();
    else if (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide)
        edHotKey->releaseKeyboard();
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const bool alone = modifiers == Qt::NoModifier ||
                       (modifiers == Qt::ShiftModifier && key->key() == Qt::Key_Backtab);
    if (!alone)
        return false;
    switch (key->key()) {
    case Qt::Key_Tab:
        focusNextChild();
        return true;
    case Qt::Key_Backtab:
        focusPreviousChild();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        btnOK->click();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    default:
        return false;
    }
}

} // namespace quillon
