#include "ui/companion.h"

#include "core/error.h"
#include "core/options.h"
#include "core/stringlist.h"
#include "platform/errorbox.h"
#include "platform/globalkey.h"
#include "platform/log.h"
#include "platform/onscreen.h"
#include "platform/window.h"
#include "ui/displaymenu.h"
#include "ui/foldernotice.h"
#include "ui/hotkey.h"
#include "ui/main.h"
#include "ui/ownkeys.h"
#include "ui/tapewindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>

namespace quillon {

namespace {
constexpr int kChoices[] = {100, 90, 75, 50};

// Why a key cannot show and hide Quillon, before the desktop is asked: a key of its own
// windows, named by what it does, or one every program would lose.
QString refusalOf(QKeyCombination key, const QWidget* main) {
    const QString own = ownKeyRefusal(key, main);
    return own.isEmpty() ? keyRefusal(key) : own;
}
} // namespace

int opacityOf(std::optional<int32_t> stored) {
    const int32_t opaque = option::Opacity.defaultValue;
    if (stored && *stored >= 50 && *stored <= 100)
        return *stored;
    if (stored)
        qCInfo(logWindow) << option::Opacity.name << *stored << "is outside 50 to 100: passed over";
    return opaque;
}

CompanionEntries::CompanionEntries(TfrmMain* main, TfrmTape* tape, DisplayMenu* menu)
    : QObject(main), main_(main), tape_(tape) {
    setObjectName(QStringLiteral("companionEntries"));
    // Start-up's one reading of the options file.
    const Options options = Options::of(main->startOptions());
    opacity_ = opacityOf(options.find(option::Opacity));
    const QString keyStored = QString::fromStdString(options.text(option::HotKey));
    hotKey_ = readKeyText(keyStored);
    if (!hotKey_ && !keyStored.isEmpty())
        qCInfo(logKeys).noquote() << option::HotKey.name << keyStored << "is no key: passed over";

    actHotKey = new QAction(QStringLiteral("Show/hide key…"), main);
    actHotKey->setObjectName(QStringLiteral("actHotKey"));
    connect(actHotKey, &QAction::triggered, this,
            [this] { guarded(main_, [&] { actHotKeyExecute(actHotKey); }); });

    opacityGroup_ = new QActionGroup(this);
    QAction** entries[] = {&actOpacity100, &actOpacity90, &actOpacity75, &actOpacity50};
    for (std::size_t i = 0; i < std::size(kChoices); ++i) {
        QAction* entry = new QAction(QStringLiteral("%1 %").arg(kChoices[i]), main);
        entry->setObjectName(QStringLiteral("actOpacity%1").arg(kChoices[i]));
        entry->setCheckable(true);
        entry->setData(kChoices[i]);
        opacityGroup_->addAction(entry);
        // triggered, not toggled: only the user's choice writes. The menu has closed by
        // then and the keys are back with the calculator: a failed save leaves them there.
        connect(entry, &QAction::triggered, this, [this, entry] {
            guarded(opacityFailure_, main_, [&] { actOpacityExecute(entry); });
        });
        *entries[i] = entry;
    }
    showChecked();
    applyOpacity();

    key_ = GlobalKey::create();
    connect(key_.get(), &GlobalKey::pressed, this,
            [this] { guarded(main_, [&] { keyPressed(); }); });
    // A stored key another program took meanwhile is not held; the dialog says so.
    takeStoredKey();
    connect(menu, &DisplayMenu::menuMade, this,
            [this, menu](QMenu* made) { addTo(made, menu->actTape); });
}

CompanionEntries::~CompanionEntries() {
    delete mnuOpacity;
}

void CompanionEntries::addTo(QMenu* menu, QAction* before) {
    // Between the clipboard's entries and the tape's, whose places others count on.
    // Its own window, like the menu it opens from; it goes with this object.
    mnuOpacity = new QMenu(QStringLiteral("Opacity"));
    mnuOpacity->setObjectName(QStringLiteral("mnuOpacity"));
    mnuOpacity->addActions(opacityGroup_->actions());
    menu->insertMenu(before, mnuOpacity);
    menu->insertAction(before, actHotKey);
    menu->insertSeparator(before);
}

void CompanionEntries::showChecked() {
    for (QAction* entry : opacityGroup_->actions())
        entry->setChecked(entry->data().toInt() == opacity_);
}

void CompanionEntries::applyOpacity() {
    // Where the window system cannot blend windows, they stay opaque.
    const qreal level = opacity_ / 100.0;
    main_->setWindowOpacity(level);
    tape_->setWindowOpacity(level);
}

void CompanionEntries::actOpacityExecute(QObject* sender) {
    // The ticks show what was stored, also after a save that failed.
    struct ShowStored {
        CompanionEntries* entries;
        ~ShowStored() { entries->showChecked(); }
    } show{this};
    const int chosen = static_cast<QAction*>(sender)->data().toInt();
    saveInDataFolder(main_, [chosen] {
        Options changed;
        changed.set(option::Opacity, chosen);
        changed.save(optionsPath());
    });
    opacity_ = chosen;
    applyOpacity();
}

void CompanionEntries::takeStoredKey() {
    startRefusal_.clear();
    if (!hotKey_ || key_->held() == hotKey_)
        return;
    startRefusal_ = refusalOf(*hotKey_, main_);
    if (!startRefusal_.isEmpty())
        return;
    try {
        key_->hold(hotKey_);
    } catch (const Error& e) {
        startRefusal_ = QString::fromStdString(e.what());
    }
}

void CompanionEntries::actHotKeyExecute(QObject*) {
    const QString unavailable = key_->unavailable();
    const bool settable = unavailable.isEmpty();
    // Asked afresh: a key another program let go meanwhile is taken now.
    if (settable)
        takeStoredKey();
    TfrmHotKey dialog(
        main_, hotKey_, settable ? startRefusal_ : unavailable, settable,
        [this](std::optional<QKeyCombination> key) { applyHotKey(key); },
        [this](QKeyCombination key) { return refusalOf(key, main_); });
    dialog.exec();
    giveKeyboardTo(main_);
}

void CompanionEntries::applyHotKey(std::optional<QKeyCombination> key) {
    if (key == hotKey_) {
        // The stored key: held already, or taken now if another program let it go.
        if (key && key_->held() != key) {
            key_->hold(key);
            startRefusal_.clear();
        }
        return;
    }
    if (key)
        if (const QString refused = refusalOf(*key, main_); !refused.isEmpty())
            throw Error(refused.toStdString());
    const std::optional<QKeyCombination> before = key_->held();
    key_->hold(key);
    try {
        saveInDataFolder(main_, [&key] {
            Options changed;
            // No key removes the line.
            changed.set(option::HotKey, key ? keyText(*key).toStdString() : std::string());
            changed.save(optionsPath());
        });
    } catch (const Error&) {
        // Not stored: the key held before comes back.
        try {
            key_->hold(before);
        } catch (const Error&) {
        }
        throw;
    }
    hotKey_ = key;
    startRefusal_.clear();
}

void CompanionEntries::keyPressed() {
    // A dialog or box open over the window goes and comes back with it, on top.
    key_->showOrPutAway(main_);
    if (tape_->isVisible())
        tape_->raise();
    if (QWidget* modal = QApplication::activeModalWidget(); modal && onScreen(modal))
        modal->raise();
}

} // namespace quillon
