// The standard error box, the fatal box and the guard every handler runs through.
#include "core/error.h"
#include "platform/errorbox.h"
#include "tests/support/modal.h"

#include <QAbstractButton>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quillon;
using quillon::test::ModalCloser;

namespace {

// A message as the bytes handed to boxText, and the box's text expected from it. Both are plain
// chars, since a message may hold bytes that are no UTF-8; only the shown side is decoded as UTF-8
// for the comparison.
struct FullStopRow {
    const char* message;
    const char* shown;
};

// Only the last character decides. The dash (0x2D) and the slash (0x2F) sit on either side of the
// point (0x2E), so those two rows pin the boundary: the dash gets no full stop, the slash does. An
// empty message has no last character and stays empty.
TEST(ErrorBox, FullStopIsAddedOnlyAfterCharactersSortingAfterThePoint) {
    const FullStopRow rows[] = {
        {"Cannot open file ./options.txt", "Cannot open file ./options.txt."},
        {"'1.2.3' is not a valid floating point value",
         "'1.2.3' is not a valid floating point value."},
        {"List index out of bounds (3)", "List index out of bounds (3)"}, // ')' sorts before '.'
        {"ends with a point.", "ends with a point."},
        {"ends with a dash-", "ends with a dash-"},
        {"ends with a slash/", "ends with a slash/."},
        {"I/O error 5", "I/O error 5."},
        {"", ""},
    };
    for (const FullStopRow& row : rows)
        EXPECT_EQ(boxText(row.message), QString::fromUtf8(row.shown)) << row.message;
}

// Messages are UTF-8 on every system, names of any letters and file texts quoted as the
// program shows them; bytes that are no UTF-8 are shown as file text is (an English
// Windows' code page is Windows-1252 too).
TEST(ErrorBox, MessagesShowNamesInTheirOwnLetters) {
    // The literal is broken off before the d of Łódź because a hex escape takes in every hex digit
    // that follows, and d is one. In the last row 0xE9 would open a three-byte UTF-8 sequence, but
    // a quote follows, so the byte is read as Windows-1252, where it is é.
    const FullStopRow rows[] = {
        {"'Cott\xc3\xa9' is not a valid integer value", "'Cotté' is not a valid integer value."},
        {"Cannot create file C:\\Gry\\Quillon \xc5\x81\xc3\xb3"
         "d\xc5\xba\\options.txt: "
         "Access denied",
         "Cannot create file C:\\Gry\\Quillon Łódź\\options.txt: Access denied."},
        {"Cannot open file C:\\\xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1\\"
         "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\\armour.txt",
         "Cannot open file C:\\Ελλάδα\\日本語\\armour.txt."},
        {"'Cott\xe9' is not a valid integer value", "'Cotté' is not a valid integer value."},
    };
    for (const FullStopRow& row : rows)
        EXPECT_EQ(boxText(row.message), QString::fromUtf8(row.shown)) << row.message;
}

TEST(ErrorBox, GuardShowsTheFailureAndEndsTheHandlerAtThatStep) {
    setApplicationTitle(QStringLiteral("Quillon"));
    QWidget owner;
    // Made before the guarded call: the box is modal, and its record is read once that call has
    // returned.
    ModalCloser closer;
    int steps = 0;
    const bool completed = guarded(&owner, [&] {
        ++steps;
        throw Error("Stream write error");
        // Not reached. If the handler went on after the throw, steps would be 2 instead of 1.
        ++steps;
    });
    EXPECT_FALSE(completed);
    EXPECT_EQ(steps, 1);
    ASSERT_EQ(closer.boxes().size(), 1u);
    EXPECT_EQ(closer.boxes()[0].title, "Quillon");
    EXPECT_EQ(closer.boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(closer.boxes()[0].text, "Stream write error.");
    EXPECT_EQ(closer.boxes()[0].parent, &owner);

    // A handler that runs to its end gives true and adds no box, so the count stays at the one
    // from the failure above.
    EXPECT_TRUE(guarded(&owner, [&] { ++steps; }));
    EXPECT_EQ(closer.boxes().size(), 1u);
}

TEST(ErrorBox, MessagesAreShownAsPlainText) {
    QWidget owner;
    ModalCloser closer;
    guarded(&owner, [] { throw Error("'<b>bold</b>' is not a valid integer value"); });
    ASSERT_EQ(closer.boxes().size(), 1u);
    // The text alone would match even if the box drew it in bold, as Qt's default format guesses
    // rich text from tags. The format has to be checked too.
    EXPECT_EQ(closer.boxes()[0].format, Qt::PlainText);
    EXPECT_EQ(closer.boxes()[0].text, "'<b>bold</b>' is not a valid integer value.");
}

TEST(ErrorBox, BoxOpensAboveTheOpenModalWindow) {
    QWidget owner;
    QDialog dialog(&owner);
    QWidget* boxParent = nullptr;
    // The zero timer fires only once dialog.exec() runs its event loop, so the failure comes while
    // the dialog is open. The guard is given the owner, yet the box must belong to the dialog.
    QTimer::singleShot(0, &dialog, [&] {
        ModalCloser closer;
        guarded(&owner, [] { throw Error("File not found"); });
        // A plain test, not an ASSERT, which would return before reject() and leave exec() running
        // for ever. With no box, boxParent stays null and the last check fails.
        if (!closer.boxes().empty())
            boxParent = closer.boxes()[0].parent;
        dialog.reject();
    });
    dialog.exec();
    EXPECT_EQ(boxParent, &dialog);
}

// A failure kept in the background: one box per reason until the thing works again,
// above the window that has the keys, which keeps them.
TEST(ErrorBox, BackgroundFailuresComeUpOncePerReasonUntilTheyWork) {
    setApplicationTitle(QStringLiteral("Quillon"));
    QWidget owner;
    owner.setGeometry(300, 200, 104, 171);
    owner.show();
    owner.activateWindow();
    // The later check that the owner is still active proves something only if it was active before
    // the first report.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    ModalCloser modal;
    BackgroundFailure tape;
    const auto shown = [] {
        QStringList texts;
        for (QMessageBox* box : test::backgroundBoxes())
            texts << box->text();
        // Sorted, so that a comparison does not depend on the order the boxes are listed in.
        texts.sort();
        return texts;
    };
    tape.report(&owner, "Cannot keep the price tape in ./tape.txt: No space left on device");
    tape.report(&owner, "Cannot keep the price tape in ./tape.txt: No space left on device");
    // Lets the box come up and any change of focus happen, yet stays well inside the half second
    // in which OK is disabled.
    QTest::qWait(20);
    EXPECT_EQ(shown(),
              QStringList{"Cannot keep the price tape in ./tape.txt: No space left on device."});
    EXPECT_TRUE(owner.isActiveWindow());
    ASSERT_EQ(test::backgroundBoxes().size(), 1u);
    EXPECT_EQ(test::backgroundBoxes().front()->parentWidget(), &owner);
    EXPECT_FALSE(test::backgroundBoxes().front()->button(QMessageBox::Ok)->isEnabled())
        << "its first half second takes no click";
    // Beside the window, not over the display the keys go to.
    EXPECT_FALSE(test::backgroundBoxes().front()->frameGeometry().intersects(owner.frameGeometry()))
        << test::backgroundBoxes().front()->frameGeometry().top();
    // Another reason gets its own; once the closed one's thing has worked, it comes again.
    tape.report(&owner, "Cannot lock ./tape.txt: No locks available");
    EXPECT_EQ(shown().size(), 2);
    for (QMessageBox* box : test::backgroundBoxes())
        box->close();
    // Closing a box does not forget its reason: the same report stays silent until worked() is
    // called.
    tape.report(&owner, "Cannot keep the price tape in ./tape.txt: No space left on device");
    EXPECT_TRUE(shown().isEmpty());
    tape.worked();
    tape.report(&owner, "Cannot keep the price tape in ./tape.txt: No space left on device");
    EXPECT_EQ(shown().size(), 1);
    for (QMessageBox* box : test::backgroundBoxes())
        box->close();
    // None of the reports may open a modal box, which would hold up the user's work.
    EXPECT_TRUE(modal.boxes().empty());
}

TEST(ErrorBox, FatalBoxHasItsOwnTitle) {
    ModalCloser closer;
    // No owner is passed, and the title is fixed, whatever application title is set. The full stop
    // is added as in the other boxes.
    showFatal("Error reading AutoFile1.FileName: File not found");
    ASSERT_EQ(closer.boxes().size(), 1u);
    EXPECT_EQ(closer.boxes()[0].title, "Application Error");
    EXPECT_EQ(closer.boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(closer.boxes()[0].text, "Error reading AutoFile1.FileName: File not found.");
}

} // namespace
