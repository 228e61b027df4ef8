// The numeric edit field, typed into key by key; its number rule on its own is in
// test_numbercheck.cpp.
#include "ui/numedit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLocale>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace quillon;

namespace {

// ---- the field ----------------------------------------------------------------------------

// Texts typed below use the user's separator, whatever the test machine has.
QString withSeparator(QString text) {
    // Texts without a full stop come back unchanged. Expected texts go through here as well, so
    // both sides of a comparison use the same separator.
    return text.replace(QLatin1Char('.'), QLocale::system().decimalPoint());
}

// Each test gets a new field, so no remembered text carries over from another test. As a widget,
// the field needs a running QApplication.
class NumEditTest : public ::testing::Test {
protected:
    // Sends a press and a release for each character, so the field checks its text after every
    // one, not just at the end.
    void type(const QString& keys) { QTest::keyClicks(&edit, keys); }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(&edit, k, mods);
    }

    TNumEdit edit;
};

TEST_F(NumEditTest, StartsEmptyAndUnread) {
    EXPECT_EQ(edit.text(), "");
    EXPECT_EQ(edit.prevText(), "");
    EXPECT_FALSE(edit.valid());
}

struct TypingRow {
    const char* start; // set by the program before typing
    const char* keys;  // typed one character at a time
    const char* text;  // what the field holds then
    bool valid;
    double value;
    const char* why;
};

// A refused key puts back the text from before it, and typing goes on from there. With 1e500 the
// field holds 1, 1e and 1e5; the first 0 would make 1e50, which is refused, and the second 0 meets
// the same end, so 1e5 remains.
TEST_F(NumEditTest, TypingKeyByKey) {
    const TypingRow rows[] = {
        {"18", "a", "18", true, 18, "a letter is refused"},
        {"18", "x1", "181", true, 181, "typing goes on from the restored text"},
        {"", "-", "-", false, 0, "a lone minus stays"},
        {"", "-5", "-5", true, -5, ""},
        {"", "1e", "1e", true, 1, ""},
        {"", "1e5", "1e5", true, 1e5, "every step of an exponent form stays"},
        {"", "+", "", false, 0, "a lone plus is refused"},
        {"", "1.5", "1.5", true, 1.5, ""},
        {"", ".", ".", true, 0, ""},
        {"", "12 ", "12 ", true, 12, ""},
        {"", "1.2.3", "1.23", true, 1.23, "the second separator is refused"},
        {"", "2e38", "2e3", true, 2e3, "too large"},
        {"", "1e38", "1e38", true, 1e38, ""},
        {"", "1e500", "1e5", true, 1e5, "1e50 is already too large"},
    };
    for (const TypingRow& row : rows) {
        edit.setText(withSeparator(row.start));
        type(withSeparator(row.keys));
        const std::string what = std::string(row.start) + " + " + row.keys + ": " + row.why;
        EXPECT_EQ(edit.text(), withSeparator(row.text)) << what;
        EXPECT_EQ(edit.valid(), row.valid) << what;
        // The margin is relative because values are rounded to 40 bits: 1e38 reads as
        // 9.999999999999182e37. For an expected 0 it shrinks to nothing, so the match must be
        // exact.
        EXPECT_NEAR(edit.numValue(), row.value, std::abs(row.value) * 1e-11) << what;
    }
}

TEST_F(NumEditTest, ProgramTextIsCheckedButTakesNoPrevText) {
    edit.setText("12");
    type("7");
    ASSERT_EQ(edit.text(), "127");
    // Typing 7 remembered "12", the text before that key, so the refused "abc" brings back "12"
    // and not "127".
    edit.setText("abc");
    EXPECT_EQ(edit.text(), "12") << "refused, back to the text before the last key";
    EXPECT_TRUE(edit.valid());
    EXPECT_EQ(edit.numValue(), 12);
    edit.setText("42");
    EXPECT_EQ(edit.numValue(), 42);
    EXPECT_EQ(edit.prevText(), "12") << "only character keys remember";
    // The accepted "42" was set by the program and never remembered, so a refusal goes back past
    // it to "12".
    edit.setText("1e999");
    EXPECT_EQ(edit.text(), "12");
}

TEST_F(NumEditTest, SelectAllAndDeleteEmptiesTheField) {
    edit.setText("18");
    edit.selectAll();
    key(Qt::Key_Delete);
    // An empty field is not valid, yet it is kept like a lone minus. Otherwise the user could not
    // clear it to type a new number.
    EXPECT_EQ(edit.text(), "");
    EXPECT_FALSE(edit.valid());
    EXPECT_EQ(edit.numValue(), 0);
}

TEST_F(NumEditTest, NonCharacterKeysKeepTheRememberedText) {
    QApplication::clipboard()->setText("abc");
    edit.setText("12");
    type("5"); // remembers "12"
    ASSERT_EQ(edit.prevText(), "12");
    key(Qt::Key_Left);
    key(Qt::Key_Home);
    key(Qt::Key_Delete);
    EXPECT_EQ(edit.text(), "25");
    // The text before this paste is "25". Getting "12" back shows that neither the Delete nor the
    // paste has replaced what the 5 remembered.
    key(Qt::Key_Insert, Qt::ShiftModifier); // pastes "abc" without remembering
    EXPECT_EQ(edit.text(), "12") << "Delete, arrows and Shift+Insert are no character keys";
}

// Backspace counts as a character key although it only removes text: "12" is remembered first,
// then the field becomes "1".
TEST_F(NumEditTest, BackspaceRemembers) {
    edit.setText("12");
    key(Qt::Key_Backspace);
    EXPECT_EQ(edit.prevText(), "12");
    EXPECT_EQ(edit.text(), "1");
}

// Ctrl+V carries "v" from QTest, "\x16" on X11; some platforms give no text at all.
TEST_F(NumEditTest, CtrlVPasteIsACharacterKeyWhateverItsText) {
    QApplication::clipboard()->setText("abc");
    for (const QString& text : {QStringLiteral("v"), QStringLiteral("\x16"), QString()}) {
        // A new field remembers only the empty text. If Ctrl+V did not remember "18" before
        // pasting, the refusal would leave the field empty.
        TNumEdit field;
        field.setText("18");
        // Built by hand because QTest chooses the event's text itself, and here the result must
        // not depend on it.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, text);
        QApplication::sendEvent(&field, &press);
        EXPECT_EQ(field.text(), "18") << "text " << text.toStdString();
        EXPECT_TRUE(field.valid());
        EXPECT_EQ(field.numValue(), 18);
    }
    edit.setText("18");
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "18");
}

TEST_F(NumEditTest, MenuPasteWithoutAnyKeyRestoresTheEmptyText) {
    QApplication::clipboard()->setText("abc");
    edit.setText("18");
    // No key event comes first, so nothing has been remembered and the refused "18abc" falls back
    // to the empty text, not to "18".
    edit.paste(); // what the context menu's Paste does
    EXPECT_EQ(edit.text(), "");
    EXPECT_FALSE(edit.valid());

    QApplication::clipboard()->setText("5");
    edit.setText("18");
    edit.paste();
    EXPECT_EQ(edit.text(), "185") << "a good paste stays";
}

TEST_F(NumEditTest, ChangedFiresAfterTheCheckAndTwiceAfterARestore) {
    edit.setText("18");
    std::vector<std::pair<QString, bool>> seen;
    // The handler reads the field while the signal is running, so it records what a listener would
    // see at that moment.
    QObject::connect(&edit, &TNumEdit::changed,
                     [&] { seen.emplace_back(edit.text(), edit.valid()); });

    type("a");
    // The refused "18a" and the step back to "18" are two changes, but both signals must already
    // show the restored, valid text. A listener never sees "18a".
    const std::vector<std::pair<QString, bool>> restored = {{"18", true}, {"18", true}};
    EXPECT_EQ(seen, restored);

    seen.clear();
    type("-"); // "18-" is refused too
    EXPECT_EQ(seen, restored);

    seen.clear();
    edit.setText("18");
    EXPECT_TRUE(seen.empty()) << "an equal text is no change";

    edit.clear();
    type("-");
    // The first entry comes from clear() and the second from the minus. Both texts are invalid but
    // kept, so there is no second signal for a restore.
    const std::vector<std::pair<QString, bool>> kept = {{"", false}, {"-", false}};
    EXPECT_EQ(seen, kept) << "a kept text fires once per change";
}

} // namespace
