/*
 * Checks the path of a number through the calculator: compute combines two floats at long double
 * precision, formatResult turns the result into display text, readDisplay parses such text, and
 * storeFloat narrows a value back to float. Tables pin the edge cases, while seeded random tests
 * compare against integer arithmetic or send a text through reading and formatting again. Failures
 * are compared by their exact message, caught through errorOf. Tables that need the 80-bit format
 * are skipped where long double is something else. The last fixture changes the locale of the
 * whole process, so it has to put the old one back after use.
 */
#include "core/error.h"
#include "core/numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace quillon {
namespace {

// Some rows sit at the edges of the 64-bit significand or of its exponent range.
constexpr const char* kNotExtended = "written for the x87 80-bit long double";

// Turns a thrown Error into its message so that a test can compare it. If nothing is thrown the
// result is empty, so comparing with a message also fails when the error is missing. Exceptions of
// other types pass through and fail the test.
std::string errorOf(auto&& call) {
    try {
        call();
    } catch (const Error& e) {
        return e.what();
    }
    return {};
}

// ---- formatting ---------------------------------------------------------------------------

struct FormatRow {
    long double value;
    const char* text;
    const char* why;
};

// Values are rounded twice, first to 18 significant digits with ties to even, then to the shown
// digits with halves away from zero. 1234567499999999995 has 19 digits: the tie lifts
// 123456749999999999 to 123456750000000000, and that 5 in eighth place then gives 1.234568E18. One
// less stays at ...999 and gives 1.234567E18.
TEST(FormatResult, Table) {
    if (!kExtendedPrecision)
        GTEST_SKIP() << kNotExtended;
    const FormatRow rows[] = {
        {0.0L, "0", "zero"},
        {-0.0L, "0", "negative zero has no minus"},
        {2.5L, "3", "half away from zero"},
        {-2.5L, "-3", "half away from zero, negative"},
        {0.5L, "1", "n = 0 carries straight out of d1"},
        {0.4L, "0", "n = 0 with d1 below 5"},
        {-0.4L, "0", "rounds to zero: no minus"},
        {0.04L, "0", "negative E"},
        {9.5L, "10", "carry adds a digit"},
        {99.5L, "100", "carry through nines"},
        {1200.0L, "1200", "trailing zeros restored from E"},
        {1234567.4L, "1234567", ""},
        {9999999.4L, "9999999", "largest plain integer"},
        {9999999.5L, "1E7", "10^7 - 0.5 carries into scientific form"},
        {-9999999.5L, "-1E7", ""},
        {std::nextafter(9999999.5L, 0.0L), "1E7", "18-digit rounding lifts it to .5 first"},
        {9999999.49999L, "9999999", "clearly below the boundary"},
        {std::nextafter(2.5L, 0.0L), "3", "2.4999...978 is 2.5 at 18 digits"},
        {std::nextafter(0.5L, 0.0L), "1", "0.4999...97 is 0.5 at 18 digits"},
        {0.49999999999999999L, "0", "still below .5 at 18 digits"},
        {1234567499999999995.0L, "1.234568E18", "tie at 18 digits to even carries into d8"},
        {1234567499999999994.0L, "1.234567E18", "below the tie at 18 digits"},
        {12345678.0L, "1.234568E7", ""},
        {10000001.0L, "1E7", "scientific digits never end in zero"},
        {10000005.0L, "1.000001E7", "half up on the eighth digit"},
        {10203040.0L, "1.020304E7", "inner zeros stay"},
        {99999994.0L, "9.999999E7", ""},
        {99999995.0L, "1E8", "carry out of d1 in scientific form"},
        {100000000.0L, "1E8", ""},
        {-2.5e7L, "-2.5E7", ""},
        {1.5e20L, "1.5E20", ""},
        {1e40L, "1E40", ""},
        {LDBL_MAX, "1.189731E4932", "largest value"},
        {LDBL_TRUE_MIN, "0", "denormal"},
        {-LDBL_TRUE_MIN, "0", "negative denormal"},
        {FLT_TRUE_MIN, "0", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(formatResult(row.value, '.'), row.text) << row.why;
}

// The plain form has no separator and no grouping, and 1E8 has no fraction left to separate, so
// the comma may only show up in the first two texts.
TEST(FormatResult, SeparatorOnlyInScientificForm) {
    EXPECT_EQ(formatResult(12345678.0L, ','), "1,234568E7");
    EXPECT_EQ(formatResult(-2.5e7L, ','), "-2,5E7");
    EXPECT_EQ(formatResult(1234567.0L, ','), "1234567");
    EXPECT_EQ(formatResult(1e8L, ','), "1E8");
}

// Multiples of 1/64 are never near a tie without being one, so the plain integer form
// must match rounding half away from zero.
TEST(FormatResult, PlainFormIsRoundingHalfAwayFromZero) {
    // A fixed seed makes a failing value come up again on the next run with the same library.
    std::mt19937_64 random(7);
    std::uniform_int_distribution<long long> sixtyFourths(-10'000'000LL * 64, 10'000'000LL * 64);
    for (int i = 0; i < 20000; ++i) {
        // Dividing by a power of two is exact here, so a remainder of 32 sixty-fourths gives a
        // true tie such as 2.5, about once in 64 draws.
        const long double v = sixtyFourths(random) / 64.0L;
        // llround rounds halves away from zero whatever the current rounding mode is, which makes
        // it an independent reference.
        const long long rounded = std::llround(v);
        // The limit is tested after rounding, because 9999999.5 is below 10^7 but becomes 10000000
        // and is shown as 1E7. to_string would not match that.
        if (std::llabs(rounded) > 9'999'999)
            continue;
        ASSERT_EQ(formatResult(v, '.'), std::to_string(rounded)) << v;
    }
}

// Scientific form of integers up to 18 digits, worked out with integer arithmetic.
TEST(FormatResult, ScientificFormOfLargeIntegers) {
    std::mt19937_64 random(11);
    // Eight digits is the shortest integer in scientific form. Up to 18 digits the first rounding
    // changes nothing, so one rounding to seven digits is enough for the expected text, and power
    // * 10 still fits a long long.
    std::uniform_int_distribution<int> digitCount(8, 18);
    for (int i = 0; i < 20000; ++i) {
        long long power = 1;
        const int length = digitCount(random);
        for (int k = 1; k < length; ++k)
            power *= 10;
        // Drawing the length first gives each length an equal share; a single draw up to 10^18
        // would almost always give 17 or 18 digits.
        const long long m = std::uniform_int_distribution<long long>(power, power * 10 - 1)(random);

        const long long unit = power / 1'000'000; // place value of the seventh digit
        // Adds one when the cut-off part is at least half a unit. For m = 12345675 the unit is 10,
        // so 1234567 with a remainder of 5 becomes 1234568.
        long long head = m / unit + (m % unit * 2 >= unit);
        int exponent = length - 1;
        // The carry can produce an eighth digit: 99999995 gives 10000000, which becomes 1000000
        // with the exponent raised from 7 to 8, and so 1E8.
        if (head == 10'000'000) {
            head = 1'000'000;
            ++exponent;
        }
        std::string digits = std::to_string(head);
        // This stops at the latest on the first digit, which is not zero.
        while (digits.back() == '0')
            digits.pop_back();
        std::string expected = digits.substr(0, 1);
        if (digits.size() > 1)
            expected += "," + digits.substr(1);
        expected += "E" + std::to_string(exponent);

        ASSERT_EQ(formatResult(static_cast<long double>(m), ','), expected) << m;
    }
}

// Every result must survive the trip through the display: read back, it formats to the
// same text, in either separator.
TEST(FormatResult, EveryTextReadsBackToItself) {
    std::mt19937_64 random(2024);
    std::vector<long double> values;
    std::uniform_int_distribution<uint32_t> bits;
    std::uniform_real_distribution<double> moderate(-2e8, 2e8);
    // Both ends are included, so opDivide must be the lowest operation, opAdd the highest, and the
    // numbers between them must be operations too.
    std::uniform_int_distribution<int> op(opDivide, opAdd);
    for (int i = 0; i < 20000; ++i) {
        // Engine results: two stored floats combined at extended precision.
        float a, b;
        // Random bit patterns reach the whole float range, denormals included, but also give
        // infinities and NaNs, which are drawn again. A zero b is excluded because division by it
        // throws; this also covers -0.0.
        do {
            const uint32_t x = bits(random), y = bits(random);
            std::memcpy(&a, &x, sizeof a);
            std::memcpy(&b, &y, sizeof b);
        } while (!std::isfinite(a) || !std::isfinite(b) || b == 0);
        values.push_back(compute(Operation(op(random)), a, b));
        values.push_back(moderate(random));
        // Dividing by 3 gives long fractions, and a range of 2e8 lies on both sides of 10^7, so
        // both display forms occur.
        values.push_back(compute(Operation(op(random)), float(moderate(random)), 3.0f));
    }
    for (const char separator : {'.', ','}) {
        for (const long double v : values) {
            const std::string text = formatResult(v, separator);
            // Texts are compared, not values, because formatting drops digits: 12345678 becomes
            // 1.234568E7, which reads back as 12345680 and formats to the same text again.
            ASSERT_EQ(formatResult(readDisplay(text, separator), separator), text) << v;
        }
    }
}

// ---- reading ------------------------------------------------------------------------------

struct ReadRow {
    const char* text;
    char separator;
    long double value;
};

TEST(ReadDisplay, AcceptedForms) {
    if (!kExtendedPrecision)
        GTEST_SKIP() << kNotExtended;
    // Digits and exponent have to be scaled together: 1e-30 rounded first and then multiplied by
    // 1e30 need not give exactly 1. The twenty-digit exponents do not fit 64 bits, yet they must
    // read as 0 when negative or when the mantissa is 0.
    const ReadRow rows[] = {
        {"0", '.', 0.0L},
        {"7", '.', 7.0L},
        {"00012", '.', 12.0L},
        {"  12  ", '.', 12.0L},
        {"+5", '.', 5.0L},
        {"-5", '.', -5.0L},
        {"  -0.25 ", '.', -0.25L},
        {"1.5", '.', 1.5L},
        {"0.", '.', 0.0L},
        {".", '.', 0.0L},
        {"-.", '.', 0.0L},
        {".25", '.', 0.25L},
        {"5.", '.', 5.0L},
        {".E", '.', 0.0L},
        {"1E7", '.', 1e7L},
        {"1e7", '.', 1e7L},
        {"1.234568E7", '.', 12345680.0L},
        {"-2.5E7", '.', -2.5e7L},
        {"1E", '.', 1.0L},
        {"1E+", '.', 1.0L},
        {"3e-", '.', 3.0L},
        {"2e-3", '.', 2e-3L},
        {"1E+2 ", '.', 100.0L},
        {"0.1", '.', 0.1L},
        {"123456789012345678901234567890", '.', 123456789012345678901234567890.0L},
        {"0.000000000000000000000000000001e30", '.', 1.0L},
        {"1000000000000000000000000000000e-30", '.', 1.0L},
        {"1E4932", '.', 1e4932L},
        {"1.189731495357231765E4932", '.', 1.189731495357231765e4932L},
        {"1E-4950", '.', 1e-4950L},
        {"1E-5000", '.', 0.0L},
        {"1E-99999999999999999999", '.', 0.0L},
        {"0E99999999999999999999", '.', 0.0L},
        {"1,5", ',', 1.5L},
        {",", ',', 0.0L},
        {"1,234568E7", ',', 12345680.0L},
    };
    for (const auto& row : rows) {
        const std::string text = row.text;
        // No row expects -1, so a value that was never assigned cannot pass.
        long double value = -1;
        ASSERT_NO_THROW(value = readDisplay(text, row.separator)) << '"' << text << '"';
        EXPECT_EQ(value, row.value) << '"' << text << '"';
    }
    // EXPECT_EQ treats -0 and 0 as equal, so the kept minus sign needs its own check.
    EXPECT_TRUE(std::signbit(readDisplay("-0", '.')));
}

TEST(ReadDisplay, RefusedForms) {
    if (!kExtendedPrecision)
        GTEST_SKIP() << kNotExtended;
    const struct {
        const char* text;
        char separator;
    } rows[] = {
        {"", '.'},          {" ", '.'},       {"+", '.'},       {"-", '.'},
        {"E5", '.'},        {"e", '.'},       {"1..", '.'},     {"1.2.3", '.'},
        {"1,000", '.'},     {"1.5", ','},     {"1 2", '.'},     {"- 1", '.'},
        {"1 E5", '.'},      {"1E5.5", '.'},   {"1E--5", '.'},   {"1EE5", '.'},
        {"\t1", '.'},       {"1\t", '.'},     {"1\n", '.'},     {"0x10", '.'},
        {"inf", '.'},       {"nan", '.'},     {"1d5", '.'},     {"abc", '.'},
        {"1E4933", '.'},    {"-1E4933", '.'}, {"1E99999", '.'}, {"1e99999999999999999999", '.'},
        {"1.19E4932", '.'},
    };
    for (const auto& row : rows) {
        const std::string text = row.text;
        // Texts beyond the range, such as 1E4933, get the same message as malformed ones. The text
        // is quoted unchanged, with its spaces and control characters, and an empty one gives ''.
        EXPECT_EQ(errorOf([&] { readDisplay(text, row.separator); }),
                  "'" + text + "' is not a valid floating point value")
            << '"' << text << '"';
    }
}

// ---- storing and arithmetic ---------------------------------------------------------------

TEST(StoreFloat, RoundsToNearestEven) {
    // From 2^24 on, floats are 2 apart, so 16777217 and 16777219 are both ties. The first goes
    // down and the second up, each to the neighbour with an even significand.
    EXPECT_EQ(storeFloat(16777217.0L), 16777216.0f);
    EXPECT_EQ(storeFloat(16777219.0L), 16777220.0f);
    EXPECT_EQ(storeFloat(0.1L), 0.1f);
    EXPECT_EQ(storeFloat(-2.5L), -2.5f);
    EXPECT_TRUE(std::signbit(storeFloat(-0.0L)));
}

TEST(StoreFloat, OverflowBoundary) {
    const long double max = FLT_MAX;
    // FLT_MAX is 2^128 - 2^104, so half a step more is 2^128 - 2^103, about 3.40282357E38. That is
    // why 3.4028235E38 still stores as FLT_MAX while 3.4028236E38 overflows.
    const long double midway = max + 0x1p103L; // halfway to 2^128: the tie goes to infinity
    EXPECT_EQ(storeFloat(max), FLT_MAX);
    EXPECT_EQ(storeFloat(std::nextafter(midway, 0.0L)), FLT_MAX);
    EXPECT_EQ(storeFloat(-std::nextafter(midway, 0.0L)), -FLT_MAX);
    EXPECT_EQ(storeFloat(readDisplay("3.4028235E38", '.')), FLT_MAX);
    for (const long double v :
         {midway, -midway, 0x1p128L, 1e39L, readDisplay("3.4028236E38", '.'), LDBL_MAX})
        EXPECT_EQ(errorOf([&] { storeFloat(v); }), "Floating point overflow") << v;
}

TEST(StoreFloat, TinyValuesGoQuietly) {
    EXPECT_EQ(storeFloat(1e-40L), 1e-40f);
    // Guards the line above: if 1e-40f itself were flushed to zero, that comparison would pass
    // without showing anything.
    EXPECT_NE(storeFloat(1e-40L), 0.0f);
    EXPECT_EQ(storeFloat(1e-50L), 0.0f);
    EXPECT_EQ(storeFloat(-LDBL_TRUE_MIN), 0.0f);
}

TEST(Compute, WidensBeforeComputing) {
    EXPECT_EQ(compute(opDivide, 10, 4), 2.5L);
    EXPECT_EQ(compute(opDivide, 1, 3), 1.0L / 3.0L);
    // The cast widens the first operand and with it the whole sum; without it the expected value
    // might be added in float precision.
    EXPECT_EQ(compute(opAdd, 0.1f, 0.2f), static_cast<long double>(0.1f) + 0.2f);
    EXPECT_EQ(compute(opSubtract, 0, 7), -7.0L);
    // No float overflow inside the arithmetic.
    EXPECT_EQ(compute(opMultiply, FLT_MAX, FLT_MAX),
              static_cast<long double>(FLT_MAX) * static_cast<long double>(FLT_MAX));
    // The quotient is about 2.4E83, far beyond float but well inside the extended range.
    EXPECT_TRUE(std::isfinite(compute(opDivide, FLT_MAX, FLT_TRUE_MIN)));
    EXPECT_TRUE(std::isfinite(compute(opAdd, FLT_MAX, FLT_MAX)));
}

TEST(Compute, DivisionByZero) {
    // A nonzero number over zero and zero over zero have different messages, and a negative zero
    // counts as zero on either side.
    EXPECT_EQ(errorOf([] { compute(opDivide, 5, 0); }), "Floating point division by zero");
    EXPECT_EQ(errorOf([] { compute(opDivide, -5, -0.0f); }), "Floating point division by zero");
    EXPECT_EQ(errorOf([] { compute(opDivide, 0, 0); }), "Invalid floating point operation");
    EXPECT_EQ(errorOf([] { compute(opDivide, -0.0f, 0); }), "Invalid floating point operation");
}

// ---- the user's locale --------------------------------------------------------------------

// Runs its tests under a locale whose decimal point is a comma (the application object
// installs the user's locale, so strtold and printf would follow it). Minimal systems have
// no such locale installed; then one is compiled into a temporary folder when localedef is
// available.
class CommaLocale : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Copied into a string because later setlocale calls may overwrite the buffer behind the
        // returned pointer.
        const std::string saved = std::setlocale(LC_ALL, nullptr);
        for (const char* name :
             {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE", "German_Germany.1252"}) {
            if (std::setlocale(LC_ALL, name)) {
                name_ = name;
                break;
            }
        }
        if (name_.empty())
            buildLocale();
        // The search has changed the locale of the process. It is put back here, so the comma is
        // active only between SetUp and TearDown.
        std::setlocale(LC_ALL, saved.c_str());
    }

    static void TearDownTestSuite() {
        if (!folder_.empty())
            std::filesystem::remove_all(folder_);
    }

    void SetUp() override {
        if (name_.empty())
            GTEST_SKIP() << "no locale with a decimal comma is installed or can be built";
        // Saved before the switch, so TearDown can restore it even if the assertion below fails.
        // After a skip it stays empty and TearDown does nothing.
        saved_ = std::setlocale(LC_ALL, nullptr);
        switchTo(name_);
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    }

    void TearDown() override {
        if (!saved_.empty())
            std::setlocale(LC_ALL, saved_.c_str());
    }

private:
#ifdef _WIN32
    // Windows has its locales built in.
    static void buildLocale() {}

    static bool switchTo(const std::string& name) {
        return std::setlocale(LC_ALL, name.c_str()) != nullptr;
    }
#else
    static void buildLocale() {
        // mkdtemp writes the final name into this array, so it cannot be a string literal. If it
        // fails, name_ stays empty and the tests are skipped.
        char folder[] = "/tmp/quillon-locale-XXXXXX";
        if (!mkdtemp(folder))
            return;
        // Set before localedef runs: switchTo needs it to find the new locale, and
        // TearDownTestSuite removes the folder even when the build fails.
        folder_ = folder;
        const std::string command =
            "localedef -i de_DE -f UTF-8 " + folder_ + "/de_DE.UTF-8 >/dev/null 2>&1";
        // The exit status is not used; whether the locale can be loaded decides.
        std::system(command.c_str());
        if (switchTo("de_DE.UTF-8"))
            name_ = "de_DE.UTF-8";
    }

    // glibc looks up LOCPATH on every setlocale; it must be gone again before the saved
    // locale is restored from the system's own folders.
    static bool switchTo(const std::string& name) {
        if (!folder_.empty())
            setenv("LOCPATH", folder_.c_str(), 1);
        const bool done = std::setlocale(LC_ALL, name.c_str()) != nullptr;
        unsetenv("LOCPATH");
        return done;
    }
#endif

    // Empty means that no locale with a comma was found or built. Static, like folder_, because
    // the suite's setup runs once, before any fixture object exists.
    static inline std::string name_;
    static inline std::string folder_;
    std::string saved_;
};

TEST_F(CommaLocale, ConversionsUseOnlyTheGivenSeparator) {
    // The pitfall is live: the C library itself now wants a comma.
    ASSERT_EQ(std::strtold("1,5", nullptr), 1.5L);
    char printed[32];
    std::snprintf(printed, sizeof printed, "%.1Le", 1.5L);
    ASSERT_STREQ(printed, "1,5e+00");

    EXPECT_EQ(readDisplay("1.5", '.'), 1.5L);
    EXPECT_EQ(readDisplay("-1.234568E7", '.'), -12345680.0L);
    EXPECT_EQ(errorOf([] { readDisplay("1,5", '.'); }),
              "'1,5' is not a valid floating point value");
    EXPECT_EQ(readDisplay("1,5", ','), 1.5L);
    EXPECT_EQ(errorOf([] { readDisplay("1.5", ','); }),
              "'1.5' is not a valid floating point value");

    EXPECT_EQ(formatResult(12345678.0L, '.'), "1.234568E7");
    EXPECT_EQ(formatResult(12345678.0L, ','), "1,234568E7");
    EXPECT_EQ(formatResult(2.5L, '.'), "3");
    EXPECT_EQ(formatResult(std::nextafter(2.5L, 0.0L), ','), "3");
}

} // namespace
} // namespace quillon
