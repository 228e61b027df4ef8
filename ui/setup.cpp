#include "ui/setup.h"

#include "core/convert.h"
#include "core/error.h"
#include "core/linereader.h"
#include "core/options.h"
#include "core/version.h"
#include "platform/errorbox.h"
#include "platform/fonts.h"
#include "platform/window.h"
#include "ui/autofile.h"
#include "ui/foldernotice.h"
#include "ui/numedit.h"
#include "widgets/pictures.h"
#include "widgets/tabcycle.h"
#include "widgets/updown.h"
#include "widgets/urllabel.h"
#include "widgets/widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QWindow>
#include <iterator>
#include <optional>

namespace quillon {

namespace {

// The ingot grid's headings: a column for each quality, a row for each kind.
struct Heading {
    const char* name;
    QRect geometry;
    const char* caption;
};
const Heading kQualityHeadings[] = {
    {"Label4", {75, 20, 57, 13}, "High Quality"},
    {"Label5", {153, 20, 72, 13}, "Medium Quality"},
    {"Label6", {248, 20, 55, 13}, "Low Quality"},
};
const Heading kKindHeadings[] = {
    {"Label1", {24, 44, 33, 13}, "Armour"},
    {"Label2", {23, 72, 34, 13}, "Shields"},
    {"Label3", {11, 100, 46, 13}, "Weapons"},
};

// One ingot value: its field, the spin button joined to it, and its option.
struct IngotField {
    TNumEdit* TfrmSetup::*field;
    const char* name;
    QPoint at;
    Option option;
    UpDown* TfrmSetup::*spin;
    const char* spinName;
};

// In the order the fields are read, written and tabbed through: row by row.
const IngotField kIngotFields[] = {
    {&TfrmSetup::edArmourHQ, "edArmourHQ", {80, 40}, option::ARHQ, &TfrmSetup::UpDown1, "UpDown1"},
    {&TfrmSetup::edArmourMQ, "edArmourMQ", {166, 40}, option::ARMQ, &TfrmSetup::UpDown4, "UpDown4"},
    {&TfrmSetup::edArmourLQ, "edArmourLQ", {252, 40}, option::ARLQ, &TfrmSetup::UpDown7, "UpDown7"},
    {&TfrmSetup::edShieldsHQ,
     "edShieldsHQ",
     {80, 68},
     option::SHHQ,
     &TfrmSetup::UpDown2,
     "UpDown2"},
    {&TfrmSetup::edShieldsMQ,
     "edShieldsMQ",
     {166, 68},
     option::SHMQ,
     &TfrmSetup::UpDown5,
     "UpDown5"},
    {&TfrmSetup::edShieldsLQ,
     "edShieldsLQ",
     {252, 68},
     option::SHLQ,
     &TfrmSetup::UpDown8,
     "UpDown8"},
    {&TfrmSetup::edWeaponsHQ,
     "edWeaponsHQ",
     {80, 96},
     option::WPHQ,
     &TfrmSetup::UpDown3,
     "UpDown3"},
    {&TfrmSetup::edWeaponsMQ,
     "edWeaponsMQ",
     {166, 96},
     option::WPMQ,
     &TfrmSetup::UpDown6,
     "UpDown6"},
    {&TfrmSetup::edWeaponsLQ,
     "edWeaponsLQ",
     {252, 96},
     option::WPLQ,
     &TfrmSetup::UpDown9,
     "UpDown9"},
};

static_assert(std::size(kIngotFields) == std::size(kKindHeadings) * std::size(kQualityHeadings));

// Screen readers call a field by its row and column headings: "Armour, High Quality".
QString ingotFieldName(std::size_t index) {
    const std::size_t columns = std::size(kQualityHeadings);
    return QStringLiteral("%1, %2").arg(QLatin1String(kKindHeadings[index / columns].caption),
                                        QLatin1String(kQualityHeadings[index % columns].caption));
}

// The four switches, in the order they are read and written.
struct Switch {
    QCheckBox* TfrmSetup::*box;
    Option option;
};
const Switch kSwitches[] = {
    {&TfrmSetup::cbHints, option::Hints},
    {&TfrmSetup::cbOnTop, option::Ontop},
    {&TfrmSetup::cbKeyIn, option::Keys},
    {&TfrmSetup::cbDifficultFirst, option::ReverseList},
};

QWidget* makePage(QTabWidget* pages, const char* name, const char* caption) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    page->setAccessibleName(QString::fromLatin1(caption));
    pages->addTab(page, QString::fromLatin1(caption));
    return page;
}

QLabel* makeLabel(QWidget* parent, const char* name, QRect geometry, const char* caption) {
    auto* label = makeControl<QLabel>(parent, name, geometry);
    label->setText(QString::fromLatin1(caption));
    return label;
}

QString text(int value) {
    return QString::fromStdString(intToText(value));
}

} // namespace

TfrmSetup::TfrmSetup(std::vector<std::string> helpLines, QWidget* parent)
    : QDialog(parent), helpLines_(std::move(helpLines)) {
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(QStringLiteral("Options"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(383, 374);
}

TfrmSetup::~TfrmSetup() = default;

void TfrmSetup::buildControls() {
    if (btnOk)
        return;
    loadClassicFaces();
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));

    btnOk = makeControl<QPushButton>(this, "btnOk", {114, 328, 75, 25});
    btnOk->setText(QStringLiteral("&Ok"));
    btnOk->setDefault(true);
    btnCancel = makeControl<QPushButton>(this, "btnCancel", {194, 328, 75, 25});
    btnCancel->setText(QStringLiteral("&Cancel"));
    PageControl1 = makeControl<QTabWidget>(this, "PageControl1", {9, 12, 365, 297});
    PageControl1->setAccessibleName(QStringLiteral("Pages"));
    Ingots = makePage(PageControl1, "Ingots", "Ingots");
    Preferences = makePage(PageControl1, "Preferences", "Preferences");
    Help = makePage(PageControl1, "Help", "Help");
    About = makePage(PageControl1, "About", "About");

    // Ingots.
    GroupBox1 = makeControl<QGroupBox>(Ingots, "GroupBox1", {12, 16, 333, 133});
    GroupBox1->setTitle(QStringLiteral("Ingot Values"));
    for (const auto* headings : {&kQualityHeadings, &kKindHeadings})
        for (const Heading& h : *headings)
            makeLabel(GroupBox1, h.name, h.geometry, h.caption);
    for (std::size_t i = 0; i < std::size(kIngotFields); ++i) {
        const IngotField& f = kIngotFields[i];
        TNumEdit* field = makeControl<TNumEdit>(GroupBox1, f.name, {f.at, QSize(30, 21)});
        field->setText(text(f.option.defaultValue));
        field->setAccessibleName(ingotFieldName(i));
        UpDown* spin =
            makeControl<UpDown>(GroupBox1, f.spinName, {f.at + QPoint(30, 0), QSize(15, 21)});
        spin->setAccessibleName(ingotFieldName(i) + QStringLiteral(" arrows"));
        spin->setRange(0, 100);
        spin->setPosition(f.option.defaultValue);
        spin->setAssociate(field);
        this->*f.field = field;
        this->*f.spin = spin;
    }
    Label7 = makeLabel(Ingots, "Label7", {40, 160, 277, 57},
                       "To calculate a price the above figures are multiplied by the number of "
                       "ingots required to make an item. Eg. A plate gorget uses 10 ingots so a "
                       "High Quality plate gorget would be priced at 18 * 10 = 180gold. (Using "
                       "default values)");
    Label7->setWordWrap(true);
    Label7->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    btnDefaultIngots = makeControl<QPushButton>(Ingots, "btnDefaultIngots", {129, 228, 100, 25});
    btnDefaultIngots->setText(QStringLiteral("Restore &Defaults"));
    btnDefaultIngots->setAccessibleName(QStringLiteral("Restore Defaults, Ingots"));

    // Preferences.
    GroupBox2 = makeControl<QGroupBox>(Preferences, "GroupBox2", {12, 16, 181, 117});
    GroupBox2->setTitle(QStringLiteral("General"));
    cbOnTop = makeControl<QCheckBox>(GroupBox2, "cbOnTop", {20, 24, 129, 17});
    cbOnTop->setText(QStringLiteral("Keep Quillon on top"));
    cbHints = makeControl<QCheckBox>(GroupBox2, "cbHints", {20, 44, 133, 17});
    cbHints->setText(QStringLiteral("Show hints"));
    cbKeyIn = makeControl<QCheckBox>(GroupBox2, "cbKeyIn", {20, 64, 133, 17});
    cbKeyIn->setText(QStringLiteral("Enable keyboard input"));
    cbDifficultFirst = makeControl<QCheckBox>(GroupBox2, "cbDifficultFirst", {20, 84, 133, 17});
    cbDifficultFirst->setText(QStringLiteral("Difficult items first"));
    btnDefaultPrefs = makeControl<QPushButton>(Preferences, "btnDefaultPrefs", {129, 228, 100, 25});
    btnDefaultPrefs->setText(QStringLiteral("Restore &Defaults"));
    btnDefaultPrefs->setAccessibleName(QStringLiteral("Restore Defaults, Preferences"));
    rgQuality = makeControl<QGroupBox>(Preferences, "rgQuality", {208, 16, 137, 117});
    rgQuality->setTitle(QStringLiteral("Default quality"));
    auto* qualityGroup = new QButtonGroup(rgQuality);
    const char* const qualities[] = {"High", "Medium", "Low"};
    for (int i = 0; i < 3; ++i) {
        // The items share the group's height below its caption evenly.
        quality_[i] = makeControl<QRadioButton>(rgQuality, qualities[i], {8, 20 + i * 31, 121, 17});
        quality_[i]->setText(QString::fromLatin1(qualities[i]));
        qualityGroup->addButton(quality_[i], i);
    }
    // The preferences start at their defaults, the values Restore Defaults brings back.
    btnDefaultPrefsClick(this);

    // Help.
    AutoFile1 = makeControl<TAutoFile>(Help, "AutoFile1", {16, 16, 325, 233});
    AutoFile1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    AutoFile1->showFile(helpPath(), std::move(helpLines_));
    AutoFile1->setAccessibleName(QStringLiteral("Help text"));

    // About: nothing here takes the focus.
    Image1 = makeControl<QLabel>(About, "Image1", {57, 24, 243, 61});
    Image1->setAccessibleName(QStringLiteral("Quillon, version ") + QString::fromUtf8(kVersion));
    Label11 = makeLabel(About, "Label11", {24, 196, 309, 29},
                        "Please email all comments, bug reports, suggestions for improvement etc. "
                        "to:");
    Label11->setWordWrap(true);
    Label11->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    URLLabel1 = makeControl<URLLabel>(About, "URLLabel1", {117, 228, 122, 13});
    URLLabel1->setText(QString::fromUtf8(kMailAddress));
    URLLabel1->adjustSize();

    // Push buttons other than OK take Enter while they have the focus; OK takes it
    // from every other control.
    for (QPushButton* button : {btnCancel, btnDefaultIngots, btnDefaultPrefs})
        button->setAutoDefault(true);
    btnOk->setFocus();

    PageControl1->setCurrentWidget(Help);
    // The logo needs a serif face of its own; painting it waits until the page is opened.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (PageControl1->currentWidget() == About && Image1->pixmap().isNull())
            Image1->setPixmap(pictures::logo(QString::fromUtf8(kVersion)));
    });

    const auto bindClick = [this](QPushButton* button, void (TfrmSetup::*handler)(QObject*)) {
        connect(button, &QPushButton::clicked, this,
                [this, button, handler] { guarded(this, [&] { (this->*handler)(button); }); });
    };
    bindClick(btnOk, &TfrmSetup::btnOkClick);
    bindClick(btnCancel, &TfrmSetup::btnCancelClick);
    bindClick(btnDefaultIngots, &TfrmSetup::btnDefaultIngotsClick);
    bindClick(btnDefaultPrefs, &TfrmSetup::btnDefaultPrefsClick);
}

std::vector<std::string> TfrmSetup::readHelp() {
    try {
        std::vector<std::string> lines;
        readTextFile(helpPath(), lines);
        return lines;
    } catch (const std::exception& e) {
        // The message names the viewer's file property, as for any failed property.
        throw Error(std::string("Error reading AutoFile1.FileName: ") + e.what());
    }
}

void TfrmSetup::setOwner(QWidget* owner, PreferenceHooks hooks) {
    owner_ = owner;
    hooks_ = std::move(hooks);
}

int TfrmSetup::qualityIndex() const {
    for (int i = 0; i < 3; ++i)
        if (quality_[i]->isChecked())
            return i;
    return -1;
}

void TfrmSetup::setQualityIndex(int index) {
    QButtonGroup* group = quality_[0]->group();
    if (index >= 0 && index <= 2) {
        quality_[index]->setChecked(true);
        return;
    }
    // An exclusive group cannot uncheck its last button.
    group->setExclusive(false);
    for (QRadioButton* button : quality_)
        button->setChecked(false);
    group->setExclusive(true);
}

void TfrmSetup::FormShow(QObject*) {
    const Options options = Options::read(optionsPath());
    // A bad value is reported once every other key is read: stopping at it would leave
    // the controls after it as they were, and OK would write those over the file.
    std::optional<InvalidInteger> firstBad;
    const auto read = [&](const Option& option, const auto& show) {
        try {
            show(options.get(option));
        } catch (const InvalidInteger& bad) {
            if (!firstBad)
                firstBad = bad;
        }
    };
    for (const IngotField& f : kIngotFields)
        read(f.option, [&](int32_t value) { (this->*f.field)->setText(text(value)); });
    read(option::DefaultQuality, [&](int32_t value) { setQualityIndex(std::clamp(value, -1, 2)); });
    for (const Switch& s : kSwitches)
        read(s.option, [&](int32_t value) { (this->*s.box)->setChecked(value == 1); });
    if (firstBad)
        throw *firstBad;
}

Options TfrmSetup::controlValues(const std::function<void(TNumEdit*)>& refused) const {
    Options values;
    for (const IngotField& f : kIngotFields) {
        TNumEdit* field = this->*f.field;
        try {
            values.set(f.option, textToInt(field->text().toStdString()));
        } catch (const InvalidInteger&) {
            refused(field);
        }
    }
    values.set(option::DefaultQuality, qualityIndex());
    for (const Switch& s : kSwitches)
        values.set(s.option, (this->*s.box)->isChecked() ? 1 : 0);
    return values;
}

void TfrmSetup::btnOkClick(QObject*) {
    // Every field is read before anything is applied or written: a refused one shows
    // its message with the focus on it, and nothing changes.
    const Options chosen = controlValues([this](TNumEdit* field) {
        PageControl1->setCurrentWidget(Ingots);
        field->setFocus(Qt::OtherFocusReason);
        throw;
    });
    const int quality = qualityIndex();
    const bool hints = cbHints->isChecked();
    const bool onTop = cbOnTop->isChecked();
    const bool keys = cbKeyIn->isChecked();
    const bool difficult = cbDifficultFirst->isChecked();
    // The one step that can fail comes first, so a file that cannot be written leaves
    // the main window as it was too; only where the folder takes no file at all does the
    // session go on with what was chosen. Only what was changed here, or what the file
    // lacks, is written: another copy's save since the showing keeps the rest.
    saveInDataFolder(this, [&] { chosen.saveChanged(optionsPath(), shown_); });
    const auto apply = [](const auto& hook, auto value) {
        if (hook)
            hook(value);
    };
    apply(hooks_.quality, quality);
    apply(hooks_.hints, hints);
    apply(hooks_.stayOnTop, onTop);
    apply(hooks_.keys, keys);
    apply(hooks_.difficultFirst, difficult);
    accept();
}

void TfrmSetup::btnCancelClick(QObject*) {
    reject();
}

void TfrmSetup::btnDefaultIngotsClick(QObject*) {
    for (const IngotField& f : kIngotFields)
        (this->*f.field)->setText(text(f.option.defaultValue));
}

void TfrmSetup::btnDefaultPrefsClick(QObject*) {
    for (const Switch& s : kSwitches)
        (this->*s.box)->setChecked(s.option.defaultValue == 1);
    setQualityIndex(option::DefaultQuality.defaultValue);
}

void TfrmSetup::setVisible(bool visible) {
    if (!visible) {
        const bool wasShown = isVisible();
        if (wasShown)
            place_.keep(this);
        QDialog::setVisible(false);
        if (wasShown)
            giveKeyboardTo(owner_);
        return;
    }
    buildControls();
    // Every showing reloads the controls from the file; a failure leaves the rest as
    // they were and the dialog opens all the same.
    guarded(owner_ ? owner_.data() : this, [this] { FormShow(this); });
    // What OK compares the controls with: what this showing put in them, or what they
    // kept where it could not read the file. A field that holds no number counts as
    // changed whatever it holds at OK.
    shown_ = controlValues([](TNumEdit*) {});
    // On the screen of the window it opens over, or where the user left it.
    place_.restore(this, owner_);
    if (owner_) {
        // Above its owner, also when that one stays on top.
        winId();
        windowHandle()->setTransientParent(owner_->windowHandle());
    }
    QDialog::setVisible(true);
}

QList<QWidget*> TfrmSetup::tabStops() const {
    QList<QWidget*> stops = {btnOk, btnCancel, PageControl1};
    for (const IngotField& f : kIngotFields)
        stops << this->*f.field;
    stops << btnDefaultIngots << cbOnTop << cbHints << cbKeyIn << cbDifficultFirst
          << btnDefaultPrefs << rgQuality << AutoFile1;
    return stops;
}

bool TfrmSetup::focusNextPrevChild(bool next) {
    // Qt's own chain cannot hold this order: it treats the page control and the radio
    // group as blocks and splits the cycle when they are linked onward.
    return moveAlongTabStops(tabStops(), next) || QDialog::focusNextPrevChild(next);
}

void TfrmSetup::keyPressEvent(QKeyEvent* event) {
    // No button answers Escape.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    // Ctrl+Tab and Ctrl+Shift+Tab turn the pages from wherever the focus is; inside the
    // page control it turns them itself.
    const bool ctrl = (event->modifiers() & ~Qt::ShiftModifier) == Qt::ControlModifier;
    if (ctrl && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        const bool back = event->key() == Qt::Key_Backtab || event->modifiers() & Qt::ShiftModifier;
        const int count = PageControl1->count();
        PageControl1->setCurrentIndex((PageControl1->currentIndex() + (back ? count - 1 : 1)) %
                                      count);
        return;
    }
    QDialog::keyPressEvent(event);
}

int32_t TfrmSetup::findOption(const std::string& fileName, const std::string& optionName) {
    return quillon::findOption(fileName, optionName);
}

void TfrmSetup::saveOption(const std::string& fileName, const std::string& optionName,
                           int32_t value) {
    quillon::saveOption(fileName, optionName, value);
}

} // namespace quillon
