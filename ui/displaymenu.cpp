#include "ui/displaymenu.h"

#include "core/pastenumber.h"
#include "ui/keypad.h"
#include "ui/listdialog.h"
#include "ui/main.h"
#include "ui/tapewindow.h"

#include "platform/clipboard.h"
#include "platform/errorbox.h"
#include "platform/separator.h"
#include "platform/window.h"
#include "widgets/panel.h"
#include "widgets/speedbutton.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

namespace quillon {

DisplayMenu::DisplayMenu(TfrmMain* main, TfrmTape* tape) : QObject(main), main_(main), tape_(tape) {
    setObjectName(QStringLiteral("displayMenu"));

    actCopy = new QAction(QStringLiteral("Copy"), main);
    actCopy->setObjectName(QStringLiteral("actCopy"));
    actCopy->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    actCopy->setShortcutContext(Qt::WindowShortcut);
    // On the window too, so its keys work while the menu is closed.
    main->addAction(actCopy);

    actPaste = new QAction(QStringLiteral("Paste"), main);
    actPaste->setObjectName(QStringLiteral("actPaste"));

    actEditList = new QAction(QStringLiteral("Edit list\u2026"), main);
    actEditList->setObjectName(QStringLiteral("actEditList"));
    actEditList->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    actEditList->setShortcutContext(Qt::WindowShortcut);
    main->addAction(actEditList);
    connect(actEditList, &QAction::triggered, this,
            [this] { guarded(main_, [&] { actEditListExecute(actEditList); }); });

    actTape = new QAction(QStringLiteral("Price tape"), main);
    actTape->setObjectName(QStringLiteral("actTape"));
    actTape->setCheckable(true);

    actKeepPlace = new QAction(QStringLiteral("Keep this place"), main);
    actKeepPlace->setObjectName(QStringLiteral("actKeepPlace"));
    actKeepPlace->setCheckable(true);
    actKeepPlace->setChecked(main->keepsPlace());

    actMenuKey = new QAction(QStringLiteral("Menu"), main);
    actMenuKey->setObjectName(QStringLiteral("actMenuKey"));
    actMenuKey->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
    actMenuKey->setShortcutContext(Qt::WindowShortcut);
    main->addAction(actMenuKey);
    connect(actMenuKey, &QAction::triggered, this,
            [this] { guarded(main_, [&] { actMenuKeyExecute(actMenuKey); }); });
    main->installEventFilter(this);
    items_ = main->itemList();
    items_->installEventFilter(this);

    actKeepTape = new QAction(QStringLiteral("Keep the tape"), main);
    actKeepTape->setObjectName(QStringLiteral("actKeepTape"));
    actKeepTape->setCheckable(true);
    actKeepTape->setChecked(tape->keepsTape());
    connect(actKeepTape, &QAction::triggered, this,
            [this] { guarded(main_, [&] { actKeepTapeExecute(actKeepTape); }); });

    connect(actCopy, &QAction::triggered, this,
            [this] { guarded(main_, [&] { actCopyExecute(actCopy); }); });
    connect(actPaste, &QAction::triggered, this,
            [this] { guarded(main_, [&] { actPasteExecute(actPaste); }); });
    connect(actTape, &QAction::toggled, this,
            [this] { guarded(main_, [&] { actTapeExecute(actTape); }); });
    // triggered, not toggled: only the user's choice writes.
    connect(actKeepPlace, &QAction::triggered, this,
            [this] { guarded(main_, [&] { actKeepPlaceExecute(actKeepPlace); }); });
    connect(tape_, &TfrmTape::closedByUser, actTape, [this] { actTape->setChecked(false); });

    for (QWidget* control : {main->displayPanel(), main->displayLabel()}) {
        control->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(control, &QWidget::customContextMenuRequested, this,
                [this, control](const QPoint& pos) { openAt(control, pos); });
    }
}

DisplayMenu::~DisplayMenu() {
    delete menu;
}

void DisplayMenu::openAt(QWidget* control, const QPoint& pos) {
    if (!menu) {
        // Made at the first right click. Without a parent: the main window previews the
        // keys of its own popups, and Enter on a menu entry must not also be equals.
        menu = new QMenu;
        menu->setObjectName(QStringLiteral("mnuDisplay"));
        menu->addAction(actCopy);
        menu->addAction(actPaste);
        menu->addAction(actEditList);
        menu->addSeparator();
        menu->addAction(actTape);
        menu->addAction(actKeepPlace);
        menu->addAction(actKeepTape);
        connect(menu, &QMenu::aboutToShow, this,
                [this] { guarded(main_, [&] { menuPopup(menu); }); });
        emit menuMade(menu);
    }
    menu->popup(control->mapToGlobal(pos));
}

void DisplayMenu::actMenuKeyExecute(QObject*) {
    QWidget* display = main_->displayPanel();
    openAt(display, display->inputMethodQuery(Qt::ImCursorRectangle).toRect().center());
}

bool DisplayMenu::eventFilter(QObject* watched, QEvent* event) {
    // The display answers the Menu key itself when it has the focus. The item list would
    // swallow it, and the window hears it from the other controls. A right click
    // elsewhere stays unanswered. The type comes first: the window's own parts may be
    // gone already when its last events pass here.
    if (event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard &&
        (watched == main_ || watched == items_)) {
        guarded(main_, [&] { actMenuKeyExecute(main_); });
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void DisplayMenu::menuPopup(QObject*) {
    actPaste->setEnabled(pastedKeys(clipboardText().toStdString(), main_->calculator().separator(),
                                    systemGroupSeparator())
                             .has_value());
}

void DisplayMenu::actCopyExecute(QObject*) {
    setClipboardText(main_->displayText());
}

void DisplayMenu::actPasteExecute(QObject*) {
    // The clipboard may have changed since the menu opened.
    const auto keys = pastedKeys(clipboardText().toStdString(), main_->calculator().separator(),
                                 systemGroupSeparator());
    if (!keys)
        return;
    for (Calculator::Key key : *keys)
        main_->clickKey(key);
}

void DisplayMenu::actEditListExecute(QObject*) {
    TfrmList dialog(main_->kindDown(), main_);
    const bool saved = dialog.exec() == QDialog::Accepted;
    giveKeyboardTo(main_);
    if (!saved)
        return;
    main_->reloadItems();
    if (!dialog.note().empty())
        tape_->tape().noted(dialog.note());
}

void DisplayMenu::actTapeExecute(QObject*) {
    tape_->setWanted(actTape->isChecked());
}

namespace {
// Applies a switch's new tick; the tick then shows what was stored, also after a save
// that failed.
template <class Apply, class Stored> void storeSwitch(QAction* entry, Apply apply, Stored stored) {
    struct ShowStored {
        QAction* entry;
        Stored& stored;
        ~ShowStored() { entry->setChecked(stored()); }
    } show{entry, stored};
    apply(entry->isChecked());
}
} // namespace

void DisplayMenu::actKeepPlaceExecute(QObject*) {
    storeSwitch(
        actKeepPlace, [this](bool on) { main_->setKeepPlace(on); },
        [this] { return main_->keepsPlace(); });
}

void DisplayMenu::actKeepTapeExecute(QObject*) {
    storeSwitch(
        actKeepTape, [this](bool on) { tape_->setKeepTape(on); },
        [this] { return tape_->keepsTape(); });
}

} // namespace quillon
