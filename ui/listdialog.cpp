/*
 * Lets the user edit the item list file of one kind: its heading and a table of items with their
 * ingots. The constructor loads the file into a table model, then builds the controls and connects
 * them. Buttons, the table's own keys and the menu end in handlers that change the model and then
 * put the selection back through focusCell or placeAt; undo and redo act on the model's stack, and
 * its touched signal moves the selection. The file is saved from btnListOKClick alone, after the
 * list has passed its check.
 */
#include "ui/listdialog.h"

#include "ui/foldernotice.h"
#include "ui/listmodel.h"

#include "platform/clipboard.h"
#include "platform/errorbox.h"
#include "platform/window.h"

#include <QAction>
#include <QBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

namespace quillon {

namespace {
const char* kindCaption(ItemKind kind) {
    // Indexed by the enumerator's value with no range check, so the captions must stand in the
    // order of ItemKind and a new kind needs one here.
    static const char* const captions[] = {"Armour", "Shields", "Weapons"};
    return captions[static_cast<int>(kind)];
}

std::string fileNameOf(const std::string& path) {
    // Takes whichever separator comes last, '/' or '\'. "lists/a.txt" gives "a.txt", and a path
    // without a separator comes back whole.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Ctrl+Home, Ctrl+End and the other moves with Ctrl select the row they reach, as plain
// moves do: Delete and Copy take the selection, which would otherwise stay behind on a
// row out of view. Ctrl+Space still adds a row to the selection, and Ctrl+click.
class ItemTable : public QTableView {
public:
    using QTableView::QTableView;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override {
        // The view also asks without an event, so the pointer is tested first. Ctrl must be the
        // only modifier: Ctrl+Shift+End goes to the base class, which extends the selection as
        // usual.
        if (event && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier &&
                key->key() != Qt::Key_Space)
                return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
        }
        return QTableView::selectionCommand(index, event);
    }
};

// The accessible name is given apart from the caption because the caption carries the '&' of its
// Alt letter and is shorter than what a screen reader should say. The parent owns the button.
QPushButton* makeButton(QWidget* parent, const char* name, const char* caption,
                        const char* accessible) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(QString::fromUtf8(accessible));
    return button;
}
} // namespace

// fileName_ is worked out from path_, so the class has to declare path_ before it: members are
// initialised in the order of declaration, not in the order written here.
TfrmList::TfrmList(ItemKind kind, QWidget* owner)
    : QDialog(owner), kind_(kind), path_(itemListPath(kind)), fileName_(fileNameOf(path_)) {
    setObjectName(QStringLiteral("frmList"));
    // Read before anything is built: a file that cannot be read opens nothing.
    model_ = new ListTableModel(ListDocument::open(path_), this);
    // Both values go into one arg call, so a file name that itself contains "%1" is not filled in
    // a second time.
    setWindowTitle(
        QStringLiteral("Edit list \u2013 %1 (%2)")
            .arg(QString::fromLatin1(kindCaption(kind)), QString::fromStdString(fileName_)));
    // Above the main window and the tape, also when they stay on top.
    if (owner && staysOnTop(owner->window()))
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The controls must exist before bindHandlers, which connects to them by pointer.
    buildControls();
    bindHandlers();
}

TfrmList::~TfrmList() = default;

void TfrmList::buildControls() {
    lblListHeading = new QLabel(QStringLiteral("&Heading:"), this);
    lblListHeading->setObjectName(QStringLiteral("lblListHeading"));
    edListHeading = new QLineEdit(QString::fromStdString(model_->list().heading()), this);
    edListHeading->setObjectName(QStringLiteral("edListHeading"));
    edListHeading->setAccessibleName(QStringLiteral("Heading"));
    lblListHeading->setBuddy(edListHeading);

    lblItems = new QLabel(QStringLiteral("&Items:"), this);
    lblItems->setObjectName(QStringLiteral("lblItems"));
    tblItems = new ItemTable(this);
    tblItems->setObjectName(QStringLiteral("tblItems"));
    tblItems->setAccessibleName(QStringLiteral("Items"));
    // Set before the header calls below: the header has no columns 0 and 1 to size until the view
    // knows its model. The selection model used by placeAt and selectedRows comes with it too.
    tblItems->setModel(model_);
    // Tab leaves the table for the next control instead of walking through its cells, so the
    // keyboard can reach the buttons.
    tblItems->setTabKeyNavigation(false);
    tblItems->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tblItems->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                              QAbstractItemView::DoubleClicked);
    // Fixed sizes: sizing a column or a row to its contents reads every row of a long list.
    tblItems->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    tblItems->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    // Room for a ten-digit number in the dialog's font, plus 16 pixels for the cell's margins.
    const int ingotsWidth = fontMetrics().horizontalAdvance(QStringLiteral("2147483647")) + 16;
    tblItems->horizontalHeader()->resizeSection(1, ingotsWidth);
    tblItems->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    const int rowHeight = fontMetrics().height() + 6;
    tblItems->verticalHeader()->setDefaultSectionSize(rowHeight);
    // However small the dialog is made: both columns whole, the names as wide as the
    // numbers, and some rows below the column titles. Room for four-digit row numbers and
    // the scroll bar besides.
    tblItems->setMinimumSize(3 * ingotsWidth +
                                 fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16 +
                                 style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                             7 * rowHeight);
    lblItems->setBuddy(tblItems);
    // Starts on the first row, so that the keys and buttons have a row to act on. An empty list
    // has no current cell and currentRow gives -1.
    if (model_->rowCount() > 0)
        tblItems->setCurrentIndex(model_->index(0, 0));

    btnItemAdd = makeButton(this, "btnItemAdd", "&Add", "Add an item");
    btnItemDelete = makeButton(this, "btnItemDelete", "&Delete", "Delete the selected items");
    btnItemUp = makeButton(this, "btnItemUp", "Move &up", "Move the item up");
    btnItemDown = makeButton(this, "btnItemDown", "Move do&wn", "Move the item down");
    btnItemSort = makeButton(this, "btnItemSort", "&Sort by name", "Sort the items by name");
    btnListOK = makeButton(this, "btnListOK", "OK", "OK");
    btnListOK->setDefault(true);
    btnListCancel = makeButton(this, "btnListCancel", "Cancel", "Cancel");
    // These tips name keys that eventFilter handles; the buttons have no such shortcuts
    // themselves, so a key changed there must be changed here.
    btnItemAdd->setToolTip(QStringLiteral("Insert"));
    btnItemDelete->setToolTip(QStringLiteral("Delete"));
    btnItemUp->setToolTip(QStringLiteral("Ctrl+Up"));
    btnItemDown->setToolTip(QStringLiteral("Ctrl+Down"));

    // Actions made by the undo stack enable and disable themselves as it fills and empties.
    actItemUndo = model_->undoStack()->createUndoAction(this, QStringLiteral("Undo"));
    actItemUndo->setObjectName(QStringLiteral("actItemUndo"));
    actItemUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    actItemRedo = model_->undoStack()->createRedoAction(this, QStringLiteral("Redo"));
    actItemRedo->setObjectName(QStringLiteral("actItemRedo"));
    actItemRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // An action's shortcut works only once the action belongs to a widget; added to the dialog,
    // these two serve the whole window, unlike Copy and Paste below.
    addAction(actItemUndo);
    addAction(actItemRedo);
    // Keys of the table alone: in the heading or an open cell, Ctrl+C copies the text.
    actItemCopy = new QAction(QStringLiteral("&Copy"), tblItems);
    actItemCopy->setObjectName(QStringLiteral("actItemCopy"));
    actItemCopy->setShortcut(QKeySequence::Copy);
    actItemCopy->setShortcutContext(Qt::WidgetShortcut);
    actItemPaste = new QAction(QStringLiteral("&Paste"), tblItems);
    actItemPaste->setObjectName(QStringLiteral("actItemPaste"));
    actItemPaste->setShortcut(QKeySequence::Paste);
    actItemPaste->setShortcutContext(Qt::WidgetShortcut);
    tblItems->addAction(actItemCopy);
    tblItems->addAction(actItemPaste);
    // The mouse's way to undo, copy and paste: a right click on the table.
    mnuItems = new QMenu(this);
    mnuItems->setObjectName(QStringLiteral("mnuItems"));
    mnuItems->addAction(actItemUndo);
    mnuItems->addAction(actItemRedo);
    mnuItems->addSeparator();
    mnuItems->addAction(actItemCopy);
    mnuItems->addAction(actItemPaste);
    // Makes the view emit customContextMenuRequested, which bindHandlers answers with mnuItems.
    tblItems->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {btnItemAdd, btnItemDelete, btnItemUp, btnItemDown, btnItemSort})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnListOK);
    buttons->addWidget(btnListCancel);
    auto* left = new QVBoxLayout;
    left->addWidget(lblListHeading);
    left->addWidget(edListHeading);
    left->addWidget(lblItems);
    left->addWidget(tblItems);
    auto* all = new QHBoxLayout(this);
    // The stretch of 1 gives all extra width to the table's side; the button column keeps its own.
    all->addLayout(left, 1);
    all->addLayout(buttons);
    // Each call places the second widget right after the first, so the pairs must be chained in
    // this order.
    setTabOrder(edListHeading, tblItems);
    setTabOrder(tblItems, btnItemAdd);
    setTabOrder(btnItemAdd, btnItemDelete);
    setTabOrder(btnItemDelete, btnItemUp);
    setTabOrder(btnItemUp, btnItemDown);
    setTabOrder(btnItemDown, btnItemSort);
    setTabOrder(btnItemSort, btnListOK);
    setTabOrder(btnListOK, btnListCancel);
    resize(460, 440);
    tblItems->setFocus();
}

// btnListOKClick throws when it refuses a list, and Qt does not support exceptions leaving a slot,
// so handlers are run through guarded and not connected directly. Connect a new handler the same
// way.
void TfrmList::bindHandlers() {
    const auto bind = [this](QPushButton* button, void (TfrmList::*handler)(QObject*)) {
        // The connection outlives this call, so the button and the handler are captured by value.
        connect(button, &QPushButton::clicked, this,
                [this, button, handler] { guarded(this, [&] { (this->*handler)(button); }); });
    };
    bind(btnItemAdd, &TfrmList::btnItemAddClick);
    bind(btnItemDelete, &TfrmList::btnItemDeleteClick);
    bind(btnItemUp, &TfrmList::btnItemUpClick);
    bind(btnItemDown, &TfrmList::btnItemDownClick);
    bind(btnItemSort, &TfrmList::btnItemSortClick);
    bind(btnListOK, &TfrmList::btnListOKClick);
    // Needs no undoing: edits stay in the model, and leaving this way never reaches the save in
    // btnListOKClick.
    connect(btnListCancel, &QPushButton::clicked, this, &QDialog::reject);
    tblItems->installEventFilter(this);
    connect(actItemCopy, &QAction::triggered, this,
            [this] { guarded(this, [this] { copyItems(); }); });
    connect(actItemPaste, &QAction::triggered, this,
            [this] { guarded(this, [this] { pasteItems(); }); });
    // A scroll area reports the point in its viewport's coordinates, so the viewport maps it; the
    // table itself would be off by its headers.
    connect(tblItems, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { mnuItems->popup(tblItems->viewport()->mapToGlobal(at)); });
    connect(model_, &ListTableModel::touched, this, [this](int row) {
        // Stays in the user's column. With no current cell the column is -1, which becomes 0.
        // Keyboard focus is left where it is, unlike in focusCell.
        const int column = std::max(tblItems->currentIndex().column(), 0);
        placeAt(row, column);
        tblItems->scrollTo(tblItems->currentIndex());
    });
}

int TfrmList::currentRow() const {
    return tblItems->currentIndex().isValid() ? tblItems->currentIndex().row() : -1;
}

// Gives one entry for each selected cell, so a row comes once per column and in no promised order:
// rows 2 and 3 selected give four entries. Callers must not count on the size or the order.
// Without a selection the current row stands in.
QList<int> TfrmList::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : tblItems->selectionModel()->selectedIndexes())
        rows << index.row();
    if (rows.isEmpty() && currentRow() >= 0)
        rows << currentRow();
    return rows;
}

void TfrmList::placeAt(int row, int column) {
    // The view's own setCurrentIndex reads the modifiers still held: the Ctrl of Ctrl+Z or
    // Ctrl+Down would add the row to the selection, and Delete then take both.
    tblItems->selectionModel()->setCurrentIndex(model_->index(row, column),
                                                QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
}

// Also brings the focus back from a clicked button, so the table's keys work on the cell straight
// away.
void TfrmList::focusCell(int row, int column) {
    placeAt(row, column);
    tblItems->scrollTo(model_->index(row, column));
    tblItems->setFocus();
}

void TfrmList::btnItemAddClick(QObject*) {
    // Adds below the current row, or at the end when there is none: current row 2 gives 3, an
    // empty list gives 0. Worked out before addRow, which may change both numbers.
    const int at = currentRow() < 0 ? model_->rowCount() : currentRow() + 1;
    model_->addRow(at);
    focusCell(at, ListTableModel::ItemColumn);
    // Opens the editor on the new row at once; focusCell has just made it the current one.
    tblItems->edit(tblItems->currentIndex());
}

void TfrmList::btnItemDeleteClick(QObject*) {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    // Kept from before the deletion, since the row numbers mean nothing afterwards. The selection
    // then goes to the row that moved up into the gap, or to the last one: deleting rows 3 and 4
    // of five gives min(3, 2) = 2.
    const int first = *std::min_element(rows.begin(), rows.end());
    model_->deleteRows(rows);
    if (model_->rowCount() > 0)
        focusCell(std::min(first, model_->rowCount() - 1),
                  tblItems->currentIndex().column() < 0 ? 0 : tblItems->currentIndex().column());
    else
        tblItems->setFocus();
}

// Moves the current row alone, even when several are selected, and focusCell then leaves only that
// row selected. The selection follows the row number moveRow returns; the ends of the list are not
// checked here.
void TfrmList::btnItemUpClick(QObject*) {
    const int row = currentRow();
    if (row >= 0)
        focusCell(model_->moveRow(row, -1), tblItems->currentIndex().column());
}

void TfrmList::btnItemDownClick(QObject*) {
    const int row = currentRow();
    if (row >= 0)
        focusCell(model_->moveRow(row, +1), tblItems->currentIndex().column());
}

void TfrmList::btnItemSortClick(QObject*) {
    model_->sortByName();
    // The current row is read again after the sort, not remembered from before it. A selection of
    // several rows shrinks to that one.
    if (model_->rowCount() > 0 && currentRow() >= 0)
        focusCell(currentRow(), tblItems->currentIndex().column());
}

void TfrmList::copyItems() {
    setClipboardText(model_->copyRows(selectedRows()));
}

void TfrmList::pasteItems() {
    // Pastes at the current row, not below it as Add does, or at the end when there is no current
    // row.
    const int at = currentRow() < 0 ? model_->rowCount() : currentRow();
    const int count = model_->pasteRows(at, clipboardText());
    if (count > 0) {
        focusCell(at, ListTableModel::ItemColumn);
        // Selects all the pasted rows, so that Delete or Copy takes them together: three rows
        // pasted at 4 select 4 to 6. It must come after focusCell, which leaves just the first row
        // selected; select keeps that row current.
        tblItems->selectionModel()->select(
            QItemSelection(model_->index(at, 0), model_->index(at + count - 1, 1)),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

void TfrmList::btnListOKClick(QObject*) {
    // The heading reaches the model only here, so it must go first for the check, the comparison
    // and the save to see it.
    model_->setHeading(edListHeading->text());
    if (const auto problem = model_->list().firstProblem()) {
        // A negative row means the heading. The focus is set before the throw, so the user is
        // already at the faulty place, and the dialog stays open because accept is not reached.
        if (problem->row < 0)
            edListHeading->setFocus();
        else
            focusCell(problem->row, problem->column == ListColumn::Ingots
                                        ? ListTableModel::IngotsColumn
                                        : ListTableModel::ItemColumn);
        throw Error(problem->message);
    }
    // Taken before the save and used again for the note. An unchanged list is not written but
    // still closes with OK. If the save throws, the note is not set and the dialog stays open.
    const ListChanges changes = model_->list().changes();
    if (changes.any())
        saveEditsInDataFolder([this] { model_->list().save(path_); });
    note_ = changeNote(fileName_, changes);
    accept();
}

void TfrmList::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    giveKeyboardTo(this);
}

bool TfrmList::eventFilter(QObject* watched, QEvent* event) {
    // The table's own keys while it is not editing a cell; an open editor keeps its keys.
    if (watched != tblItems || event->type() != QEvent::KeyPress || !tblItems->hasFocus())
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Drops the keypad flag, so that Insert, Delete and the arrows on the numeric keypad count as
    // the plain keys.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    // Returning true keeps the key from the table, which would otherwise act on it as well, for
    // example by moving the current cell on Ctrl+Down after the row has moved.
    const auto run = [this](void (TfrmList::*handler)(QObject*)) {
        guarded(this, [&] { (this->*handler)(tblItems); });
        return true;
    };
    if (mods == Qt::NoModifier && key->key() == Qt::Key_Insert)
        return run(&TfrmList::btnItemAddClick);
    if (mods == Qt::NoModifier && key->key() == Qt::Key_Delete)
        return run(&TfrmList::btnItemDeleteClick);
    if (mods == Qt::ControlModifier && key->key() == Qt::Key_Up)
        return run(&TfrmList::btnItemUpClick);
    if (mods == Qt::ControlModifier && key->key() == Qt::Key_Down)
        return run(&TfrmList::btnItemDownClick);
    return QDialog::eventFilter(watched, event);
}

} // namespace quillon
