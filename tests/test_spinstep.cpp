// One step of the spin buttons beside an ingot field: from the field's own number when it
// holds one, toward the range when it lies outside, from the buttons' position otherwise.
#include "core/spinstep.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace quillon {
namespace {

TEST(SpinStep, StepsTheFieldsOwnNumber) {
    const struct {
        int32_t position; // the spin buttons' position before
        const char* text;
        bool up;
        const char* after; // the field's text afterwards; null: left as it was
        int32_t positionAfter;
    } rows[] = {
        // Within the range: by 1, stopping at the ends.
        {18, "42", false, "41", 41},
        {18, "99", true, "100", 100},
        {18, "100", true, nullptr, 100},
        {18, "0", false, nullptr, 0},
        {18, "0", true, "1", 1},
        {18, "007", true, "8", 8},
        {18, "0100", true, nullptr, 100},
        {18, " 5 ", true, "6", 6},
        {18, "+5", false, "4", 4},
        {18, "-0", true, "1", 1},
        // Outside: toward the range only.
        {18, "150", true, nullptr, 100},
        {18, "150", false, "149", 100},
        {18, "250", false, "249", 100},
        {18, "101", false, "100", 100},
        {18, "-5", true, "-4", 0},
        {18, "-5", false, nullptr, 0},
        {18, "-1", true, "0", 0},
        {18, "2147483648", false, "2147483647", 100},
        {18, "-2147483649", true, "-2147483648", 0},
        {18, "1000000000000000000000", false, "999999999999999999999", 100},
        {18, "1000000000000000000000", true, nullptr, 100},
        {18, "-00000000000000000000000000001", true, "0", 0},
        {18, "-1000000000000000000000", true, "-999999999999999999999", 0},
        // No whole number: from the buttons' own position.
        {18, "1.5", true, "19", 19},
        {18, "", false, "17", 17},
        {18, "-", true, "19", 19},
        {18, " ", true, "19", 19},
        {18, "1e5", false, "17", 17},
        {18, "--5", true, "19", 19},
        {18, "5-", true, "19", 19},
        {18, "1 5", true, "19", 19},
        {100, "1.5", true, nullptr, 100},
        {0, "", false, nullptr, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.text) + (row.up ? " up" : " down"));
        const SpinStep step = stepSpin(row.text, row.position, 0, 100, row.up);
        EXPECT_EQ(step.text, row.after ? std::optional<std::string>(row.after) : std::nullopt);
        EXPECT_EQ(step.position, row.positionAfter);
    }
}

TEST(SpinStep, KeepsToItsOwnRange) {
    EXPECT_EQ(stepSpin("", 7, 10, 20, true).text, "11") << "a position outside starts at the end";
    EXPECT_EQ(stepSpin("5", 15, 10, 20, true).text, "6");
    EXPECT_EQ(stepSpin("5", 15, 10, 20, false).text, std::nullopt);
    EXPECT_EQ(stepSpin("-7", 0, -10, -5, true).text, "-6");
    EXPECT_EQ(stepSpin("-3", 0, -10, -5, true).text, std::nullopt);
    EXPECT_EQ(stepSpin("-3", 0, -10, -5, false).text, "-4");
}

} // namespace
} // namespace quillon
