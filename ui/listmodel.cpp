/*
 * Serves one open list document to table views and turns each edit of its rows into an undoable
 * command. A public edit method works out the change and its reversal, then pushes both as a
 * command; QUndoStack runs redo within push, so the push itself makes the change. Commands act
 * through the private put, take and relocate methods, which wrap each change of the document in
 * the model signals Qt expects. Repeated-name marks are kept beside the document, one per row, and
 * data() reads them by row number.
 */
#include "ui/listmodel.h"

#include <QBrush>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QUndoCommand>
#include <algorithm>
#include <functional>
#include <numeric>

namespace quillon {

namespace {
// The byte count is passed along, so the conversion does not stop at a null byte.
QString text(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

const char* const kRepeatedNote = "Another item has this name; each prices from its own number";
const char* const kNoItemNote = "No item: a line without \"=\", kept where it stands";
} // namespace

// One change and its reversal, both run through the model so its views follow.
class ListCommand : public QUndoCommand {
public:
    // The closures hold row numbers rather than model indexes. These stay right because the stack
    // undoes and redoes strictly in order, so the list has the same rows whenever a closure runs
    // again.
    ListCommand(const QString& name, std::function<void()> redo, std::function<void()> undo)
        : QUndoCommand(name), redo_(std::move(redo)), undo_(std::move(undo)) {}
    void redo() override { redo_(); }
    void undo() override { undo_(); }

private:
    std::function<void()> redo_;
    std::function<void()> undo_;
};

ListTableModel::ListTableModel(ListDocument list, QObject* parent)
    : QAbstractTableModel(parent), list_(std::move(list)) {
    repeated_ = list_.repeatedNames();
}

// A valid parent is a cell, and the cells of a table have no children, so Qt must get 0 for it.
int ListTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : list_.size();
}

int ListTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant ListTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= list_.size())
        return {};
    const int row = index.row();
    const bool itemColumn = index.column() == ItemColumn;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return text(itemColumn ? list_.name(row) : list_.ingots(row));
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole: {
        // The order sets which note wins: a row that cannot be saved shows its problem even when
        // its name is also repeated.
        if (const auto problem = list_.problemOf(row))
            return text(problem->message);
        if (!list_.isItem(row))
            return QString::fromUtf8(kNoItemNote);
        if (repeated_[static_cast<std::size_t>(row)])
            return QString::fromUtf8(kRepeatedNote);
        return {};
    }
    case Qt::ForegroundRole:
        if (list_.problemOf(row))
            return QBrush(Qt::red);
        if (!list_.isItem(row))
            return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        return {};
    case Qt::BackgroundRole:
        if (list_.isItem(row) && repeated_[static_cast<std::size_t>(row)])
            return QBrush(QColor(255, 244, 196));
        return {};
    case Qt::FontRole:
        if (!list_.isItem(row)) {
            QFont font;
            font.setItalic(true);
            return font;
        }
        return {};
    default:
        return {};
    }
}

QVariant ListTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section == ItemColumn ? QStringLiteral("Item") : QStringLiteral("Ingots");
    return section + 1;
}

// Lines that are no item can be edited as well, although data() greys them.
Qt::ItemFlags ListTableModel::flags(const QModelIndex& index) const {
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool ListTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid())
        return false;
    const int row = index.row();
    const std::string typed = value.toString().toStdString();
    const std::string old = index.column() == ItemColumn ? list_.name(row) : list_.ingots(row);
    // Closing an editor without a change pushes nothing, so no empty undo step appears and the
    // redo steps survive.
    if (typed == old)
        return false;
    // The document makes the new row; the command puts it in.
    const ListRow before = list_.row(row);
    if (index.column() == ItemColumn)
        list_.setName(row, typed);
    else
        list_.setIngots(row, typed);
    const ListRow after = list_.row(row);
    // The old row goes back before the push, so that redo makes the change through putRow, with
    // its signals, the first time as every later time.
    list_.setRow(row, before);
    undo_.push(new ListCommand(
        QStringLiteral("Edit"), [this, row, after] { putRow(row, after); },
        [this, row, before] { putRow(row, before); }));
    return true;
}

void ListTableModel::addRow(int at) {
    undo_.push(new ListCommand(
        QStringLiteral("Add"), [this, at] { putRows(at, {ListRow::made({}, {})}); },
        [this, at] { takeRows(at, 1); }));
}

void ListTableModel::deleteRows(QList<int> rows) {
    // The runs below need ascending rows without duplicates. A selection of 6, 2, 3, 5, 3 becomes
    // 2, 3, 5, 6 and gives the runs (2, 2) and (5, 2).
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.isEmpty())
        return;
    // Each run of neighbouring rows goes as one block: a removal per row would re-mark
    // the whole list per row. Taken from the bottom up, put back from the top down.
    std::vector<std::pair<int, int>> runs; // first row, count
    for (const int row : rows) {
        if (!runs.empty() && runs.back().first + runs.back().second == row)
            ++runs.back().second;
        else
            runs.emplace_back(row, 1);
    }
    // Shared by both closures: redo fills it with the removed rows and undo puts them back from
    // it.
    auto taken = std::make_shared<std::vector<std::pair<int, std::vector<ListRow>>>>();
    undo_.push(new ListCommand(
        QStringLiteral("Delete"),
        [this, runs, taken] {
            taken->clear();
            // Taking the lowest block first leaves the row numbers above it valid. With (2, 2) and
            // (5, 2), rows 5 and 6 go before 2 and 3; undo reads the blocks in reverse, so 2 and 3
            // are back before 5 is used as a place.
            for (auto it = runs.rbegin(); it != runs.rend(); ++it)
                taken->emplace_back(it->first, takeRows(it->first, it->second));
        },
        [this, taken] {
            for (auto it = taken->rbegin(); it != taken->rend(); ++it)
                putRows(it->first, it->second);
        }));
}

int ListTableModel::moveRow(int row, int delta) {
    const int to = row + delta;
    // A move past either end pushes nothing and gives the row back unchanged.
    if (row < 0 || row >= list_.size() || to < 0 || to >= list_.size())
        return row;
    undo_.push(new ListCommand(
        delta < 0 ? QStringLiteral("Move up") : QStringLiteral("Move down"),
        [this, row, to] { relocate(row, to); }, [this, row, to] { relocate(to, row); }));
    return to;
}

void ListTableModel::sortByName() {
    // Each entry names the old row that lands at that place, and back is the inverse. Order 2, 0,
    // 1 gives back 1, 2, 0, which returns the rows to where they stood.
    const std::vector<int32_t> order = list_.sortedOrder();
    std::vector<int32_t> back(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        back[static_cast<std::size_t>(order[i])] = static_cast<int32_t>(i);
    undo_.push(new ListCommand(
        QStringLiteral("Sort by name"), [this, order] { putOrder(order); },
        [this, back] { putOrder(back); }));
}

int ListTableModel::pasteRows(int at, const QString& pasted) {
    // Held in a variable because the string view points into its bytes while they are parsed.
    const QByteArray utf8 = pasted.toUtf8();
    std::vector<ListRow> rows = pastedRows(std::string_view(utf8.constData(), utf8.size()));
    const int count = static_cast<int>(rows.size());
    // An empty paste must stop here: it would leave an undo step that does nothing, and putRows
    // would announce a range ending before it starts.
    if (count == 0)
        return 0;
    undo_.push(new ListCommand(
        QStringLiteral("Paste"), [this, at, rows] { putRows(at, rows); },
        [this, at, count] { takeRows(at, count); }));
    return count;
}

QString ListTableModel::copyRows(QList<int> rows) const {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return text(copiedRows(list_, std::vector<int32_t>(rows.begin(), rows.end())));
}

// The heading is no table row, so it changes without a model signal and without an undo step.
void ListTableModel::setHeading(const QString& heading) {
    list_.setHeading(heading.toStdString());
}

void ListTableModel::putRow(int row, ListRow value) {
    list_.setRow(row, std::move(value));
    emit dataChanged(index(row, 0), index(row, 1));
    markRepeated();
    emit touched(row);
}

void ListTableModel::putRows(int at, std::vector<ListRow> rows) {
    beginInsertRows({}, at, at + static_cast<int>(rows.size()) - 1);
    list_.insert(at, std::move(rows));
    endInsertRows();
    markRepeated();
    emit touched(at);
}

std::vector<ListRow> ListTableModel::takeRows(int at, int count) {
    beginRemoveRows({}, at, at + count - 1);
    std::vector<ListRow> taken = list_.remove(at, count);
    endRemoveRows();
    markRepeated();
    // Removing the last rows leaves no row at that place, so the new last row is named instead:
    // taking 4 and 5 from six rows names 3. An emptied list has no row to name.
    if (list_.size() > 0)
        emit touched(std::min(at, list_.size() - 1));
    return taken;
}

// Moving row 2 to 3 passes 4 to Qt, while moving 3 to 2 passes 2.
void ListTableModel::relocate(int from, int to) {
    // Qt names the place before which the row lands, counted before it leaves.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    list_.move(from, to);
    endMoveRows();
    emit touched(to);
}

void ListTableModel::putOrder(const std::vector<int32_t>& order) {
    emit layoutAboutToBeChanged();
    // Views keep their selection and current cell as persistent indexes. They are collected before
    // the reorder and mapped to their new rows, so they stay with the same items.
    const QModelIndexList before = persistentIndexList();
    std::vector<int32_t> placeOf(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        placeOf[static_cast<std::size_t>(order[i])] = static_cast<int32_t>(i);
    QModelIndexList after;
    for (const QModelIndex& i : before)
        after << index(placeOf[static_cast<std::size_t>(i.row())], i.column());
    list_.reorder(order);
    changePersistentIndexList(before, after);
    emit layoutChanged();
    markRepeated();
}

void ListTableModel::markRepeated() {
    std::vector<bool> now = list_.repeatedNames();
    if (now.size() == repeated_.size() && now == repeated_)
        return;
    repeated_ = std::move(now);
    // An empty list has no last row to build an index from. Otherwise the signal spans all rows,
    // limited to the roles that read the marks.
    if (!repeated_.empty())
        emit dataChanged(index(0, 0), index(list_.size() - 1, 1),
                         {Qt::BackgroundRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
}

} // namespace quillon
