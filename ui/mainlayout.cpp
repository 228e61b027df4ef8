// The main window's layout: every control with its place, size, caption, font, hint
// and the name screen readers call it by, in 96-dpi pixels.
#include "ui/main.h"

#include "ui/itembox.h"
#include "ui/itemmodel.h"
#include "ui/keypad.h"

#include "platform/desktop.h"
#include "platform/fonts.h"
#include "platform/window.h"
#include "widgets/panel.h"
#include "widgets/pictures.h"
#include "widgets/speedbutton.h"
#include "widgets/widgets.h"

#include <tuple>

namespace quillon {

namespace {
// The literal geometries below agree with these two: Panel5 is 104 - 4 = 100 wide and 171 - 17 =
// 154 high, the same result alignPanels gets, so a new size here has to be carried into them too.
constexpr int kWidth = 104;
constexpr int kHeight = 171;

QFont smallFonts(int px) {
    return pixelFont(QStringLiteral("Small Fonts"), px);
}

// In the order of their kinds and qualities.
struct GroupButton {
    const char* name;
    QRect geometry;
    const char* caption;
    // Null means the button shows its caption instead. The row holds a function and not a pixmap,
    // since a QPixmap can be made only once the application object exists; buildControls calls it
    // then.
    QPixmap (*glyph)();
    const char* hint;
};

// Row i becomes kinds_[i], which is then indexed by ItemKind, so swapping two rows would put the
// wrong button down for a kind.
const GroupButton kKinds[] = {
    {"btnArmour", {4, 5, 30, 17}, "", pictures::armour, "Select the armour list"},
    {"btnShield", {34, 5, 30, 17}, "", pictures::shield, "Select the shields list"},
    {"btnWeapon", {64, 5, 30, 17}, "", pictures::weapon, "Select the weapons list"},
};

const GroupButton kQualities[] = {
    {"btnHQ", {4, 45, 30, 15}, "HQ", nullptr, "Select High Quality multiplier"},
    {"btnMQ", {34, 45, 30, 15}, "MQ", nullptr, "Select Medium Quality multiplier"},
    {"btnLQ", {64, 45, 30, 15}, "LQ", nullptr, "Select Low Quality multiplier"},
};
} // namespace

// Parents are made before their children, and the button arrays are filled before a button is
// looked up in them. alignPanels and fitTitle work on the pointers set here.
void TfrmMain::buildControls() {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quillon"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    // Only the width is fixed; the height may still change, and alignPanels fits the panels to it.
    setFixedWidth(kWidth);
    setHintsShown(this, false);
    resize(kWidth, kHeight);

    Panel4 = makeControl<Panel>(this, "Panel4", {0, 0, kWidth, kHeight});
    Panel4->setBevels(Bevel::Raised, Bevel::None, 1);

    Panel2 = makeControl<Panel>(Panel4, "Panel2", {2, 2, 100, 13});
    Panel2->setFillRole(QPalette::Highlight);
    {
        // The system's caption colour, whether or not the window is active.
        QPalette pal = Panel2->palette();
        pal.setColor(QPalette::Highlight, activeCaptionColor());
        Panel2->setPalette(pal);
    }
    // As a child of Panel2 it inherits the palette set just above, so the same role gives it the
    // caption colour. It ends at 72 + 28 = 100, the right edge of Panel2.
    Panel3 = makeControl<Panel>(Panel2, "Panel3", {72, 0, 28, 13});
    Panel3->setFillRole(QPalette::Highlight);

    // Has no width yet: fitTitle sets it from the text.
    lblTitle = makeControl<PressLabel>(Panel2, "lblTitle", {12, 1, 0, 11});
    lblTitle->setText(QStringLiteral("Quillon"));
    lblTitle->setFont(smallFonts(9));
    {
        QPalette pal = lblTitle->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        lblTitle->setPalette(pal);
    }

    Image1 = makeControl<ImageControl>(Panel2, "Image1", {0, 0, 10, 13});
    Image1->setPixmap(pictures::transparentGlyph(pictures::options()));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setToolTip(QStringLiteral("Show options"));
    Image1->setAccessibleName(QStringLiteral("Show options"));

    btnMinimize = makeControl<SpeedButton>(Panel3, "btnMinimize", {5, 2, 10, 10});
    btnMinimize->setText(QStringLiteral("-"));
    btnMinimize->setFont(pixelFont(QStringLiteral("Arial"), 15));
    btnMinimize->setMargin(1);
    btnMinimize->setToolTip(QStringLiteral("Minimize"));
    btnMinimize->setAccessibleName(QStringLiteral("Minimize"));
    btnClose = makeControl<SpeedButton>(Panel3, "btnClose", {16, 2, 10, 10});
    btnClose->setGlyph(pictures::closeCross());
    btnClose->setMargin(1, SpeedButton::Layout::Bottom);
    btnClose->setToolTip(QStringLiteral("Close Quillon"));
    btnClose->setAccessibleName(QStringLiteral("Close Quillon"));

    Panel5 = makeControl<Panel>(Panel4, "Panel5", {2, 15, 100, 154});
    Panel5->setBevels(Bevel::None, Bevel::Lowered);

    for (const KeypadKey& key : keypad()) {
        SpeedButton* button = makeControl<SpeedButton>(Panel5, key.name, key.geometry);
        // A row with an empty caption gets no text, and one with a fontPx of 0 keeps the font it
        // inherits.
        if (*key.caption)
            button->setText(QString::fromLatin1(key.caption));
        if (key.fontPx)
            button->setFont(smallFonts(key.fontPx));
        button->setMargin(key.margin);
        button->setToolTip(QString::fromLatin1(key.hint));
        button->setAccessibleName(QString::fromLatin1(key.accessible ? key.accessible
                                                      : *key.hint    ? key.hint
                                                                     : key.caption));
        keypad_[keypadIndex(key)] = button;
    }
    // These follow the loop because keypadButton reads keypad_, which holds null until then, and
    // because this font has to replace any the row has set.
    keypadButton(keyOf(Calculator::Key::Equals))->setFont(pixelFont(QStringLiteral("Arial"), 16));
    keypadButton(keyOf(Calculator::Key::Subtract))->setGlyph(pictures::minus());
    keypadButton(keyOf(Calculator::Key::Add))->setGlyph(pictures::plus());

    pnlDisplay = makeControl<Panel>(Panel5, "pnlDisplay", {3, 2, 94, 18});
    pnlDisplay->setFillRole(QPalette::Base);
    pnlDisplay->setSunkenBorder(true);
    pnlDisplay->setFocusPolicy(Qt::ClickFocus);
    lblBox = makeControl<QLabel>(pnlDisplay, "lblBox", {3, 3, 84, 12});
    lblBox->setTextFormat(Qt::PlainText);
    lblBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblBox->setText(QStringLiteral("0"));

    pnlSmith = makeControl<Panel>(Panel5, "pnlSmith", {1, 89, 98, 64});
    pnlSmith->setBevels(Bevel::Lowered, Bevel::None);
    pnlSmith->setCaption(QStringLiteral("pnlSmith"));

    pnlSmith->setFont(smallFonts(9));
    // Both groups are exclusive, QButtonGroup's default: pressing one button releases the others
    // of its group, while kind and quality stay independent of each other.
    kindGroup = new QButtonGroup(this);
    qualityGroup = new QButtonGroup(this);
    // One loop serves both rows of buttons. The tuples hold pointers to whole arrays, so std::size
    // works, and they can share one type because both tables have three rows, as many as kinds_
    // and qualities_ hold.
    for (const auto& [group, buttons, made] :
         {std::tuple{kindGroup, &kKinds, &kinds_}, {qualityGroup, &kQualities, &qualities_}}) {
        for (std::size_t i = 0; i < std::size(*buttons); ++i) {
            const GroupButton& row = (*buttons)[i];
            SpeedButton* button = makeControl<SpeedButton>(pnlSmith, row.name, row.geometry);
            button->setCheckable(true);
            if (row.glyph)
                button->setGlyph(row.glyph());
            else
                button->setText(QString::fromLatin1(row.caption));
            button->setToolTip(QString::fromLatin1(row.hint));
            button->setAccessibleName(button->toolTip()); // its hint says what it is
            group->addButton(button);
            (*made)[i] = button;
        }
    }
    // Armour and medium quality are down at the start. setChecked emits no clicked signal, so this
    // does not act as a user's click.
    kinds_[static_cast<int>(ItemKind::Armour)]->setChecked(true);
    qualities_[static_cast<int>(Quality::Medium)]->setChecked(true);
    // Screen readers name the key that presses each; the hints stay as they are.
    for (const ChoiceKey& key : choiceKeys())
        buttonOf(key)->setAccessibleDescription(choiceKeyName(key));

    // The drop-down takes its font from the panel: set on the box itself it would make
    // the box's list at once.
    cbItems = makeControl<ItemBox>(pnlSmith, "cbItems", {4, 24, 90, 19});
    itemModel_ = new ItemModel(session_, cbItems);
    cbItems->setItemModel(itemModel_);
    cbItems->setMaxVisibleItems(12);
    cbItems->setFocusPolicy(Qt::StrongFocus);
    cbItems->setToolTip(
        QStringLiteral("Select an item from this list to put a price in the display"));
    // Its value is the chosen line.
    cbItems->setAccessibleName(QStringLiteral("Items"));

    pnlDisplay->setAccessibleName(QStringLiteral("Display"));
}

void TfrmMain::alignPanels() {
    // Until buildControls has made the panels their pointers are null and there is nothing to
    // place.
    if (!Panel4)
        return;
    Panel4->setGeometry(rect());
    // The 17 is the 15 pixels above Panel5 plus a 2-pixel border below it.
    Panel5->setGeometry(2, 15, Panel4->width() - 4, Panel4->height() - 17);
    // Keeps pnlSmith one pixel above the bottom of Panel5: at the full height 154 - 1 - 64 = 89,
    // as built, and at a window height of 151 it moves up to 69.
    pnlSmith->move(1, Panel5->height() - 1 - pnlSmith->height());
}

// Needs buildControls to have run. It measures with the font and text of the moment, so a later
// change of either calls for another run.
void TfrmMain::fitTitle() {
    lblTitle->resize(lblTitle->sizeHint().width(), 11);
}

} // namespace quillon
