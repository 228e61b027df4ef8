/*
 * Presents a string list held by reference as view rows, decoding a line only when a view asks for
 * it. Replacing the lines or switching the blank row happens inside a model reset.
 */
#include "app/itemmodel.h"

#include "platform/displaytext.h"

#include <utility>

namespace quillon {

ItemModel::ItemModel(StringList& lines, QObject* parent)
    : QAbstractListModel(parent), lines_(lines) {}

int ItemModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    // The blank row counts only while there are no lines: with the flag on, 0 lines give 1 row and
    // 5 lines still give 5.
    return lines_.lineCount() == 0 && blankRow_ ? 1 : lines_.lineCount();
}

Qt::ItemFlags ItemModel::flags(const QModelIndex& index) const {
    if (index.isValid() && index.row() >= lines_.lineCount())
        return Qt::NoItemFlags;
    return QAbstractListModel::flags(index);
}

QVariant ItemModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= lines_.lineCount() ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return displayText(lines_.lineAt(index.row()));
}

void ItemModel::replaceLines(StringList& replacement) {
    beginResetModel();
    std::swap(lines_, replacement);
    blankRow_ = false;
    endResetModel();
}

void ItemModel::setBlankRow(bool on) {
    if (on == blankRow_)
        return;
    // A reset, not an insertion: a box that gains its first row selects it.
    beginResetModel();
    blankRow_ = on;
    endResetModel();
}

} // namespace quillon
