// The numeric field's number rule on its own, as a table.
#include "core/numbercheck.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace quillon;

namespace {

// One call of checkNumber: text and separator go in, valid and value are what must come back, and
// why is only printed when the row fails.
struct CheckRow {
    const char* text;
    char separator;
    bool valid;
    // Rows that do not read expect 0 here, so a refused text such as "1.2.3" must not leave the
    // 1.2 read so far in the result.
    double value;
    const char* why;
};

TEST(CheckNumber, Table) {
    // This is 2^127 - 2^87. The next 40-bit value up is 2^127 itself, which is refused, and the
    // point halfway between them is 2^127 - 2^86, so the rows near it test both directions of the
    // rounding. The shift needs LL because a 32-bit int cannot hold 2^40.
    const double below2to127 = std::ldexp(double((1LL << 40) - 1), 87); // largest 40-bit value
    // Expected values are the typed decimals after rounding to 40 bits. For example, 1099511627777
    // is 2^40 + 1 and needs 41 bits; its neighbours are 2^40 and 2^40 + 2, and the tie goes up to
    // 1099511627778.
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
        // The quotes make empty texts and outer spaces visible in a failure message, and EXPECT
        // lets the remaining rows run.
        EXPECT_EQ(check.valid, row.valid) << '"' << row.text << "\" " << row.why;
        // Exact comparison works because a 40-bit value fits a double's 53 bits. A result that
        // skipped the 40-bit rounding would fail, since 0.1 and 0.10000000000002274 differ. A
        // negative zero still equals the expected 0.
        EXPECT_EQ(check.value, row.value) << '"' << row.text << "\" " << row.why;
    }
}

} // namespace
