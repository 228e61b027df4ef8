#include "app/itemmodel.h"

#include "platform/displaytext.h"

#include <utility>

namespace quillon {

ItemModel::ItemModel(StringList& lines, QObject* parent)
    : QAbstractListModel(parent), lines_(lines) {}

int ItemModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : lines_.lineCount();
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
    endResetModel();
}

} // namespace quillon
