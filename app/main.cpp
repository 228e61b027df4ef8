/*
 * Turns clicks, item picks and previewed keys into calls on the calculator and the item list, and
 * copies the calculator's text to the display after each calculation step. Construction builds the
 * controls, connects them, then applies the options and loads the first list; the first showing
 * selects the heading and makes any reversal. Typed keys arrive through an application-wide event
 * filter and end in the same handlers as the buttons. A row of the item box is used directly as a
 * line number in items_, so the two must keep the same order.
 */
#include "app/main.h"

#include "app/itemmodel.h"

#include "platform/errorbox.h"
#include "platform/panel.h"
#include "platform/separator.h"
#include "platform/speedbutton.h"
#include "platform/widgets.h"
#include "platform/window.h"
#include "settings/setup.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>

namespace quillon {

// Start-up assigns this only after the constructor has returned, so code reached from FormCreate
// still finds it null.
TfrmMain* frmMain = nullptr;

namespace {
// The two heights belong together: their difference, 171 - 106 = 65 pixels, is what folding
// removes.
constexpr int kUnfoldedHeight = 171;
// Folding takes the item panel and one pixel of the keypad's bevel off the bottom.
constexpr int kFoldedHeight = 106;

// Just 1 means on; 0, 2 and -1 all mean off.
bool isOn(int32_t option) {
    return option == 1;
}

// An open list takes the keys while it is open; it is a window of its own, a popup of
// the control that opened it.
bool belongsTo(const QWidget* window, const QWidget* main) {
    // Climbs from a popup to the window of its parent. An open item list leads to the main window
    // and matches; a dialog is no popup, so the climb stops there and its keys are left alone.
    while (window != main && window->windowType() == Qt::Popup && window->parentWidget())
        window = window->parentWidget()->window();
    return window == main;
}
} // namespace

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent) {
    // The later steps use these controls: bindHandlers connects to their pointers, and FormCreate
    // checks a quality button and fills the item box.
    buildControls();
    bindHandlers();
    readSeparator();
    // Placed now where its first showing puts it, so that the boxes of a failed
    // start-up step open over that place rather than the screen's corner.
    centreOnScreen(this);
    guarded(this, [this] { FormCreate(this); });
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::bindClick(SpeedButton* button, void (TfrmMain::*handler)(QObject*)) {
    // The button is captured by value and handed on as the sender. Naming `this` as the context
    // ends the connection when the window is destroyed.
    connect(button, &QAbstractButton::clicked, this,
            [this, button, handler] { guarded(this, [&] { (this->*handler)(button); }); });
}

void TfrmMain::bindHandlers() {
    connect(Panel2, &Panel::mouseDown, this,
            [this](Qt::MouseButton b) { guarded(this, [&] { Panel2MouseDown(Panel2, b); }); });
    connect(lblTitle, &PressLabel::mouseDown, this,
            [this](Qt::MouseButton b) { guarded(this, [&] { lblTitleMouseDown(lblTitle, b); }); });
    connect(Panel3, &Panel::mouseDown, this,
            [this](Qt::MouseButton b) { guarded(this, [&] { Panel3MouseDown(Panel3, b); }); });
    connect(Image1, &ImageControl::clicked, this,
            [this] { guarded(this, [&] { Image1Click(Image1); }); });
    bindClick(btnClose, &TfrmMain::btnCloseClick);
    bindClick(btnMinimize, &TfrmMain::btnMinimizeClick);
    bindClick(btnHideShow, &TfrmMain::btnHideShowClick);
    bindClick(btn0, &TfrmMain::btn0Click);
    bindClick(btn1, &TfrmMain::btn1Click);
    bindClick(btn2, &TfrmMain::btn2Click);
    bindClick(btn3, &TfrmMain::btn3Click);
    bindClick(btn4, &TfrmMain::btn4Click);
    bindClick(btn5, &TfrmMain::btn5Click);
    bindClick(btn6, &TfrmMain::btn6Click);
    bindClick(btn7, &TfrmMain::btn7Click);
    bindClick(btn8, &TfrmMain::btn8Click);
    bindClick(btn9, &TfrmMain::btn9Click);
    bindClick(btnDecimal, &TfrmMain::btnDecimalClick);
    bindClick(btnCancelEntry, &TfrmMain::btnCancelEntryClick);
    bindClick(btnCancel, &TfrmMain::btnCancelClick);
    bindClick(btnDivide, &TfrmMain::btnDivideClick);
    bindClick(btnMultiply, &TfrmMain::btnMultiplyClick);
    bindClick(btnSubtract, &TfrmMain::btnSubtractClick);
    bindClick(btnAdd, &TfrmMain::btnAddClick);
    bindClick(btnEquals, &TfrmMain::btnEqualsClick);
    bindClick(btnArmour, &TfrmMain::btnArmourClick);
    bindClick(btnShield, &TfrmMain::btnShieldClick);
    bindClick(btnWeapon, &TfrmMain::btnWeaponClick);
    // activated, not currentIndexChanged: a selection the program sets prices nothing.
    connect(cbItems, &QComboBox::activated, this,
            [this] { guarded(this, [&] { cbItemsClick(cbItems); }); });
    // Key preview: the window sees every key before the control that has the focus.
    qApp->installEventFilter(this);
}

void TfrmMain::FormCreate(QObject*) {
    const std::string& options = optionsPath();
    pressQuality(TfrmSetup::findOption(options, "DefaultQuality"));
    setHints(isOn(TfrmSetup::findOption(options, "Hints")));
    setStayOnTop(isOn(TfrmSetup::findOption(options, "Ontop")));
    keysEnabled = isOn(TfrmSetup::findOption(options, "Keys"));
    difficultFirst = isOn(TfrmSetup::findOption(options, "ReverseList"));
    QPalette pal = lblTitle->palette();
    pal.setColor(QPalette::WindowText, captionTextColor());
    lblTitle->setPalette(pal);
    // The list comes last, so that if loading it fails, the preferences are applied and the
    // calculator is reset already.
    calc_.reset();
    // No reversal yet: the show steps make it.
    loadItems(ItemKind::Armour, false);
}

// Meant to run once, from setVisible. FormCreate loaded the list in file order, so a single
// reversal is right here; a second would undo it.
void TfrmMain::FormShow(QObject*) {
    selectHeading();
    if (difficultFirst)
        reverseItems();
}

void TfrmMain::setVisible(bool visible) {
    if (visible && !shownOnce_) {
        // The show steps run once, just before the window first becomes visible.
        shownOnce_ = true;
        // The flag is set already, so a show request arriving while FormShow runs takes the plain
        // path below and cannot reverse the list again.
        guarded(this, [this] { FormShow(this); });
        centreOnScreen(this);
        QWidget::setVisible(true);
        // Keeps the focus off the item box, which would answer arrow keys and the wheel by
        // changing the item.
        pnlDisplay->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget::setVisible(visible);
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Folding and unfolding change the window's height, so they lay out the panels through here
    // too.
    alignPanels();
}

void TfrmMain::pressQuality(int32_t value) {
    // The position is the option value: 1 checks btnMQ. cbItemsClick lists the buttons in the same
    // order, and the two must stay alike.
    SpeedButton* const buttons[] = {btnHQ, btnMQ, btnLQ};
    if (value >= 0 && value <= 2)
        buttons[value]->setChecked(true);
}

void TfrmMain::setHints(bool on) {
    setHintsShown(this, on);
}

void TfrmMain::setStayOnTop(bool on) {
    // Qualified to reach the free function; a plain call would find this member, which takes no
    // window.
    quillon::setStayOnTop(this, on);
}

bool TfrmMain::folded() const {
    // isHidden tells the panel's own state. With !isVisible, a hidden main window would count as
    // folded.
    return pnlSmith->isHidden();
}

void TfrmMain::Panel2MouseDown(QObject* sender, Qt::MouseButton button) {
    moveApp(sender, button);
}

void TfrmMain::lblTitleMouseDown(QObject* sender, Qt::MouseButton button) {
    moveApp(sender, button);
}

void TfrmMain::Panel3MouseDown(QObject* sender, Qt::MouseButton button) {
    moveApp(sender, button);
}

void TfrmMain::moveApp(QObject*, Qt::MouseButton button) {
    if (button != Qt::LeftButton)
        return;
    startWindowMove(this);
}

template <class F> void TfrmMain::calculate(F&& step) {
    // The display is refreshed in a destructor, so it also happens when `step` throws: the box
    // then shows what the calculator holds after the failure, and the exception travels on to the
    // caller's guard.
    struct ShowDisplay {
        TfrmMain* window;
        ~ShowDisplay() { window->lblBox->setText(QString::fromLatin1(window->calc_.display())); }
    } show{this};
    step();
}

void TfrmMain::digitKey(int digit) {
    calculate([&] { calc_.digit(digit); });
    pnlDisplay->setFocus();
}

void TfrmMain::btn0Click(QObject*) {
    digitKey(0);
}
void TfrmMain::btn1Click(QObject*) {
    digitKey(1);
}
void TfrmMain::btn2Click(QObject*) {
    digitKey(2);
}
void TfrmMain::btn3Click(QObject*) {
    digitKey(3);
}
void TfrmMain::btn4Click(QObject*) {
    digitKey(4);
}
void TfrmMain::btn5Click(QObject*) {
    digitKey(5);
}
void TfrmMain::btn6Click(QObject*) {
    digitKey(6);
}
void TfrmMain::btn7Click(QObject*) {
    digitKey(7);
}
void TfrmMain::btn8Click(QObject*) {
    digitKey(8);
}
void TfrmMain::btn9Click(QObject*) {
    digitKey(9);
}

void TfrmMain::btnDecimalClick(QObject*) {
    calculate([&] { calc_.decimal(); });
    pnlDisplay->setFocus();
}

void TfrmMain::btnCancelEntryClick(QObject*) {
    calculate([&] { calc_.cancelEntry(); });
    pnlDisplay->setFocus();
}

void TfrmMain::btnCancelClick(QObject*) {
    calculate([&] { calc_.cancel(); });
    pnlDisplay->setFocus();
}

void TfrmMain::Action() {
    calculate([&] { calc_.action(); });
}

void TfrmMain::operatorKey(Operation op) {
    // Two steps, each with its own refresh. If Action throws, the new operator is not taken and
    // the focus stays where it was.
    Action();
    calculate([&] { calc_.takeOperator(op); });
    pnlDisplay->setFocus();
}

void TfrmMain::btnDivideClick(QObject*) {
    operatorKey(opDivide);
}
void TfrmMain::btnMultiplyClick(QObject*) {
    operatorKey(opMultiply);
}
void TfrmMain::btnSubtractClick(QObject*) {
    operatorKey(opSubtract);
}
void TfrmMain::btnAddClick(QObject*) {
    operatorKey(opAdd);
}

void TfrmMain::btnEqualsClick(QObject*) {
    calculate([&] { calc_.equals(); });
    pnlDisplay->setFocus();
}

void TfrmMain::FormKeyDown(QObject*, int key) {
    if (!keysEnabled)
        return;
    switch (key) {
    // Backspace acts as btnCancel, not btnCancelEntry. The filter also passes its text to
    // FormKeyPress, as it does Return's, but those control characters match nothing there, so one
    // press acts once.
    case Qt::Key_Backspace:
        btnCancelClick(btnCancel);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        btnEqualsClick(btnEquals);
        break;
    default:
        break;
    }
}

void TfrmMain::FormKeyPress(QObject*, char key) {
    if (!keysEnabled)
        return;
    // Both tables must stay in digit order: '7' - '0' is 7, which picks btn7Click and btn7.
    if (key >= '0' && key <= '9') {
        void (TfrmMain::*const digits[])(QObject*) = {
            &TfrmMain::btn0Click, &TfrmMain::btn1Click, &TfrmMain::btn2Click, &TfrmMain::btn3Click,
            &TfrmMain::btn4Click, &TfrmMain::btn5Click, &TfrmMain::btn6Click, &TfrmMain::btn7Click,
            &TfrmMain::btn8Click, &TfrmMain::btn9Click};
        SpeedButton* const buttons[] = {btn0, btn1, btn2, btn3, btn4, btn5, btn6, btn7, btn8, btn9};
        (this->*digits[key - '0'])(buttons[key - '0']);
        return;
    }
    switch (key) {
    // The typed decimal key is '.' whatever separator the calculator was given; a typed comma does
    // nothing here.
    case '.':
        btnDecimalClick(btnDecimal);
        break;
    case '/':
        btnDivideClick(btnDivide);
        break;
    case '*':
        btnMultiplyClick(btnMultiply);
        break;
    case '-':
        btnSubtractClick(btnSubtract);
        break;
    case '+':
        btnAddClick(btnAdd);
        break;
    default:
        break;
    }
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    // The filter sits on the application and so sees events of all its objects. Window handles
    // that are not widgets receive key presses too; turning them away makes the cast below valid.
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
    if (key->key() == Qt::Key_F1) {
        optionsKey();
        return true;
    }
    // When the guard reports a failure the key stops here, and neither FormKeyPress nor the
    // focused control gets it. After success the control still receives the key.
    if (!guarded(this, [&] { FormKeyDown(this, key->key()); }))
        return true;
    // Keys without text, such as the arrows, and texts longer than one character do not reach
    // FormKeyPress.
    const QByteArray typed = key->text().toLatin1();
    if (typed.size() == 1 && !guarded(this, [&] { FormKeyPress(this, typed[0]); }))
        return true;
    return false;
}

void TfrmMain::readSeparator() {
    calc_.setSeparator(systemDecimalSeparator());
}

void TfrmMain::changeEvent(QEvent* event) {
    // The constructor reads the separator once; without this, a locale change would leave the
    // calculator with the old one.
    if (event->type() == QEvent::LocaleChange)
        readSeparator();
    QWidget::changeEvent(event);
}

void TfrmMain::loadItems(ItemKind kind, bool reverse) {
    StringList lines;
    lines.loadLines(itemListPath(kind)); // a failure here leaves the old list as it was
    // One repaint at the end: no half-replaced or unreversed list is ever shown.
    cbItems->setUpdatesEnabled(false);
    // Turns repainting back on however the function is left. Without it, an exception below would
    // leave the box frozen on its old picture.
    struct Resume {
        QWidget* box;
        ~Resume() { box->setUpdatesEnabled(true); }
    } resume{cbItems};
    itemModel_->replaceLines(lines);
    // The reset has invalidated the box's current index, so a row is chosen anew.
    selectHeading();
    if (reverse)
        reverseItems();
}

void TfrmMain::selectHeading() {
    // Row 0 is the heading, not an item. An empty list gets -1, Qt's value for no selection.
    cbItems->setCurrentIndex(items_.lineCount() > 0 ? 0 : -1);
}

void TfrmMain::reverseItems() {
    // The heading stays in row 0. With 4 lines, rows 1 to 3 are announced as changed; with one
    // line the range is 1 to 0 and with none 1 to -1, so editRows still calls the function but
    // emits nothing.
    itemModel_->editRows(1, items_.lineCount() - 1, reverseBelowHeading);
}

void TfrmMain::btnArmourClick(QObject*) {
    // The preference is read at each load: changing it leaves the present list as it is and counts
    // from the next one.
    loadItems(ItemKind::Armour, difficultFirst);
}

void TfrmMain::btnShieldClick(QObject*) {
    loadItems(ItemKind::Shield, difficultFirst);
}

void TfrmMain::btnWeaponClick(QObject*) {
    loadItems(ItemKind::Weapon, difficultFirst);
}

void TfrmMain::cbItemsClick(QObject*) {
    const int32_t index = cbItems->currentIndex();
    // Neither the heading (0) nor an empty selection (-1) has a price; the display keeps its
    // value.
    if (index <= 0)
        return;
    int32_t ingotValue = 0;
    // Positions in these arrays are cast to Quality and ItemKind below, so their order must match
    // those enums. With btnMQ and btnWeapon down, quality is 1 and kind is 2.
    const SpeedButton* const qualities[] = {btnHQ, btnMQ, btnLQ};
    const SpeedButton* const kinds[] = {btnArmour, btnShield, btnWeapon};
    const auto firstDown = [](const auto& buttons) {
        for (int i = 0; i < 3; ++i)
            if (buttons[i]->isChecked())
                return i;
        return -1;
    };
    const int quality = firstDown(qualities);
    // A missing quality makes the kind -1 as well, so one test covers both. The ingot value then
    // stays 0 and is still passed to itemPrice.
    const int kind = quality < 0 ? -1 : firstDown(kinds);
    if (kind >= 0) {
        // Read afresh on every pick, so an edited value counts from the next one.
        ingotValue =
            TfrmSetup::findOption(optionsPath(), ingotOptionName(static_cast<ItemKind>(kind),
                                                                 static_cast<Quality>(quality)));
    }
    pnlDisplay->setFocus();
    // Reversing rewrites the lines themselves, so the displayed row needs no translation back to
    // file order.
    const int32_t price = itemPrice(items_, index, ingotValue);
    calculate([&] { calc_.setDisplay(intToText(price)); });
}

void TfrmMain::btnCloseClick(QObject*) {
    close();
}

void TfrmMain::btnMinimizeClick(QObject*) {
    showMinimized();
}

void TfrmMain::Image1Click(QObject*) {
    if (frmSetup)
        frmSetup->exec();
}

void TfrmMain::optionsKey() {
    // The keyboard's way to the options, whatever the Keys option: the icon's click. An
    // open item list closes first, as it does for a click elsewhere.
    if (cbItems->view()->isVisible())
        cbItems->hidePopup();
    guarded(this, [this] { Image1Click(Image1); });
}

void TfrmMain::btnHideShowClick(QObject*) {
    // The panel's state changes before the resize, so that the layout run by resizeEvent already
    // sees it hidden or shown.
    if (!pnlSmith->isHidden()) {
        pnlSmith->hide();
        resize(width(), kFoldedHeight);
        // The letter stands for what the next click does, not for the present state; the
        // accessible name spells it out for screen readers.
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
