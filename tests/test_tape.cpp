// The tape's lines as the calculator and the pricing report their steps, its limit and
// plain-text form, and which pasted texts are numbers and the keys they type.
#include "core/calculator.h"
#include "core/error.h"
#include "core/items.h"
#include "core/pastenumber.h"
#include "core/tape.h"
#include "core/tapefile.h"
#include "tests/support/lists.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace quillon {
namespace {

using Key = Calculator::Key;
using Lines = std::vector<std::string>;

// Captions in the table come first; any other is taken as a digit and placed by its distance from
// '0', so "7" becomes D0 + 7. This needs the digit keys to follow one another in the enum. Nothing
// checks the caption, so a mistyped one in a test gives a key that means nothing.
Key keyOf(const std::string& caption) {
    static const std::pair<const char*, Key> named[] = {
        {".", Key::Decimal}, {"/", Key::Divide}, {"*", Key::Multiply}, {"-", Key::Subtract},
        {"+", Key::Add},     {"=", Key::Equals}, {"C", Key::Cancel},   {"CE", Key::CancelEntry}};
    for (const auto& [text, key] : named)
        if (caption == text)
            return key;
    return Key(int(Key::D0) + caption[0] - '0');
}

Lines linesOf(const Tape& tape) {
    Lines lines;
    for (const TapeEntry& entry : tape.entries())
        lines.push_back(entry.text);
    return lines;
}

// Presses keys given by captions as the window does: a failing key is reported and
// the next one goes on.
void replay(Calculator& calculator, const std::string& captions) {
    // Captions are parted by spaces: "1 2 +" is three presses, while "CE" is one.
    std::istringstream in(captions);
    for (std::string caption; in >> caption;) {
        // The try is inside the loop so that an error ends only its own key. Anything other than
        // Error still escapes and fails the test.
        try {
            calculator.press(keyOf(caption));
        } catch (const Error&) {
        }
    }
}

// Keys pressed on a new calculator, and the whole tape expected afterwards.
struct StepRow {
    const char* keys;
    Lines lines;
};

// Digits alone write nothing; an operator or "=" writes the finished entry. Steps apply in the
// order pressed, without precedence: 2 + 3 * 4 is 5 * 4 = 20. Halves round away from zero: -7 / 2
// = -3.5 shows as -4, and 5 / 2 = 2.5 as 3.
TEST(TapeLines, EachCalculatorStepAddsWhatHappened) {
    const std::string rule = Tape::kRule;
    // In "5 + + =" each further key takes the shown number as its operand: 5 + 5 = 10, then 10 +
    // 10 = 20. A failed division writes its message in place of the step and stays pending, so
    // after "5 / 0 =" the keys "2 =" still divide 5.
    const StepRow rows[] = {
        {"1 2 3", {}},
        {"1 2 + 3 =", {"12", "+ 3", "= 15"}},
        {"2 + 3 * 4 =", {"2", "+ 3", "* 4", "= 20"}},
        {"0 - 7 / 2 =", {"0", "- 7", "/ 2", "= -4"}},
        {"5 + + =", {"5", "+ 5", "+ 10", "= 20"}},
        {"2 + 3 = =", {"2", "+ 3", "= 5", "= 5"}},
        {"0 . 5 =", {"= 0.5"}},
        {"5 + 3 CE 4 =", {"5", "CE", "+ 4", "= 9"}},
        {"1 2 + 3 C 4 =", {"12", rule, "= 4"}},
        {"5 / 0 = 2 =", {"5", "Floating point division by zero", "/ 2", "= 3"}},
        {"0 / 0 =", {"0", "Invalid floating point operation"}},
        {"1 . 2 . 3 +", {"'1.2.3' is not a valid floating point value"}},
        // The product is shown, then cannot be stored as the total.
        {"1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 * 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 =",
         {"100000000000000000000", "* 100000000000000000000", "Floating point overflow"}},
    };
    for (const StepRow& row : rows) {
        SCOPED_TRACE(row.keys);
        Calculator calculator;
        Tape tape;
        calculator.setListener(&tape);
        replay(calculator, row.keys);
        EXPECT_EQ(linesOf(tape), row.lines);
    }
}

// The second calculator has no listener and serves as the measure. The sequences include errors,
// CE and C, where reporting could most easily disturb a step. All four parts of the state are
// compared, since two calculators may show the same number with different operations pending.
TEST(TapeLines, ListeningChangesNoStepOfTheCalculator) {
    const char* const sequences[] = {
        "1 2 + 3 * 4 =", "5 / 0 = 2 =", "1 . 2 . 3 + 4 =", "7 + 3 CE 1 C 9 - 2 ="};
    for (const char* keys : sequences) {
        SCOPED_TRACE(keys);
        Calculator heard;
        Calculator alone;
        Tape tape;
        heard.setListener(&tape);
        replay(heard, keys);
        replay(alone, keys);
        EXPECT_EQ(heard.display(), alone.display());
        EXPECT_EQ(heard.operation(), alone.operation());
        EXPECT_EQ(heard.total(), alone.total());
        EXPECT_EQ(heard.newEntry(), alone.newEntry());
    }
}

// An entry appears as typed, a result as the calculator formats it: 12345678 + 1 = 12345679 has
// more than seven digits and becomes 1,234568E7. That result then opens the next calculation, so
// it is written again without "=".
TEST(TapeLines, ResultsCarryTheUsersSeparator) {
    Calculator calculator;
    calculator.setSeparator(',');
    Tape tape;
    calculator.setListener(&tape);
    replay(calculator, "1 2 3 4 5 6 7 8 + 1 = * 2 =");
    EXPECT_EQ(linesOf(tape),
              (Lines{"12345678", "+ 1", "= 1,234568E7", "1,234568E7", "* 2", "= 2,469136E7"}));
}

using test::listOf;

TEST(TapeLines, APricedPickNamesItemQualityIngotsAndPrice) {
    // Picks go by line index. "Armour" takes index 0, so the first priced line is 1.
    const StringList items = listOf({"Armour", "Plate gorget=10", "plate GORGET=3", "Broken=x"});
    // The tape is given a function that turns an item's bytes into text. The angle brackets show
    // that the description, and nothing else on the line, goes through it.
    Tape tape([](std::string_view bytes) { return "<" + std::string(bytes) + ">"; });
    Pricer pricer;
    pricer.setListener(&tape);
    EXPECT_EQ(pricer.pick(items, 1, Quality::High, 18), 180);
    // Each line gives its own number, whatever other lines share its description.
    EXPECT_EQ(pricer.pick(items, 2, Quality::Low, 4), 12);
    // With no quality chosen its part is left out together with the dot, and a price of zero is
    // still reported.
    EXPECT_EQ(pricer.pick(items, 1, std::nullopt, 0), 0);
    // "x" is no integer, so the pick throws before the tape hears of it.
    EXPECT_THROW(pricer.pick(items, 3, Quality::Medium, 5), InvalidInteger);
    EXPECT_EQ(linesOf(tape), (Lines{"<Plate gorget> \u00b7 HQ \u00b7 10 \u00d7 18 = 180",
                                    "<plate GORGET> \u00b7 LQ \u00b7 3 \u00d7 4 = 12",
                                    "<Plate gorget> \u00b7 10 \u00d7 0 = 0"}))
        << "a failed pick adds nothing";
}

// Notes the order of changes as an item view's model would.
struct Recorder : TapeObserver {
    // A letter opens a change and a full stop closes it, so "d.a999." is a drop that ended before
    // the append began. A nested or unclosed change would break this pattern.
    std::string log;
    void beginAppend(int row) override { log += "a" + std::to_string(row); }
    void endAppend() override { log += "."; }
    void beginDropFirst() override { log += "d"; }
    void endDropFirst() override { log += "."; }
    void beginClear() override { log += "c"; }
    void endClear() override { log += "."; }
};

// A note of the program's own, such as the list editor's, reads as it is in the tape and
// in its CSV.
TEST(TapeLines, ANoteIsALineOfItsOwn) {
    Tape tape;
    tape.noted("armour.txt: 3 items changed");
    ASSERT_EQ(tape.size(), 1u);
    EXPECT_EQ(tape.line(0), "armour.txt: 3 items changed");
    EXPECT_EQ(stepName(tape.entries()[0].step), std::string("note"));
    const std::string csv = tapeCsvFile(tape.entries(), '.');
    EXPECT_NE(csv.find(",note,armour.txt: 3 items changed,"), std::string::npos) << csv;
}

TEST(TapeLines, KeepsTheLastThousandLinesAndCopiesThemAsPlainText) {
    Tape tape;
    Recorder recorder;
    tape.setObserver(&recorder);
    for (int i = 1; i <= 1002; ++i)
        tape.started(std::to_string(i));
    ASSERT_EQ(tape.size(), Tape::kMaxLines);
    EXPECT_EQ(tape.entries().front().text, "3");
    EXPECT_EQ(tape.entries().back().text, "1002");
    EXPECT_EQ(recorder.log.substr(recorder.log.size() - 14), "d.a999.d.a999.");
    const std::string text = tape.plainText();
    EXPECT_EQ(text.substr(0, 6), "3\n4\n5\n");
    EXPECT_EQ(text.substr(text.size() - 10), "1001\n1002\n");

    recorder.log.clear();
    tape.clear();
    EXPECT_EQ(tape.size(), 0u);
    EXPECT_EQ(tape.plainText(), "");
    EXPECT_EQ(recorder.log, "c.");
}

TEST(TapeLines, KeptLinesComeFirstDecodedAndTheSessionStartsWithItsRule) {
    Tape tape([](std::string_view bytes) { return "<" + std::string(bytes) + ">"; },
              [] { return std::time_t(1798898645); });
    tape.started("5");
    std::vector<KeptLine> kept;
    // Lines edited in Windows-1252 are decoded; the last, UTF-8 as the program writes its
    // lines, is taken as it is.
    const std::string e = "\xe9";
    for (int i = 0; i < 1200; ++i)
        kept.push_back({"T", e + std::to_string(i)});
    kept.back().text = "Helm \u00b7 3";
    tape.restore(kept);
    ASSERT_EQ(tape.size(), Tape::kMaxLines);
    EXPECT_EQ(tape.entries().front().text, "<" + e + "201>")
        << "the last thousand, the session's included";
    EXPECT_EQ(tape.entries()[997].text, "<" + e + "1198>");
    EXPECT_EQ(tape.entries()[998].text, "Helm \u00b7 3");
    EXPECT_EQ(tape.entries()[998].step, TapeStep::Kept);
    EXPECT_EQ(tape.entries().back().text, "5");
    tape.startSession();
    const TapeEntry& rule = tape.entries().back();
    EXPECT_EQ(rule.step, TapeStep::Rule);
    EXPECT_EQ(rule.text, "\u2014\u2014 " + rule.time.substr(0, 10) + " " + rule.time.substr(11, 5) +
                             " \u2014\u2014");
}

// --- Pasted text ---

// The keys as the text they type; "-" when the text is refused.
std::string typedBy(const std::string& text, char separator, char group) {
    const auto keys = pastedKeys(text, separator, group);
    if (!keys)
        return "-";
    std::string out;
    for (Key key : *keys)
        out += key == Key::Decimal ? '.' : char('0' + int(key) - int(Key::D0));
    return out;
}

struct PasteRow {
    const char* text;
    const char* withPoint; // typed when the user's separator is "." and groups are "," (English)
    const char* withComma; // when it is "," and groups are spaces (French)
    const char* german;    // when it is "," and groups are "."
};

TEST(PastedNumber, PlainNumbersBecomeDigitAndDecimalKeys) {
    const PasteRow rows[] = {
        {"180", "180", "180", "180"},
        {"  0042 \r\n", "0042", "0042", "0042"},
        {"12.5", "12.5", "12.5", "12.5"},
        {".5", ".5", ".5", ".5"},
        {"5.", "5.", "5.", "5."},
        // One "," or "." that could group or mark decimals marks them where allowed.
        {"1,234", "1234", "1.234", "1.234"},
        {"1.234", "1.234", "1.234", "1234"},
        {"1,234,567", "1234567", "-", "-"},
        {"1.234.567", "-", "1234567", "1234567"},
        {"1,234.5", "1234.5", "1234.5", "1234.5"},
        {"1.234,5", "-", "1234.5", "1234.5"},
        {"1 234 567", "1234567", "1234567", "1234567"},
        {"1'234'567.25", "1234567.25", "1234567.25", "1234567.25"},
        {"1\u00a0234,5", "-", "1234.5", "1234.5"},
        {"1\u202f234\u2019", "-", "-", "-"},
        {"1\u2019234", "1234", "1234", "1234"},
        {"123456789012345678901234567890", "123456789012345678901234567890",
         "123456789012345678901234567890", "123456789012345678901234567890"},
        // Grouping only in threes, one kind, before the mark.
        {"12,34", "-", "12.34", "12.34"},
        {"1234,567", "-", "1234.567", "1234.567"},
        {"1 234'567", "-", "-", "-"},
        {"1.234 5", "-", "-", "-"},
        {",5", "-", ".5", ".5"},
        {"1 2", "-", "-", "-"},
        // The user's own thousands separator groups in threes, also where it could mark
        // decimals.
        {"1.500", "1.500", "1.500", "1500"},
        {"2.000", "2.000", "2.000", "2000"},
        {"12.345.678", "-", "12345678", "12345678"},
        {"1.5", "1.5", "1.5", "1.5"},
        {"1.50", "1.50", "1.50", "1.50"},
        {"1.5000", "1.5000", "1.5000", "1.5000"},
        {"1234.500", "1234.500", "1234.500", "1234.500"},
        {".500", ".500", ".500", ".500"},
        {"1.500,25", "-", "1500.25", "1500.25"},
        {"1.500 ", "1.500", "1.500", "1500"},
        // Anything else.
        {"", "-", "-", "-"},
        {"   ", "-", "-", "-"},
        {".", "-", "-", "-"},
        {"-5", "-", "-", "-"},
        {"+5", "-", "-", "-"},
        {"1E5", "-", "-", "-"},
        {"1.2.3", "-", "-", "-"},
        {"12 apples", "-", "-", "-"},
        {"0x10", "-", "-", "-"},
        {"1\n2", "-", "-", "-"},
        {"\u0661\u0662", "-", "-", "-"},
    };
    for (const PasteRow& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(typedBy(row.text, '.', ','), row.withPoint);
        EXPECT_EQ(typedBy(row.text, ',', 0), row.withComma);
        EXPECT_EQ(typedBy(row.text, ',', '.'), row.german);
    }
}

} // namespace
} // namespace quillon
