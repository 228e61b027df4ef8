#pragma once

#include "settings/stringlist.h"

#include <QAbstractListModel>

namespace quillon {

// Shows a StringList owned elsewhere as list rows, one line per row. The lines stay
// bytes; only what a view displays is decoded.
class ItemModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ItemModel(StringList& lines, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const StringList& lines() const { return lines_; }
    // Takes over all of `replacement` in one reset; `replacement` gets the old lines.
    void replaceLines(StringList& replacement);
    // While on and the list is empty, one blank row that cannot be chosen stands in for
    // the missing entries; it never becomes a line.
    void setBlankRow(bool on);
    // Lets views know that rows first..last were rewritten in place through `edit`.
    template <class F> void editRows(int first, int last, F&& edit) {
        edit(lines_);
        if (first <= last)
            emit dataChanged(index(first), index(last), {Qt::DisplayRole});
    }

private:
    StringList& lines_;
    bool blankRow_ = false;
};

} // namespace quillon
