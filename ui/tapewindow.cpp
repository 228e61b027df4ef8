/*
 * Shows the price tape in a frameless window docked beside the main window, where its lines can be
 * copied, cleared and saved. The tape itself gathers lines whether or not the window has been
 * shown; once the list exists, TapeModel passes the tape's changes on to it as row signals.
 * Showing goes through follow(), which weighs the wish held in wanted_ against whether the docked
 * window is on screen, so dockTo() has to name that window first. Controls are built at the first
 * showing, and the methods that can run earlier test for them.
 */
#include "ui/tapewindow.h"

#include "core/datafile.h"
#include "core/error.h"
#include "core/options.h"
#include "core/readfile.h"

#include "platform/clipboard.h"
#include "platform/datafolder.h"
#include "platform/dialogstack.h"
#include "platform/displaytext.h"
#include "platform/errorbox.h"
#include "platform/fonts.h"
#include "platform/onscreen.h"
#include "platform/savedialog.h"
#include "platform/separator.h"
#include "platform/window.h"
#include "ui/foldernotice.h"
#include "widgets/announce.h"
#include "widgets/panel.h"
#include "widgets/pictures.h"
#include "widgets/speedbutton.h"
#include "widgets/widgets.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListView>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

namespace quillon {

TapeModel::TapeModel(Tape& tape, QObject* parent) : QAbstractListModel(parent), tape_(tape) {
    tape_.setObserver(this);
}

// Unregisters itself, as the tape would otherwise keep a pointer to a destroyed observer. The tape
// must therefore still exist here.
TapeModel::~TapeModel() {
    tape_.setObserver(nullptr);
}

int TapeModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(tape_.size());
}

QVariant TapeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // The tooltip carries the whole line because the list elides long ones in the middle and has
    // no horizontal scroll bar.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::AccessibleTextRole)
        return QString::fromStdString(tape_.line(std::size_t(index.row())));
    return {};
}

// Each begin call must come before the tape changes and its end call after, since rowCount() reads
// the tape's size live and the view compares the two. One line arrives at a time, so the first and
// last row are the same.
void TapeModel::beginAppend(int row) {
    beginInsertRows({}, row, row);
}
void TapeModel::endAppend() {
    endInsertRows();
}
void TapeModel::beginDropFirst() {
    beginRemoveRows({}, 0, 0);
}
void TapeModel::endDropFirst() {
    endRemoveRows();
}
void TapeModel::beginClear() {
    beginResetModel();
}
void TapeModel::endClear() {
    endResetModel();
}

namespace {
QFont smallFonts(int px) {
    return pixelFont(QStringLiteral("Small Fonts"), px);
}

// Item descriptions are shown as the item list shows them.
std::string shownText(std::string_view bytes) {
    return displayText(bytes).toStdString();
}
} // namespace

TfrmTape::TfrmTape()
    : tape_(shownText), kept_(tape_, localPath(kKeptTapeFile),
                              [this](const std::string& message) { reportKeptFailure(message); }) {
    setObjectName(QStringLiteral("frmTape"));
    setWindowTitle(QStringLiteral("Price tape"));
    // No title bar and no taskbar entry: it belongs to the main window. It never takes
    // the keyboard: clicks on its lines and buttons leave the keys with the calculator.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // A tape still showing does not count as an open window, so closing the main window can end
    // the event loop.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedWidth(kWidth);
    // The height only holds until place() gives the tape the main window's height.
    resize(kWidth, 171);
}

// Runs in follow() just before the window is shown; pnlTape being set marks the work as done, so
// later showings return at once.
void TfrmTape::buildControls() {
    if (pnlTape)
        return;
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    pnlTape = makeControl<Panel>(this, "pnlTape", rect());
    pnlTape->setBevels(Bevel::Raised, Bevel::None, 1);

    btnTapeClose = makeControl<SpeedButton>(pnlTape, "btnTapeClose", {kWidth - 14, 4, 10, 10});
    btnTapeClose->setGlyph(pictures::closeCross());
    btnTapeClose->setMargin(1, SpeedButton::Layout::Bottom);
    btnTapeClose->setToolTip(QStringLiteral("Close the price tape"));
    btnTapeClose->setAccessibleName(btnTapeClose->toolTip());

    lstTape = makeControl<QListView>(pnlTape, "lstTape", {});
    lstTape->setFont(smallFonts(9));
    lstTape->setUniformItemSizes(true);
    lstTape->setSelectionMode(QAbstractItemView::SingleSelection);
    lstTape->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstTape->setTextElideMode(Qt::ElideMiddle);
    lstTape->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstTape->setAccessibleName(QStringLiteral("Price tape"));
    model_ = new TapeModel(tape_, this);
    lstTape->setModel(model_);
    // The keys stay with the calculator, so a chosen line is copied by the pointer.
    actTapeCopyLine = new QAction(QStringLiteral("Copy line"), lstTape);
    actTapeCopyLine->setObjectName(QStringLiteral("actTapeCopyLine"));
    lstTape->addAction(actTapeCopyLine);
    lstTape->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(actTapeCopyLine, &QAction::triggered, this,
            [this] { guarded(this, [&] { actTapeCopyLineExecute(actTapeCopyLine); }); });

    btnTapeCopy = makeControl<SpeedButton>(pnlTape, "btnTapeCopy", {});
    btnTapeCopy->setText(QStringLiteral("Copy all"));
    btnTapeCopy->setFont(smallFonts(9));
    btnTapeClear = makeControl<SpeedButton>(pnlTape, "btnTapeClear", {});
    btnTapeClear->setText(QStringLiteral("Clear"));
    btnTapeClear->setFont(smallFonts(9));
    btnTapeSave = makeControl<SpeedButton>(pnlTape, "btnTapeSave", {});
    btnTapeSave->setText(QStringLiteral("Save\u2026"));
    btnTapeSave->setFont(smallFonts(9));
    btnTapeSave->setToolTip(QStringLiteral("Save the price tape as text or CSV (Ctrl+S)"));
    btnTapeSave->setAccessibleDescription(btnTapeSave->toolTip());
    for (SpeedButton* button : {btnTapeCopy, btnTapeClear, btnTapeSave})
        button->setAccessibleName(button->text());

    connect(btnTapeCopy, &QAbstractButton::clicked, this,
            [this] { guarded(this, [&] { btnTapeCopyClick(btnTapeCopy); }); });
    connect(btnTapeClear, &QAbstractButton::clicked, this,
            [this] { guarded(this, [&] { btnTapeClearClick(btnTapeClear); }); });
    connect(btnTapeSave, &QAbstractButton::clicked, this,
            [this] { guarded(this, [&] { btnTapeSaveClick(btnTapeSave); }); });
    connect(btnTapeClose, &QAbstractButton::clicked, this,
            [this] { guarded(this, [&] { btnTapeCloseClick(btnTapeClose); }); });
    // Connected after setModel(), so the list has taken in the new row before it is scrolled to
    // the end.
    connect(model_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int, int last) {
                showNewest();
                // A hidden tape is not read out.
                if (isVisible())
                    announceRow(lstTape, last);
            });
    layOut();
}

// Left to the QObject base as a child, the model would be destroyed after the member tape_, which
// its destructor still calls.
TfrmTape::~TfrmTape() {
    // The model goes before the tape it watches.
    delete model_;
}

void TfrmTape::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

// Resize events can come before the controls exist, hence the test; buildControls() calls this
// itself once they do.
void TfrmTape::layOut() {
    if (!pnlTape)
        return;
    const int h = height();
    pnlTape->setGeometry(rect());
    // The list keeps 16 pixels above it for the close button and 21 below for the button row. At
    // height 171 it is 134 high and ends at 150, and the buttons run from 152 to 167.
    lstTape->setGeometry(4, 16, kWidth - 8, h - 16 - 21);
    btnTapeCopy->setGeometry(4, h - 19, 50, 15);
    btnTapeClear->setGeometry(56, h - 19, 40, 15);
    btnTapeSave->setGeometry(98, h - 19, 40, 15);
}

void TfrmTape::showNewest() {
    if (lstTape)
        lstTape->scrollToBottom();
}

void TfrmTape::btnTapeCopyClick(QObject*) {
    setClipboardText(QString::fromStdString(tape_.plainText()));
}

void TfrmTape::actTapeCopyLineExecute(QObject*) {
    // With no line chosen the index is invalid and the clipboard keeps what it had.
    const QModelIndex chosen = lstTape->currentIndex();
    if (chosen.isValid())
        setClipboardText(chosen.data(Qt::DisplayRole).toString());
}

void TfrmTape::btnTapeClearClick(QObject*) {
    tape_.clear();
}

void TfrmTape::btnTapeSaveClick(QObject*) {
    // Over the main window, which has the keys and gets them back when the dialog closes.
    QWidget* owner = main_ ? main_.data() : this;
    // In the player's Documents, then where the player last saved.
    const QString folder = saveFolder_.isEmpty() ? documentsFolder() : saveFolder_;
    const std::string name =
        askSaveName(owner, QStringLiteral("Save the price tape"), folder,
                    {{QStringLiteral("Text (*.txt)"), QStringLiteral("txt")},
                     {QStringLiteral("CSV for a spreadsheet (*.csv)"), QStringLiteral("csv")}},
                    ownFileRefusal);
    if (name.empty())
        return;
    const QString chosen = QString::fromStdString(name);
    // The name's ending picks the format, not the filter chosen in the dialog: "prices.CSV" is
    // written as CSV, "prices.csv.txt" as plain text.
    const bool csv = chosen.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    try {
        saveFile(name,
                 csv ? tapeCsvFile(tape_.entries(), systemDecimalSeparator())
                     : tapePlainFile(tape_.entries()),
                 InPlace::Refused);
    } catch (const Error& failure) {
        // The message names the chosen file as the dialog gave it, in UTF-8, whatever its
        // letters; shown as the data files' text is, it would be in the code page.
        showNotice(owner, QString::fromUtf8(failure.what()));
        return;
    }
    // Reached only after a successful write, so a cancelled or failed save leaves the next
    // dialog's starting folder unchanged.
    saveFolder_ = QFileInfo(chosen).absolutePath();
}

// Returns the refusal text when the path is one of the program's own files, and an empty string
// when none matches.
QString TfrmTape::ownFileRefusal(const QString& path) {
    const QFileInfo chosen(path);
    QStringList own{QString::fromLatin1(kKeptTapeFile)};
    for (const char* name : kDataFiles)
        own << QString::fromLatin1(name);
    // The own files are looked up in the current directory, which start-up has set to the data
    // folder; changing directory later would make this check look in the wrong place.
    const QDir data = QDir::current();
    const Qt::CaseSensitivity letterCase =
        namesDifferInCase() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (const QString& name : own) {
        const QFileInfo file(data.filePath(name));
        // An existing file is compared by canonical path, so a symbolic link elsewhere that leads
        // to a data file is refused too. A path that does not exist yet has no canonical form, so
        // its folder and name are compared instead, which also protects a data file not yet
        // created.
        const bool same = chosen.exists() ? chosen.canonicalFilePath() == file.canonicalFilePath()
                                          : chosen.absoluteDir() == data &&
                                                chosen.fileName().compare(name, letterCase) == 0;
        if (same)
            return QStringLiteral("%1 is one of Quillon's own files. Save the price tape under "
                                  "another name or in another folder.")
                .arg(QDir::toNativeSeparators(chosen.absoluteFilePath()));
    }
    return {};
}

void TfrmTape::keepFromStart(bool on) {
    if (on)
        kept_.startSession();
}

void TfrmTape::setKeepTape(bool on) {
    saveInDataFolder(main_ ? main_.data() : this, [on] {
        Options changed;
        changed.set(option::KeepTape, on ? 1 : 0);
        changed.save(optionsPath());
    });
    if (on) {
        keptFailure_.worked();
        kept_.turnOn();
    } else {
        kept_.turnOff();
    }
}

// The message is copied, as the reference may be gone when the timer fires, and the owner is
// looked up only then. With this window as the timer's context, destroying it first drops the
// report.
void TfrmTape::reportKeptFailure(const std::string& message) {
    // The tape is kept beside what the user does: its failure leaves the keys where they
    // go, so the sum being typed comes out whole. Shown once the step that met it ended.
    QTimer::singleShot(0, this, [this, message] {
        QWidget* owner = main_ ? main_.data() : this;
        keptFailure_.report(owner, message);
    });
}

void TfrmTape::btnTapeCloseClick(QObject*) {
    // The tape is hidden before the signal goes out, so whoever hears it finds the new state in
    // place.
    setWanted(false);
    emit closedByUser();
}

void TfrmTape::dockTo(QWidget* main) {
    if (main_)
        main_->removeEventFilter(this);
    delete screenWatch_;
    main_ = main;
    if (main_) {
        main_->installEventFilter(this);
        // What the window system does with the main window, not what was asked of it: a
        // minimise that nothing carries out leaves it, and the tape, on screen.
        screenWatch_ = new QObject(this);
        watchOnScreen(main_, screenWatch_, [this] { follow(); });
        // The keys stay with the main window; Ctrl+S there saves the tape shown beside it.
        auto* save = new QShortcut(QKeySequence::Save, main_);
        save->setObjectName(QStringLiteral("keyTapeSave"));
        // Until the first showing btnTapeSave is null, and a hidden tape is not saved, so the key
        // does nothing in either case.
        connect(save, &QShortcut::activated, this, [this] {
            if (isVisible() && btnTapeSave)
                btnTapeSave->click();
        });
    }
    follow();
}

// Records the wish apart from the visibility: a tape hidden because the main window left the
// screen comes back with it.
void TfrmTape::setWanted(bool on) {
    wanted_ = on;
    follow();
}

void TfrmTape::place() {
    // The right edge of a QRect is its last column, hence the 1 added. A main window at x 1500 and
    // 420 wide has its right at 1919, so the tape would start at 1920; if the work area also ends
    // at 1919 it goes to the left side, at 1500 less kWidth.
    const QRect beside = main_->geometry();
    int left = beside.right() + 1;
    if (const QScreen* screen = main_->screen()) {
        const QRect area = screen->availableGeometry();
        if (left + kWidth - 1 > area.right())
            left = beside.left() - kWidth;
    }
    setGeometry(left, beside.top(), kWidth, beside.height());
}

// Brings the window in line with the current state and can be called at any time; a repeated call
// with nothing changed shows nothing anew. Call it after changing the main window's stay-on-top
// setting, as no event watched here reports that.
void TfrmTape::follow() {
    const bool shown = wanted_ && main_ && onScreen(main_);
    if (!shown) {
        if (isVisible())
            hide();
        return;
    }
    // Comes before the visibility test below, so that if changing the setting hides the window,
    // the same call shows it again.
    if (staysOnTop(this) != staysOnTop(main_))
        setStayOnTop(this, staysOnTop(main_));
    place();
    if (!isVisible()) {
        // Noted before the showing, which may move the activation; a main window that was not
        // active beforehand is not brought forward.
        const bool mainActive = main_->isActiveWindow();
        buildControls();
        showUnderDialogs(this);
        // Showing the tape leaves the keys with the calculator.
        if (mainActive && !main_->isActiveWindow())
            main_->activateWindow();
        // Lines added before the list was built raised no row signal, so the first showing has to
        // scroll by itself.
        showNewest();
    }
}

// Only moves and resizes are handled here, as leaving and returning to the screen comes through
// watchOnScreen(). The event is passed on, so the main window still gets it.
bool TfrmTape::eventFilter(QObject* watched, QEvent* event) {
    if (watched == main_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quillon
