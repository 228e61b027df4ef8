/*
 * Presents the session's lines as list rows by reading them on demand, with no copy of its own.
 * The session reports changes through the observer calls, which become model signals: beginReplace
 * and endReplace must come as a pair around a replacement, while rewritten covers rows changed in
 * place.
 */
#include "ui/itemmodel.h"

#include "platform/displaytext.h"

namespace quillon {

ItemModel::ItemModel(std::shared_ptr<ItemSession> session, QObject* parent)
    : QAbstractListModel(parent), session_(std::move(session)) {
    session_->setObserver(this);
}

ItemModel::~ItemModel() {
    session_->setObserver(nullptr);
}

int ItemModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return lines().lineCount() == 0 && blankRow_ ? 1 : lines().lineCount();
}

// With no lines, the blank row 0 meets 0 >= 0 and gets no flags, so it can be neither selected nor
// enabled.
Qt::ItemFlags ItemModel::flags(const QModelIndex& index) const {
    if (index.isValid() && index.row() >= lines().lineCount())
        return Qt::NoItemFlags;
    return QAbstractListModel::flags(index);
}

QVariant ItemModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= lines().lineCount() ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return displayText(lines().lineAt(index.row()));
}

void ItemModel::beginReplace() {
    beginResetModel();
    // Dropped inside the reset, so views never count the blank row against the new lines.
    blankRow_ = false;
}

void ItemModel::endReplace() {
    endResetModel();
}

void ItemModel::rewritten(int32_t first, int32_t last) {
    emit dataChanged(index(first), index(last), {Qt::DisplayRole});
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
