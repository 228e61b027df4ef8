#pragma once

#include "core/items.h"

#include <QDialog>
#include <string>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

namespace quillon {

class ListTableModel;

// The list editor: the heading and the items of one kind's list file, edited in place
// and saved as one replacement of the file by OK. The rules live in the table's model.
class TfrmList : public QDialog {
    Q_OBJECT
public:
    // Reads the kind's list file; throws when it cannot be read, and nothing opens.
    TfrmList(ItemKind kind, QWidget* owner);
    ~TfrmList() override;

    QLabel* lblListHeading = nullptr;
    QLineEdit* edListHeading = nullptr;
    QLabel* lblItems = nullptr;
    QTableView* tblItems = nullptr;
    QPushButton* btnItemAdd = nullptr;
    QPushButton* btnItemDelete = nullptr;
    QPushButton* btnItemUp = nullptr;
    QPushButton* btnItemDown = nullptr;
    QPushButton* btnItemSort = nullptr;
    QPushButton* btnListOK = nullptr;
    QPushButton* btnListCancel = nullptr;
    QAction* actItemUndo = nullptr;
    QAction* actItemRedo = nullptr;
    QAction* actItemCopy = nullptr;
    QAction* actItemPaste = nullptr;
    QMenu* mnuItems = nullptr;

    void btnItemAddClick(QObject* sender);
    void btnItemDeleteClick(QObject* sender);
    void btnItemUpClick(QObject* sender);
    void btnItemDownClick(QObject* sender);
    void btnItemSortClick(QObject* sender);
    // Stops at the first row that cannot be saved, with its message and the focus there;
    // otherwise saves what changed and closes.
    void btnListOKClick(QObject* sender);
    void copyItems();
    void pasteItems();

    // What the tape notes of the save, "armour.txt: 3 items changed"; empty when OK
    // saved nothing.
    const std::string& note() const { return note_; }
    ListTableModel* model() const { return model_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Without a window manager nothing else gives a new window the keyboard.
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void bindHandlers();
    int currentRow() const;
    QList<int> selectedRows() const;
    // The cell becomes the current one, its row alone selected.
    void placeAt(int row, int column);
    void focusCell(int row, int column);

    ItemKind kind_;
    std::string path_;
    std::string fileName_;
    ListTableModel* model_ = nullptr;
    std::string note_;
};

} // namespace quillon
