// The list editor as the user works it: Ctrl+E on the main window, real keys in the
// dialog, the list shown and the tape after OK, the file's bytes after OK and Cancel.
#include "tests/support/forms.h"
#include "tests/support/keys.h"
#include "tests/support/modal.h"
#include "ui/listdialog.h"
#include "ui/listmodel.h"
#include "ui/main.h"
#include "ui/tapewindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace quillon;
using quillon::test::ModalCloser;
using quillon::test::pressKey;
using quillon::test::typeKeys;

namespace {

// Most tests here start from this list. The heading is not a table row, so Buckler is row 0. Targe
// has spaces around its "=" and "-- heavy --" has no "=", so a save that tidied either line would
// show. The file is compared byte for byte, so a change here must be carried into the rows and
// bytes expected below.
const std::string kShields = "Shields\r\nBuckler=3\r\nTarge = 5\r\n-- heavy --\r\nKite=9\r\n";

// A closed dialog may still be among the top-level widgets until it is destroyed, so it has to be
// visible to count. Null means that none is open, which a poll takes as "not yet".
TfrmList* openList() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<TfrmList*>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// SetUp leaves the main window with the shields list loaded. A test hands whileListOpen a body
// that runs while the dialog is open, then checks what is left: the file, the main window's list,
// the tape and the message boxes. EXPECT_FALSE around whileListOpen says that the body's own keys
// or clicks closed the dialog, EXPECT_TRUE that it stayed open.
class ListDialog : public test::Forms {
protected:
    // The file has to exist before Alt+S loads it. If the ASSERT fails, the test body is not run.
    void SetUp() override {
        dir.write("shields.txt", kShields);
        // Two settings show up in expected values: ReverseList=1 turns the main window's list
        // round, and SHMQ=7 is the factor in 12 * 7 = 84 below.
        start("Keys=1\r\nDefaultQuality=1\r\nSHMQ=7\r\nReverseList=1\r\n");
        // The shields list, by its key.
        ASSERT_TRUE(pressKey(Qt::Key_S, Qt::AltModifier));
    }

    // Ctrl+E on the main window, then body inside the dialog once it has the keyboard;
    // gives whether the dialog was still open when body ended, and closes it then.
    bool whileListOpen(const std::function<void(TfrmList*)>& body) {
        return whileListOpen(body, [] { EXPECT_TRUE(pressKey(Qt::Key_E, Qt::ControlModifier)); });
    }
    // The opener does not return until the dialog is closed, so body cannot simply follow it. A
    // timer set going beforehand fires in the dialog's own event loop and runs body from there. An
    // ASSERT that fails in body leaves body alone, as a lambda is its own function; the handler
    // still goes on to close the dialog.
    bool whileListOpen(const std::function<void(TfrmList*)>& body,
                       const std::function<void()>& opener) {
        bool open = false;
        bool ran = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            TfrmList* dialog = openList();
            // Visible is not enough: until the dialog is the active modal window and has the
            // focus, keys would go elsewhere. Returning leaves the timer running, so the next tick
            // tries again.
            if (!dialog || QApplication::activeModalWidget() != dialog ||
                QGuiApplication::focusWindow() != dialog->windowHandle())
                return;
            // Stopped before body runs, because body may itself run the event loop, as qWaitFor
            // does, and a further tick would start body a second time.
            poll.stop();
            ran = true;
            body(dialog);
            // Read after body may have closed the dialog, so a close has to leave the object alive
            // until this handler returns.
            open = dialog->isVisible();
            // Without this the opener would wait forever on a dialog that body left open. reject()
            // is Cancel, so edits that body left unsaved are dropped.
            if (open)
                dialog->reject();
        });
        poll.start();
        opener();
        // If no dialog came up, open is still false, which a caller would read as "closed by its
        // own keys". This check tells the two apart.
        EXPECT_TRUE(ran) << "no list editor opened";
        return open;
    }

    // Found by object name, and the helpers below use the result without a null check, so the name
    // here and in the dialog must stay the same.
    static QTableView* table(TfrmList* d) { return d->findChild<QTableView*>("tblItems"); }
    static QString cell(TfrmList* d, int row, int column) {
        return table(d)->model()->index(row, column).data().toString();
    }
    // One string per row, name and ingots joined by a bar, with their spaces kept: "Targe = 5"
    // reads "Targe | 5", the name "Targe " and the ingots " 5". A line without "=" has no ingots
    // and ends in the bar.
    static QStringList rows(TfrmList* d) {
        QStringList read;
        const QAbstractItemModel* m = table(d)->model();
        for (int r = 0; r < m->rowCount(); ++r)
            read << m->index(r, 0).data().toString() + "|" + m->index(r, 1).data().toString();
        return read;
    }
    // Index 0 is the heading, with the items below it in the order the main window shows them.
    QStringList shownItems() const {
        QStringList read;
        const auto* items = mainControl<QComboBox>("cbItems");
        for (int i = 0; i < items->count(); ++i)
            read << items->itemText(i);
        return read;
    }
    // The loop has no early exit, so the last tape window found is the one read. "no tape" keeps a
    // missing window apart from an empty tape, which gives an empty string.
    std::string lastTapeLine() const {
        TfrmTape* shown = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<TfrmTape*>(w))
                shown = t;
        if (!shown)
            return "no tape";
        const Tape& tape = shown->tape();
        return tape.size() == 0 ? std::string() : tape.line(tape.size() - 1);
    }

    // Tests read the number and the texts of the message boxes shown from here. They check the
    // size with ASSERT before reading entry 0, so a missing box fails the test instead of reading
    // past the end.
    ModalCloser boxes;
};

// Follows one new row the whole way: typed into the table, written to the file, reloaded in the
// main window, noted on the tape and priced.
TEST_F(ListDialog, ANewItemAddedByKeysIsSavedShownAndPriced) {
    EXPECT_FALSE(whileListOpen([&](TfrmList* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Edit list \u2013 Shields (shields.txt)");
        EXPECT_EQ(d->findChild<QLineEdit*>("edListHeading")->text(), "Shields");
        // File order, though the main window shows the list reversed.
        EXPECT_EQ(rows(d), QStringList({"Buckler|3", "Targe | 5", "-- heavy --|", "Kite|9"}));
        // The dialog opens with the keyboard in the table, so the keys below need no click first.
        ASSERT_EQ(QApplication::focusWidget(), table(d));
        // Goes to the last row first, so that the new row comes at the end of the list.
        ASSERT_TRUE(pressKey(Qt::Key_End, Qt::ControlModifier));
        ASSERT_TRUE(pressKey(Qt::Key_Insert));
        // The tab takes the typing from the name to the ingots and \r ends the edit. That Return
        // is used up by the cell, so OK needs another one.
        ASSERT_TRUE(typeKeys("Tower shield\t12\r"));
        EXPECT_EQ(rows(d).last(), "Tower shield|12");
        ASSERT_TRUE(pressKey(Qt::Key_Return)); // OK, the default button
    }));
    EXPECT_TRUE(boxes.boxes().empty());
    // The old bytes stand unchanged, with the new line after them in the file's own CRLF.
    EXPECT_EQ(dir.read("shields.txt"), kShields + "Tower shield=12\r\n");
    // Reloaded as the kind button loads it: reversed below the heading.
    EXPECT_EQ(shownItems(), QStringList({"Shields", "Tower shield=12", "Kite=9", "-- heavy --",
                                         "Targe = 5", "Buckler=3"}));
    EXPECT_EQ(lastTapeLine(), "shields.txt: 1 item changed");
    // Picked by keys in the list, it is priced at the shields' medium value.
    // A desktop gives the keys back to the main window; the offscreen platform does not.
    QWidget* main = mainControl("cbItems")->window();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    // The box stands on its heading after the reload, so one Down reaches "Tower shield=12".
    mainControl("cbItems")->setFocus();
    ASSERT_TRUE(pressKey(Qt::Key_Down));
    // 12 ingots at SHMQ=7 give 84.
    EXPECT_EQ(mainControl<QLabel>("lblBox")->text(), "84");
}

// Two ways of leaving the file alone: OK refused because of a bad row, and Cancel after a good
// edit.
TEST_F(ListDialog, OkStopsAtAWrongRowAndCancelLeavesTheFile) {
    EXPECT_TRUE(whileListOpen([&](TfrmList* d) {
        // The first item's ingots, typed over.
        ASSERT_TRUE(pressKey(Qt::Key_Right));
        // The space after 12 is the mistake. \r only ends the edit, and the value is not refused
        // until the Return below presses OK.
        ASSERT_TRUE(typeKeys("12 \r"));
        ASSERT_TRUE(pressKey(Qt::Key_Return));
        ASSERT_EQ(boxes.boxes().size(), 1U);
        EXPECT_EQ(boxes.boxes()[0].text, "'12 ' is not a valid integer value.");
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), table(d));
        // The cursor is put on the cell at fault, row 0 and the ingots column, so the user can
        // type over it at once.
        EXPECT_EQ(table(d)->currentIndex(), table(d)->model()->index(0, 1));
        // The row says what is wrong with it.
        EXPECT_EQ(table(d)->model()->index(0, 1).data(Qt::ToolTipRole).toString(),
                  "'12 ' is not a valid integer value");
    }));
    // whileListOpen closed the refused dialog with reject(), and that wrote nothing either.
    EXPECT_EQ(dir.read("shields.txt"), kShields);
    // Escape is Cancel.
    EXPECT_FALSE(whileListOpen([&](TfrmList*) {
        // An edit has to be pending, or Escape would have nothing to drop and the check below
        // would prove nothing.
        ASSERT_TRUE(pressKey(Qt::Key_Delete));
        ASSERT_TRUE(pressKey(Qt::Key_Escape));
    }));
    EXPECT_EQ(dir.read("shields.txt"), kShields);
}

// Another copy saves while this dialog is open: its change stays beside this one's, and
// a row both changed is named and saves nothing.
TEST_F(ListDialog, OkKeepsAnotherCopysSaveOrNamesTheRowBothChanged) {
    // Differs from kShields in Kite alone, 9 to 10, a row that the first edit below does not
    // touch.
    const std::string theirs = "Shields\r\nBuckler=3\r\nTarge = 5\r\n-- heavy --\r\nKite=10\r\n";
    EXPECT_FALSE(whileListOpen([&](TfrmList*) {
        ASSERT_TRUE(pressKey(Qt::Key_Right));
        ASSERT_TRUE(typeKeys("4\r"));
        // Written after the dialog has read the file and before OK. Any earlier and it would be
        // the text the dialog started from, with nothing to merge.
        dir.write("shields.txt", theirs);
        ASSERT_TRUE(pressKey(Qt::Key_Return));
    }));
    EXPECT_EQ(dir.read("shields.txt"),
              "Shields\r\nBuckler=4\r\nTarge = 5\r\n-- heavy --\r\nKite=10\r\n");
    // The file now holds Buckler=4, and this dialog starts from that. Writing theirs takes Buckler
    // from 4 back to 3 while the row here goes from 4 to 6, so both changed row 1. Kite is 10 on
    // both sides and is no conflict.
    EXPECT_TRUE(whileListOpen([&](TfrmList* d) {
        ASSERT_TRUE(pressKey(Qt::Key_Right));
        ASSERT_TRUE(typeKeys("6\r"));
        dir.write("shields.txt", theirs);
        ASSERT_TRUE(pressKey(Qt::Key_Return));
        ASSERT_EQ(boxes.boxes().size(), 1U);
        // Rows are counted from 1 below the heading, so table row 0 is named as 1.
        EXPECT_EQ(boxes.boxes()[0].text.toStdString(),
                  "Another copy of Quillon changed shields.txt meanwhile, in rows changed here "
                  "too (1). Nothing was saved: Cancel, then edit the list again.");
        EXPECT_TRUE(d->isVisible());
    }));
    EXPECT_EQ(dir.read("shields.txt"), theirs);
}

// Walks the undo history both ways and saves at its far end, so the file shows that the redone
// move and sort are what gets written.
TEST_F(ListDialog, UndoRedoMoveSortAndDeleteByKeys) {
    EXPECT_FALSE(whileListOpen([&](TfrmList* d) {
        ASSERT_TRUE(pressKey(Qt::Key_Delete)); // Buckler
        EXPECT_EQ(rows(d).first(), "Targe | 5");
        ASSERT_TRUE(pressKey(Qt::Key_Z, Qt::ControlModifier));
        EXPECT_EQ(rows(d).first(), "Buckler|3");
        ASSERT_TRUE(pressKey(Qt::Key_Y, Qt::ControlModifier));
        EXPECT_EQ(rows(d).first(), "Targe | 5");
        ASSERT_TRUE(pressKey(Qt::Key_Z, Qt::ControlModifier));
        // Buckler down one place, then the list sorted by name with Alt+S.
        ASSERT_TRUE(pressKey(Qt::Key_Down, Qt::ControlModifier));
        // Buckler and Targe have changed places, and the cursor went along with Buckler.
        EXPECT_EQ(rows(d)[1], "Buckler|3");
        EXPECT_EQ(table(d)->currentIndex().row(), 1);
        // In the dialog Alt+S sorts, while on the main window it loads the shields. Row 1 goes
        // from Buckler to Kite when the sort has run, which is what the wait looks for.
        ASSERT_TRUE(pressKey(Qt::Key_S, Qt::AltModifier));
        // A mnemonic clicks its button a moment later, as the button shows the press.
        EXPECT_TRUE(QTest::qWaitFor([&] { return rows(d)[1] == "Kite|9"; }));
        // The line without "=" keeps its place, row 2, and the items are sorted into the places
        // around it, rows 0, 1 and 3.
        EXPECT_EQ(rows(d), QStringList({"Buckler|3", "Kite|9", "-- heavy --|", "Targe | 5"}));
        // One undo for the sort and one for the move: each is a single step.
        ASSERT_TRUE(pressKey(Qt::Key_Z, Qt::ControlModifier));
        ASSERT_TRUE(pressKey(Qt::Key_Z, Qt::ControlModifier));
        EXPECT_EQ(rows(d), QStringList({"Buckler|3", "Targe | 5", "-- heavy --|", "Kite|9"}));
        ASSERT_TRUE(pressKey(Qt::Key_Y, Qt::ControlModifier));
        ASSERT_TRUE(pressKey(Qt::Key_Y, Qt::ControlModifier));
        ASSERT_TRUE(pressKey(Qt::Key_Return));
    }));
    // Targe was moved, not edited, so its line keeps the spaces around "=".
    EXPECT_EQ(dir.read("shields.txt"),
              "Shields\r\nBuckler=3\r\nKite=9\r\n-- heavy --\r\nTarge = 5\r\n");
    EXPECT_EQ(lastTapeLine(), "shields.txt: items reordered");
}

// The Ctrl of Ctrl+Y and Ctrl+Down is still held when the row is selected: the row that
// moved is the one selected, and Delete takes it alone.
TEST_F(ListDialog, CtrlKeysSelectTheRowTheyMoveAlone) {
    // Gives the selected row numbers, counted from 0. They are sorted because selectedRows()
    // promises no order.
    const auto selected = [](TfrmList* d) {
        QList<int> read;
        for (const QModelIndex& i : table(d)->selectionModel()->selectedRows())
            read << i.row();
        std::sort(read.begin(), read.end());
        return read;
    };
    EXPECT_FALSE(whileListOpen([&](TfrmList* d) {
        ASSERT_TRUE(pressKey(Qt::Key_Down, Qt::ControlModifier)); // Buckler to row 2
        EXPECT_EQ(selected(d), QList<int>({1}));
        ASSERT_TRUE(pressKey(Qt::Key_Z, Qt::ControlModifier));
        EXPECT_EQ(selected(d), QList<int>({0}));
        // Moves the selection off Buckler, so the redo below has to bring it back and let go of
        // Targe.
        ASSERT_TRUE(pressKey(Qt::Key_Down));                   // Targe
        ASSERT_TRUE(pressKey(Qt::Key_Y, Qt::ControlModifier)); // Buckler to row 2 again
        EXPECT_EQ(selected(d), QList<int>({1}));
        EXPECT_EQ(table(d)->currentIndex().row(), 1);
        // Buckler alone may go. Had Targe stayed selected beside it, two rows would be missing
        // below.
        ASSERT_TRUE(pressKey(Qt::Key_Delete));
        EXPECT_EQ(rows(d), QStringList({"Targe | 5", "-- heavy --|", "Kite|9"}));
        ASSERT_TRUE(pressKey(Qt::Key_Return));
    }));
    EXPECT_EQ(dir.read("shields.txt"), "Shields\r\nTarge = 5\r\n-- heavy --\r\nKite=9\r\n");
}

TEST_F(ListDialog, PastesSpreadsheetRowsAndCopiesSelectedOnes) {
    // Rows as a spreadsheet puts them on the clipboard: a tab between the columns and a line end
    // after each row.
    QGuiApplication::clipboard()->setText("Pavise\t14\r\nHeater shield\t8\r\n");
    EXPECT_FALSE(whileListOpen([&](TfrmList* d) {
        // The cursor is on Targe, and the pasted rows go in above it.
        ASSERT_TRUE(pressKey(Qt::Key_Down));
        ASSERT_TRUE(pressKey(Qt::Key_V, Qt::ControlModifier));
        EXPECT_EQ(rows(d).mid(0, 4),
                  QStringList({"Buckler|3", "Pavise|14", "Heater shield|8", "Targe | 5"}));
        // Nothing is selected in between, so this also shows that the paste leaves its own rows
        // selected. The copy ends its rows with LF, though they came with CRLF.
        ASSERT_TRUE(pressKey(Qt::Key_C, Qt::ControlModifier));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "Pavise\t14\nHeater shield\t8\n");
        ASSERT_TRUE(pressKey(Qt::Key_Return));
    }));
    EXPECT_EQ(dir.read("shields.txt"), "Shields\r\nBuckler=3\r\nPavise=14\r\nHeater shield=8\r\n"
                                       "Targe = 5\r\n-- heavy --\r\nKite=9\r\n");
    EXPECT_EQ(lastTapeLine(), "shields.txt: 2 items changed");
}

// Ctrl+End selects the last row, which Delete then takes, and Ctrl+Z from the top brings
// that row back into view.
TEST_F(ListDialog, CtrlEndThenDeleteTakesTheLastRowAndUndoShowsIt) {
    // 200 rows, so that the top and the bottom of the list are not in view together.
    std::string list = "Shields\r\n";
    for (int i = 1; i <= 200; ++i)
        list += "Shield " + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    dir.write("shields.txt", list);
    // The main window still has the list from SetUp; the key loads the new file.
    ASSERT_TRUE(pressKey(Qt::Key_S, Qt::AltModifier));
    EXPECT_TRUE(whileListOpen([&](TfrmList* d) {
        QTableView* t = table(d);
        ASSERT_TRUE(pressKey(Qt::Key_End, Qt::ControlModifier));
        ASSERT_TRUE(pressKey(Qt::Key_Delete));
        // 199 rows are left, the last at index 198. It is Shield 199, so Shield 200 was the one
        // deleted.
        EXPECT_EQ(cell(d, 198, 0), "Shield 199");
        EXPECT_EQ(cell(d, 0, 0), "Shield 1") << "Delete took a row out of view";
        // Scrolls back to the top. Otherwise the restored row would be in view anyway and the last
        // check would prove nothing.
        ASSERT_TRUE(pressKey(Qt::Key_Home, Qt::ControlModifier));
        ASSERT_TRUE(pressKey(Qt::Key_Z, Qt::ControlModifier));
        ASSERT_EQ(t->currentIndex().row(), 199);
        EXPECT_TRUE(t->viewport()->rect().contains(t->visualRect(t->currentIndex())))
            << "the undone row is out of view";
    }));
}

// Ctrl+A and Delete on a long list take the block at once, and Ctrl+Z puts it back at
// once: a removal per row repaints and re-marks the whole list each time, which on
// 100,000 rows does not end.
TEST_F(ListDialog, DeletingABlockTakesItAsOne) {
    std::string list = "Shields\r\n";
    for (int i = 1; i <= 300; ++i)
        list += "Shield " + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    dir.write("shields.txt", list);
    ASSERT_TRUE(pressKey(Qt::Key_S, Qt::AltModifier));
    EXPECT_FALSE(whileListOpen([&](TfrmList* d) {
        QAbstractItemModel* m = table(d)->model();
        // Counts the model's signals, as the rows left over would be the same whether they went as
        // a block or one by one.
        int removals = 0, insertions = 0;
        QObject::connect(m, &QAbstractItemModel::rowsRemoved, [&] { ++removals; });
        QObject::connect(m, &QAbstractItemModel::rowsInserted, [&] { ++insertions; });
        // Rows 2 to 4, and 6 to the end.
        ASSERT_TRUE(pressKey(Qt::Key_Down));
        // With the plain Down before, this selects indexes 1 to 3. The select() call then adds 5
        // to 299 without clearing them, so Shield 1 and Shield 5 are left.
        ASSERT_TRUE(pressKey(Qt::Key_Down, Qt::ShiftModifier));
        ASSERT_TRUE(pressKey(Qt::Key_Down, Qt::ShiftModifier));
        table(d)->selectionModel()->select(QItemSelection(m->index(5, 0), m->index(299, 1)),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        ASSERT_TRUE(pressKey(Qt::Key_Delete));
        EXPECT_EQ(rows(d), QStringList({"Shield 1|1", "Shield 5|5"}));
        // Two blocks with a gap between them make two removals, though 298 rows went.
        EXPECT_EQ(removals, 2);
        ASSERT_TRUE(pressKey(Qt::Key_Z, Qt::ControlModifier));
        EXPECT_EQ(insertions, 2);
        ASSERT_EQ(m->rowCount(), 300);
        // The last row of each restored block is checked, so a block put back at the wrong place
        // would show.
        EXPECT_EQ(cell(d, 3, 0), "Shield 4");
        EXPECT_EQ(cell(d, 299, 0), "Shield 300");
        ASSERT_TRUE(pressKey(Qt::Key_A, Qt::ControlModifier));
        ASSERT_TRUE(pressKey(Qt::Key_Delete));
        EXPECT_EQ(m->rowCount(), 0);
        // The whole list is one block and adds one removal to the two before.
        EXPECT_EQ(removals, 3);
        ASSERT_TRUE(pressKey(Qt::Key_Z, Qt::ControlModifier));
        ASSERT_TRUE(pressKey(Qt::Key_Return));
    }));
    EXPECT_EQ(dir.read("shields.txt"), list);
}

// The mouse alone: a right click on a row offers Undo, Redo, Copy and Paste.
TEST_F(ListDialog, TheTablesMenuUndoesCopiesAndPastesByMouse) {
    QGuiApplication::clipboard()->setText("Pavise\t14\n");
    // The left click makes the row the current one before the menu opens on it. Clicks go to the
    // window, so the point is mapped from the viewport to the dialog. Null means that no menu came
    // up.
    const auto rightClickRow = [](TfrmList* d, int row) -> QMenu* {
        QTableView* t = table(d);
        const QPoint at = t->visualRect(t->model()->index(row, 0)).center();
        QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, t->viewport()->mapTo(d, at));
        QTest::mouseClick(d->windowHandle(), Qt::RightButton, {}, t->viewport()->mapTo(d, at));
        auto* shown = d->findChild<QMenu*>("mnuItems");
        return shown && shown->isVisible() ? shown : nullptr;
    };
    // An action in a menu need not be its child, so the menu's parent is searched as well. A click
    // on a disabled entry would do nothing and fail somewhere later, hence the check that it is
    // enabled.
    const auto pick = [](QMenu* open, const char* name) {
        auto* entry = open->findChild<QAction*>(name);
        if (!entry)
            entry = open->parentWidget()->findChild<QAction*>(name);
        ASSERT_NE(entry, nullptr) << name;
        ASSERT_TRUE(open->actions().contains(entry)) << name;
        ASSERT_TRUE(entry->isEnabled()) << name;
        QTest::mouseClick(open->windowHandle(), Qt::LeftButton, {},
                          open->actionGeometry(entry).center());
    };
    EXPECT_FALSE(whileListOpen([&](TfrmList* d) {
        QMenu* open = rightClickRow(d, 1);
        ASSERT_NE(open, nullptr) << "no menu on a right click";
        EXPECT_EQ(captions(open), QStringList({"Undo", "Redo", "-", "&Copy", "&Paste"}));
        pick(open, "actItemPaste");
        EXPECT_EQ(rows(d).mid(0, 3), QStringList({"Buckler|3", "Pavise|14", "Targe | 5"}));
        // With Pavise pasted in at row 1, row 3 is "-- heavy --". It has no ingots, so it is
        // copied without a tab.
        pick(rightClickRow(d, 3), "actItemCopy");
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "-- heavy --\n");
        pick(rightClickRow(d, 0), "actItemUndo");
        EXPECT_EQ(rows(d).size(), 4);
        // Brings the pasted row back, so the file below holds Pavise.
        pick(rightClickRow(d, 0), "actItemRedo");
        QTest::mouseClick(d->findChild<QPushButton*>("btnListOK"), Qt::LeftButton);
    }));
    EXPECT_EQ(dir.read("shields.txt"),
              "Shields\r\nBuckler=3\r\nPavise=14\r\nTarge = 5\r\n-- heavy --\r\nKite=9\r\n");
}

TEST_F(ListDialog, TheDisplaysMenuOpensItToo) {
    EXPECT_TRUE(whileListOpen(
        [&](TfrmList* d) {
            EXPECT_EQ(d->windowTitle().toStdString(), "Edit list \u2013 Shields (shields.txt)");
        },
        [&] {
            // Copy, Paste if it is enabled, then the entry wanted: three presses of Down at most.
            ASSERT_NE(openDisplayMenu(), nullptr);
            // After Copy, and Paste where the clipboard holds a number.
            for (int i = 0; i < 3 && menu()->activeAction() != action("actEditList"); ++i)
                ASSERT_TRUE(pressKey(Qt::Key_Down));
            ASSERT_EQ(menu()->activeAction(), action("actEditList"));
            EXPECT_EQ(action("actEditList")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
            // This call returns when the dialog has closed, just as Ctrl+E does in the other
            // tests.
            ASSERT_TRUE(pressKey(Qt::Key_Return));
        }));
}

TEST_F(ListDialog, MarksRepeatedNamesAndLinesWithoutEquals) {
    dir.write("shields.txt", "Shields\r\nKite=9\r\n-- heavy --\r\nKITE=12\r\n");
    ASSERT_TRUE(pressKey(Qt::Key_S, Qt::AltModifier));
    EXPECT_TRUE(whileListOpen([&](TfrmList* d) {
        const QAbstractItemModel* m = table(d)->model();
        // Kite and KITE count as one name. Both rows are marked, and the tooltip is there on
        // either column.
        const QString repeated = "Another item has this name; each prices from its own number";
        EXPECT_EQ(m->index(0, 0).data(Qt::ToolTipRole).toString(), repeated);
        EXPECT_EQ(m->index(2, 1).data(Qt::ToolTipRole).toString(), repeated);
        EXPECT_TRUE(m->index(1, 0).data(Qt::FontRole).value<QFont>().italic());
        EXPECT_EQ(m->index(1, 0).data(Qt::ToolTipRole).toString(),
                  "No item: a line without \"=\", kept where it stands");
        // Renamed, the first one is no longer repeated, nor the last.
        ASSERT_TRUE(typeKeys("Kite shield\r"));
        // Renaming row 0 has to clear the mark on row 2 too, although that row was not edited.
        EXPECT_TRUE(m->index(2, 0).data(Qt::ToolTipRole).toString().isEmpty());
    }));
}

// Above the main window, and above everything when that stays on top.
TEST_F(ListDialog, OpensAboveTheMainWindow) {
    // Starts the program again, since SetUp started it without Ontop.
    start("Keys=1\r\nOntop=1\r\n");
    EXPECT_TRUE(whileListOpen([&](TfrmList* d) {
        EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
        // The window system keeps a window above its transient parent.
        EXPECT_EQ(d->windowHandle()->transientParent(),
                  mainControl("cbItems")->window()->windowHandle());
    }));
}

TEST_F(ListDialog, TabWalksEveryControlAndEachIsNamed) {
    EXPECT_TRUE(whileListOpen([&](TfrmList* d) {
        // Qualified because the local variable hides the helper of the same name, even in its own
        // initializer.
        QTableView* const table = ListDialog::table(d);
        QStringList walked;
        // Nine controls, each noted before Tab leaves it. The ninth Tab has to come round to the
        // table again, which is checked after the list of names.
        for (int i = 0; i < 9; ++i) {
            QWidget* at = QApplication::focusWidget();
            walked << at->objectName();
            EXPECT_FALSE(at->accessibleName().isEmpty()) << at->objectName().toStdString();
            ASSERT_TRUE(pressKey(Qt::Key_Tab));
        }
        EXPECT_EQ(walked, QStringList({"tblItems", "btnItemAdd", "btnItemDelete", "btnItemUp",
                                       "btnItemDown", "btnItemSort", "btnListOK", "btnListCancel",
                                       "edListHeading"}));
        // Enter presses the focused button, as Space does; from the table it is OK.
        ASSERT_EQ(QApplication::focusWidget(), table);
        ASSERT_TRUE(pressKey(Qt::Key_Tab));
        ASSERT_EQ(QApplication::focusWidget()->objectName(), "btnItemAdd");
        ASSERT_TRUE(pressKey(Qt::Key_Return));
        // One row more than the four in the file: Return pressed Add and not OK.
        EXPECT_EQ(table->model()->rowCount(), 5);
    }));
}

// Made as small as it goes, the dialog still shows both columns whole and a few rows.
TEST_F(ListDialog, AtItsSmallestTheTableShowsBothColumnsAndRows) {
    EXPECT_TRUE(whileListOpen([&](TfrmList* d) {
        // The size is held at the dialog's minimum, which is the size to be measured.
        d->resize(1, 1);
        // Lets pending layout events run, or the widths read below could be the old ones.
        QTest::qWait(0);
        QTableView* t = table(d);
        const int width = t->viewport()->width();
        EXPECT_LE(t->columnViewportPosition(1) + t->columnWidth(1), width);
        EXPECT_GE(t->columnWidth(0), t->columnWidth(1));
        EXPECT_GE(t->viewport()->height(), 4 * t->rowHeight(0));
    }));
}

TEST_F(ListDialog, TheSelectionStaysOnItsItemAndAnUnreadableListOpensNothing) {
    auto* items = mainControl<QComboBox>("cbItems");
    // OK reloads the list, and the item picked here must still be the current one afterwards.
    items->setCurrentIndex(items->findText("Targe = 5"));
    EXPECT_FALSE(whileListOpen([&](TfrmList*) {
        ASSERT_TRUE(pressKey(Qt::Key_Delete)); // Buckler
        ASSERT_TRUE(pressKey(Qt::Key_Return));
    }));
    EXPECT_EQ(items->currentText(), "Targe = 5");
    dir.remove("shields.txt");
    bool opened = false;
    // whileListOpen would report a failure when no dialog comes, which is what is wanted here.
    // This poll just remembers whether one was seen while the key was handled.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] { opened = opened || openList(); });
    poll.start(5);
    ASSERT_TRUE(pressKey(Qt::Key_E, Qt::ControlModifier));
    EXPECT_FALSE(opened);
    ASSERT_EQ(boxes.boxes().size(), 1U);
    EXPECT_EQ(boxes.boxes()[0].text.toStdString(),
              "Cannot open file " + test::local("shields.txt") + ".");
}

} // namespace
