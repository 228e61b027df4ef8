#pragma once

#include "core/items.h"

#include <QAbstractListModel>
#include <memory>

namespace quillon {

// Shows the lines of an item session as list rows, one line per row, and follows its
// changes. The lines stay bytes; only what a view displays is decoded.
class ItemModel : public QAbstractListModel, public ItemListObserver {
    Q_OBJECT
public:
    ItemModel(std::shared_ptr<ItemSession> session, QObject* parent = nullptr);
    ~ItemModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const StringList& lines() const { return session_->lines(); }
    void beginReplace() override;
    void endReplace() override;
    void rewritten(int32_t first, int32_t last) override;
    // While on and the list is empty, one blank row that cannot be chosen stands in for
    // the missing entries; it never becomes a line.
    void setBlankRow(bool on);

private:
    // Held with the window that loads it, so the lines live as long as the rows.
    std::shared_ptr<ItemSession> session_;
    bool blankRow_ = false;
};

} // namespace quillon
