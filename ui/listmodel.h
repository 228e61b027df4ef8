#pragma once

#include "core/listedit.h"

#include <QAbstractTableModel>
#include <QList>
#include <QUndoStack>
#include <vector>

namespace quillon {

// The rows of a list open for editing as a table, Item and Ingots, in file order. Every
// change goes through its undo stack, so each one can be undone and redone.
class ListTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ItemColumn = 0, IngotsColumn = 1 };

    explicit ListTableModel(ListDocument list, QObject* parent = nullptr);

    const ListDocument& list() const { return list_; }
    QUndoStack* undoStack() { return &undo_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // An empty item at `at`.
    void addRow(int at);
    void deleteRows(QList<int> rows);
    // Moves the row one place up (-1) or down (+1); gives where it is now.
    int moveRow(int row, int delta);
    void sortByName();
    // Spreadsheet rows or name=number lines as new rows at `at`; gives how many.
    int pasteRows(int at, const QString& text);
    QString copyRows(QList<int> rows) const;
    void setHeading(const QString& text);

signals:
    // A change, done, undone or redone, is at this row now: the view follows it there.
    void touched(int row);

private:
    friend class ListCommand;
    void putRow(int row, ListRow value);
    void putRows(int at, std::vector<ListRow> rows);
    std::vector<ListRow> takeRows(int at, int count);
    void putOrder(const std::vector<int32_t>& order);
    void relocate(int from, int to);
    // Marks repeated names anew; rows whose mark changed are repainted.
    void markRepeated();

    ListDocument list_;
    QUndoStack undo_;
    std::vector<bool> repeated_;
};

} // namespace quillon
