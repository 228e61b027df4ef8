// The numeric edit field: the number rule on its own as a table, then a real field typed
// into key by key.
#include "controls/numbercheck.h"
#include "controls/numedit.h"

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

// ---- the number rule --------------------------------------------------------------------

struct CheckRow {
    const char* text;
    char separator;
    bool valid;
    double value;
    const char* why;
};

TEST(CheckNumber, Table) {
    const double below2to127 = std::ldexp(double((1LL << 40) - 1), 87); // largest 40-bit value
    const CheckRow rows[] = {
        // Kept while typing.
        {"12", '.', true, 12, ""},
        {"-12", '.', true, -12, ""},
        {"1.5", '.', true, 1.5, ""},
        {".5", '.', true, 0.5, ""},
        {".", '.', true, 0, "a lone separator reads as 0"},
        {"-.", '.', true, 0, "sign and separator"},
        {"+.", '.', true, 0, ""},
        {" 12", '.', true, 12, "leading space"},
        {"12 ", '.', true, 12, "trailing space"},
        {"  +3.  ", '.', true, 3, ""},
        {"1e5", '.', true, 1e5, ""},
        {"1E5", '.', true, 1e5, ""},
        {"1e", '.', true, 1, "exponent digits may be missing"},
        {"1e-", '.', true, 1, ""},
        {"1e+", '.', true, 1, ""},
        {".e5", '.', true, 0, ""},
        {"1e38", '.', true, 9.999999999999182e37, "1e38 at 40 bits"},
        // Do not read; the field keeps the first two.
        {"-", '.', false, 0, "lone minus"},
        {"", '.', false, 0, "empty"},
        {"+", '.', false, 0, "lone plus"},
        {"e5", '.', false, 0, "no mantissa"},
        {"abc", '.', false, 0, ""},
        {"1a", '.', false, 0, ""},
        {"1.2.3", '.', false, 0, ""},
        {"1 2", '.', false, 0, "space inside"},
        {"$10", '.', false, 0, ""},
        {"1,5", '.', false, 0, "no other separator, no grouping"},
        {"1,000", '.', false, 0, ""},
        {"\t1", '.', false, 0, "only character 32 is a space"},
        {"1e5e5", '.', false, 0, ""},
        {"--1", '.', false, 0, ""},
        {"2e38", '.', false, 0, "beyond 2^127"},
        {"-2e38", '.', false, 0, ""},
        {"1e500", '.', false, 0, ""},
        {"1e4999", '.', false, 0, "beyond even the extended range"},
        // Exponent digits are taken while the exponent so far is below 500: leading zeros
        // never count, and a digit after 500..4999 fails whatever the value would be.
        {"1e-4999", '.', true, 0, "4 digits: 4, 49, 499, 4999"},
        {"1e-0004999", '.', true, 0, "leading zeros keep it at 0"},
        {"1e-00000000000000000001", '.', true, 0.10000000000002274, "0.1 at 40 bits"},
        {"1e-5000", '.', false, 0, "the 4th digit comes after 500"},
        {"0e5000", '.', false, 0, "fails by syntax although the value is 0"},
        {"0e4999", '.', true, 0, ""},
        // 2^127 after rounding to 40 bits, halves away from zero.
        {"170141183460469231731687303715884105728", '.', false, 0, "2^127"},
        {"170141183460391860479231967448702910464", '.', false, 0,
         "2^127 - 2^86: the halfway point rounds up to 2^127"},
        {"-170141183460391860479231967448702910464", '.', false, 0, ""},
        {"170141183460391860470008595411848134656", '.', true, below2to127,
         "one extended step below halfway rounds down"},
        {"1.70141183e38", '.', true, 1.7014118299995554e38, ""},
        {"1099511627777", '.', true, 1099511627778.0, "2^40 + 1: the half goes away from zero"},
        {"-1099511627777", '.', true, -1099511627778.0, ""},
        {"1099511627779", '.', true, 1099511627780.0, ""},
        // Below 2^-128 reads as 0.
        {"2.9e-39", '.', true, 0, ""},
        {"-2.9e-39", '.', true, 0, ""},
        {"2.9387358770557187699218413430556141945466638919302e-39", '.', true, 0x1p-128,
         "2^-128 itself"},
        {"1e-45", '.', true, 0, ""},
        // A comma as separator.
        {"1,5", ',', true, 1.5, ""},
        {",5", ',', true, 0.5, ""},
        {",", ',', true, 0, ""},
        {"-1,5e1", ',', true, -15, ""},
        {"1.5", ',', false, 0, "the full stop is no separator then"},
    };
    for (const CheckRow& row : rows) {
        const NumberCheck check = checkNumber(row.text, row.separator);
        EXPECT_EQ(check.valid, row.valid) << '"' << row.text << "\" " << row.why;
        EXPECT_EQ(check.value, row.value) << '"' << row.text << "\" " << row.why;
    }
}

// ---- the field ----------------------------------------------------------------------------

// Texts typed below use the user's separator, whatever the test machine has.
QString withSeparator(QString text) {
    return text.replace(QLatin1Char('.'), QLocale::system().decimalPoint());
}

class NumEditTest : public ::testing::Test {
protected:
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
        EXPECT_NEAR(edit.numValue(), row.value, std::abs(row.value) * 1e-11) << what;
    }
}

TEST_F(NumEditTest, ProgramTextIsCheckedButTakesNoPrevText) {
    edit.setText("12");
    type("7");
    ASSERT_EQ(edit.text(), "127");
    edit.setText("abc");
    EXPECT_EQ(edit.text(), "12") << "refused, back to the text before the last key";
    EXPECT_TRUE(edit.valid());
    EXPECT_EQ(edit.numValue(), 12);
    edit.setText("42");
    EXPECT_EQ(edit.numValue(), 42);
    EXPECT_EQ(edit.prevText(), "12") << "only character keys remember";
    edit.setText("1e999");
    EXPECT_EQ(edit.text(), "12");
}

TEST_F(NumEditTest, SelectAllAndDeleteEmptiesTheField) {
    edit.setText("18");
    edit.selectAll();
    key(Qt::Key_Delete);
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
    key(Qt::Key_Insert, Qt::ShiftModifier); // pastes "abc" without remembering
    EXPECT_EQ(edit.text(), "12") << "Delete, arrows and Shift+Insert are no character keys";
}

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
        TNumEdit field;
        field.setText("18");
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
    QObject::connect(&edit, &TNumEdit::changed,
                     [&] { seen.emplace_back(edit.text(), edit.valid()); });

    type("a");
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
    const std::vector<std::pair<QString, bool>> kept = {{"", false}, {"-", false}};
    EXPECT_EQ(seen, kept) << "a kept text fires once per change";
}

} // namespace
