#include "ui/main.h"

#include "ui/foldernotice.h"
#include "ui/itemmodel.h"
#include "ui/keypad.h"

#include "core/error.h"

#include "core/convert.h"
#include "core/options.h"
#include "platform/desktop.h"
#include "platform/errorbox.h"
#include "platform/fonts.h"
#include "platform/placement.h"
#include "platform/separator.h"
#include "platform/window.h"
#include "widgets/panel.h"
#include "widgets/speedbutton.h"
#include "widgets/widgets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <utility>

namespace quillon {

namespace {
constexpr int kUnfoldedHeight = 171;
// Folding takes the item panel and one pixel of the keypad's bevel off the bottom.
constexpr int kFoldedHeight = 106;

bool isOn(int32_t option) {
    return option == 1;
}

bool isKeypadDecimal(const QKeyEvent& key) {
    return (key.modifiers() & Qt::KeypadModifier) &&
           (key.key() == Qt::Key_Period || key.key() == Qt::Key_Comma) && !key.text().isEmpty();
}

// An open list takes the keys while it is open; it is a window of its own, a popup of
// the control that opened it.
bool belongsTo(const QWidget* window, const QWidget* main) {
    while (window != main && window->windowType() == Qt::Popup && window->parentWidget())
        window = window->parentWidget()->window();
    return window == main;
}
} // namespace

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent), place_(this, optionsPath()) {
    buildControls();
    bindHandlers();
    readSeparator();
    // One reading of the options file serves the kept place and the creation steps.
    try {
        startOptions_.loadLines(optionsPath());
        const Options stored = Options::of(startOptions_);
        // The title bar is what shows where the window is.
        place_.read(stored, Panel2->geometry().translated(Panel4->pos()));
        keptTapeAtStart_ = stored.find(option::KeepTape) == 1;
    } catch (const Error&) {
        startFailure_ = std::current_exception(); // the creation steps report it
    }
    // Placed now where its first showing puts it, so that the boxes of a failed
    // start-up step open over that place rather than the screen's corner.
    placeAtStart();
    guarded(this, [this] { FormCreate(); });
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::bindClick(SpeedButton* button, void (TfrmMain::*handler)()) {
    connect(button, &QAbstractButton::clicked, this,
            [this, handler] { guarded(this, [&] { (this->*handler)(); }); });
}

void TfrmMain::bindKeypad() {
    for (const KeypadKey& row : keypad()) {
        if (row.key)
            connect(keypadButton(row), &QAbstractButton::clicked, this,
                    [this, &row] { guarded(this, [&] { keyClick(row); }); });
    }
}

void TfrmMain::bindHandlers() {
    connect(Panel2, &Panel::mouseDown, this, [this](Qt::MouseButton b, QPoint at) {
        pressedAt_ = at;
        guarded(this, [&] { Panel2MouseDown(b); });
    });
    connect(lblTitle, &PressLabel::mouseDown, this, [this](Qt::MouseButton b, QPoint at) {
        pressedAt_ = at;
        guarded(this, [&] { lblTitleMouseDown(b); });
    });
    connect(Panel3, &Panel::mouseDown, this, [this](Qt::MouseButton b, QPoint at) {
        pressedAt_ = at;
        guarded(this, [&] { Panel3MouseDown(b); });
    });
    connect(Image1, &ImageControl::clicked, this,
            [this] { guarded(this, [&] { Image1Click(); }); });
    bindClick(btnClose, &TfrmMain::btnCloseClick);
    bindClick(btnMinimize, &TfrmMain::btnMinimizeClick);
    bindClick(keypadButton(foldKey()), &TfrmMain::btnHideShowClick);
    bindKeypad();
    bindClick(kinds_[static_cast<int>(ItemKind::Armour)], &TfrmMain::btnArmourClick);
    bindClick(kinds_[static_cast<int>(ItemKind::Shield)], &TfrmMain::btnShieldClick);
    bindClick(kinds_[static_cast<int>(ItemKind::Weapon)], &TfrmMain::btnWeaponClick);
    // activated, not currentIndexChanged: a selection the program sets prices nothing.
    connect(cbItems, &QComboBox::activated, this,
            [this] { guarded(this, [&] { cbItemsClick(); }); });
    // Key preview: the window sees every key before the control that has the focus.
    qApp->installEventFilter(this);
}

void TfrmMain::FormCreate() {
    // An unreadable value stops the steps at its own place.
    if (startFailure_)
        std::rethrow_exception(std::exchange(startFailure_, nullptr));
    const Options options = Options::of(startOptions_);
    // A stored text that is no whole number is reported once and counts as 0; the steps
    // after it still run, so one bad line cannot leave the window without its list,
    // keys or stay-on-top.
    const auto read = [&](const Option& option) {
        int32_t value = 0;
        guarded(this, [&] { value = options.get(option); });
        return value;
    };
    pressQuality(read(option::DefaultQuality));
    setHints(isOn(read(option::Hints)));
    setStayOnTop(isOn(read(option::Ontop)));
    keysEnabled = isOn(read(option::Keys));
    difficultFirst = isOn(read(option::ReverseList));
    QPalette pal = lblTitle->palette();
    pal.setColor(QPalette::WindowText, captionTextColor());
    lblTitle->setPalette(pal);
    calc_.reset();
    // No reversal yet: the show steps make it.
    loadItems(ItemKind::Armour, false);
}

void TfrmMain::FormShow() {
    selectHeading();
    if (difficultFirst)
        reverseItems();
}

void TfrmMain::setVisible(bool visible) {
    if (visible && !shownOnce_) {
        // The show steps run once, just before the window first becomes visible.
        shownOnce_ = true;
        guarded(this, [this] { FormShow(); });
        placeAtStart();
        QWidget::setVisible(true);
        // The map goes out first, so that the window manager handles it while the faces
        // and the title are got ready. Nothing paints before the event loop takes the
        // expose, so the first picture is still the final one: faces registered after
        // a paint would repaint the window in them.
        sendWindowRequests();
        prepareFonts();
        fitTitle();
        // The window manager is mapping the window meanwhile; the first paint then finds
        // every face it draws in ready.
        loadFontsOf(this);
        pnlDisplay->setFocus(Qt::OtherFocusReason);
        giveKeyboardTo(this);
        return;
    }
    QWidget::setVisible(visible);
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    alignPanels();
}

void TfrmMain::pressQuality(int32_t value) {
    if (value >= 0 && value <= 2)
        qualities_[value]->setChecked(true);
}

void TfrmMain::setHints(bool on) {
    setHintsShown(this, on);
}

void TfrmMain::setStayOnTop(bool on) {
    quillon::setStayOnTop(this, on);
}

bool TfrmMain::folded() const {
    return pnlSmith->isHidden();
}

void TfrmMain::Panel2MouseDown(Qt::MouseButton button) {
    moveApp(button);
}

void TfrmMain::lblTitleMouseDown(Qt::MouseButton button) {
    moveApp(button);
}

void TfrmMain::Panel3MouseDown(Qt::MouseButton button) {
    moveApp(button);
}

void TfrmMain::moveApp(Qt::MouseButton button) {
    if (button != Qt::LeftButton)
        return;
    startWindowMove(this, pressedAt_, [this] { place_.dragEnded(); });
}

void TfrmMain::placeAtStart() {
    place_.placeAtStart();
}

void TfrmMain::setKeepPlace(bool on) {
    // Where the folder takes no file at all, the place is not kept, and that is said once.
    saveInDataFolder(this, [&] { place_.setKeep(on); });
}

template <class F> void TfrmMain::calculate(F&& step) {
    struct ShowDisplay {
        TfrmMain* window;
        ~ShowDisplay() { window->lblBox->setText(QString::fromLatin1(window->calc_.display())); }
    } show{this};
    step();
}

void TfrmMain::press(Calculator::Key key) {
    calculate([&] { calc_.press(key); });
    pnlDisplay->setFocus();
}

void TfrmMain::keyClick(const KeypadKey& row) {
    press(*row.key);
}

void TfrmMain::clickKey(Calculator::Key key) {
    keypadButton(keyOf(key))->click();
}

void TfrmMain::FormKeyDown(const KeypadKey& row) {
    if (keysEnabled)
        keyClick(row);
}

void TfrmMain::FormKeyPress(const KeypadKey& row) {
    if (keysEnabled)
        keyClick(row);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && cbItems->listShown()) {
        // The open list chooses or closes on this event, before the key's press, which
        // then reaches this window with the list gone.
        const auto* key = static_cast<QKeyEvent*>(event);
        listKey_ = ListKey{key->key(), key->timestamp()};
        return false;
    }
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    // A key event goes to the focused control of the window it is given to and travels
    // up through its parents; preview it once, at that first receiver. The window's own
    // focus counts: the application's is null while no window of ours is active.
    auto* receiver = static_cast<QWidget*>(watched);
    QWidget* window = receiver->window();
    QWidget* first = window->focusWidget() ? window->focusWidget() : window;
    if (receiver != first || !belongsTo(window, this))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // A key the open list took to choose or to close (Enter, Escape) acts there only.
    const std::optional<ListKey> listKey = std::exchange(listKey_, std::nullopt);
    if (listKey && listKey->key == key->key() && listKey->timestamp == key->timestamp() &&
        !cbItems->listShown())
        return false;
    QByteArray typed = key->text().toLatin1();
    // The keypad's decimal key is the decimal key, whichever of "." and "," the layout
    // gives it.
    if (isKeypadDecimal(*key))
        typed = QByteArrayLiteral(".");
    // The user's own separator is the decimal key as well; "." always is.
    const KeyCommand command = keyCommand(key->key(), key->modifiers(),
                                          typed.size() == 1 ? typed[0] : '\0', calc_.separator());
    // A keypad key goes on to the focused control, unless its step failed.
    switch (command.kind) {
    case KeyCommand::Kind::Options:
        optionsKey();
        return true;
    case KeyCommand::Kind::Choice:
        choiceKey(*command.choice);
        return true;
    case KeyCommand::Kind::Pressed:
        return !guarded(this, [&] { FormKeyDown(*command.row); });
    case KeyCommand::Kind::Typed:
        return !guarded(this, [&] { FormKeyPress(*command.row); });
    case KeyCommand::Kind::None:
        break;
    }
    return false;
}

void TfrmMain::readSeparator() {
    const char separator = systemDecimalSeparator();
    calc_.setSeparator(separator);
    // The key shows the character it writes.
    keypadButton(keyOf(Calculator::Key::Decimal))->setText(QString(QLatin1Char(separator)));
}

void TfrmMain::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange)
        readSeparator();
    QWidget::changeEvent(event);
}

void TfrmMain::loadItems(ItemKind kind, bool reverse) {
    struct ShowKind {
        TfrmMain* window;
        ~ShowKind() { window->showListKind(); }
    } showKind{this};
    // One repaint at the end: no half-replaced or unreversed list is ever shown.
    cbItems->setUpdatesEnabled(false);
    struct Resume {
        QWidget* box;
        ~Resume() { box->setUpdatesEnabled(true); }
    } resume{cbItems};
    session_->load(kind); // a failure here leaves the old list as it was
    selectHeading();
    if (reverse)
        reverseItems();
}

void TfrmMain::showListKind() {
    if (const auto kind = session_->kind())
        kinds_[static_cast<int>(*kind)]->setChecked(true);
}

void TfrmMain::selectHeading() {
    cbItems->setCurrentIndex(session_->lines().lineCount() > 0 ? 0 : -1);
}

void TfrmMain::reverseItems() {
    session_->reverse();
}

ItemKind TfrmMain::kindDown() const {
    for (int i = 0; i < 3; ++i)
        if (kinds_[i]->isChecked())
            return static_cast<ItemKind>(i);
    return session_->kind().value_or(ItemKind::Armour);
}

void TfrmMain::reloadItems() {
    const int32_t at = cbItems->currentIndex();
    const std::string name = at > 0 ? items().nameAt(at) : std::string();
    loadItems(kindDown(), difficultFirst);
    if (const int32_t found = name.empty() ? -1 : items().findName(name); found > 0)
        cbItems->setCurrentIndex(found);
}

void TfrmMain::btnArmourClick() {
    loadItems(ItemKind::Armour, difficultFirst);
}

void TfrmMain::btnShieldClick() {
    loadItems(ItemKind::Shield, difficultFirst);
}

void TfrmMain::btnWeaponClick() {
    loadItems(ItemKind::Weapon, difficultFirst);
}

void TfrmMain::cbItemsClick() {
    const int32_t index = cbItems->currentIndex();
    if (index <= 0)
        return;
    std::optional<Quality> quality;
    for (int i = 0; i < 3 && !quality; ++i)
        if (qualities_[i]->isChecked())
            quality = static_cast<Quality>(i);
    // Priced with the list's own kind, which its button shows. Keys typed next go to the
    // calculator, also when the item's number fails.
    const int32_t price = session_->price(index, quality, [this] { pnlDisplay->setFocus(); });
    calculate([&] { calc_.setDisplay(intToText(price)); });
}

void TfrmMain::btnCloseClick() {
    close();
}

void TfrmMain::btnMinimizeClick() {
    showMinimized();
}

void TfrmMain::Image1Click() {
    if (openOptions_)
        openOptions_();
}

QWidget* TfrmMain::displayPanel() const {
    return pnlDisplay;
}

void TfrmMain::setOptionsOpener(std::function<void()> open) {
    openOptions_ = std::move(open);
}

void TfrmMain::optionsKey() {
    // The keyboard's way to the options, whatever the Keys option: the icon's click. An
    // open item list closes first, as it does for a click elsewhere.
    if (cbItems->listShown())
        cbItems->hidePopup();
    guarded(this, [this] { Image1Click(); });
}

SpeedButton* TfrmMain::buttonOf(const ChoiceKey& key) const {
    if (const auto* kind = std::get_if<ItemKind>(&key.button))
        return kinds_[static_cast<int>(*kind)];
    return qualities_[static_cast<int>(std::get<Quality>(key.button))];
}

void TfrmMain::choiceKey(const ChoiceKey& key) {
    SpeedButton* button = buttonOf(key);
    // A kind loads its list in place of the open one, which closes first, as it does for
    // a click elsewhere. A quality leaves the open list to be picked from.
    if (button->group() == kindGroup && cbItems->listShown())
        cbItems->hidePopup();
    button->click();
}

void TfrmMain::btnHideShowClick() {
    SpeedButton* btnHideShow = keypadButton(foldKey());
    if (!pnlSmith->isHidden()) {
        pnlSmith->hide();
        resize(width(), kFoldedHeight);
        btnHideShow->setText(QStringLiteral("U"));
        btnHideShow->setAccessibleName(QStringLiteral("Unfold"));
    } else {
        pnlSmith->show();
        resize(width(), kUnfoldedHeight);
        btnHideShow->setText(QStringLiteral("F"));
        btnHideShow->setAccessibleName(QStringLiteral("Fold"));
    }
}

} // namespace quillon
