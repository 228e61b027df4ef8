// How file bytes are shown: UTF-8 where they are valid UTF-8, Windows-1252 otherwise; on
// Windows, UTF-8 only after a byte-order mark.
#include "core/textdecode.h"

#include <gtest/gtest.h>
#include <string>

using namespace std::string_literals;

namespace quillon {
namespace {

// One case: raw file bytes and the UTF-8 text they should be shown as. Both are std::string so
// that a case can hold a NUL byte, but such a literal needs the s suffix; made from a plain
// literal, the string would end at its first NUL.
struct DecodeRow {
    const char* name;
    std::string bytes;
    std::string shown; // UTF-8
};

TEST(DisplayText, Utf8WhereValidWindows1252Otherwise) {
    // A hex escape takes in every hex digit that follows it, so the mark and a word such as Armour
    // stand in two joined literals; in one, \xbf would swallow the A. The malformed rows are ones
    // a lax decoder would accept: \xc0\xaf would give 0x2F, a slash, \xed\xa0\x80 the surrogate
    // U+D800, and \xf4\x90\x80\x80 the value 0x110000, one past the last code point.
    const DecodeRow rows[] = {
        {"empty", "", ""},
        {"ASCII", "Helm=10", "Helm=10"},
        {"NUL and controls kept", "a\0b\x01\x7f"s, "a\0b\x01\x7f"s},
        {"UTF-8", "Cott\xc3\xa9=3 \xe2\x82\xac \xf0\x9f\x9b\xa1", "Cotté=3 € 🛡"},
        {"Windows-1252", "Cott\xe9=3", "Cotté=3"},
        {"Windows-1252 above 0x9F is Latin-1", "\xa0\xbd\xd7\xff", "\u00a0½×ÿ"},
        {"Windows-1252 0x80 to 0x8F",
         "\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8d\x8e\x8f",
         "€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008dŽ\u008f"},
        {"Windows-1252 0x90 to 0x9F",
         "\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9a\x9b\x9c\x9d\x9e\x9f",
         "\u0090‘’“”•–—˜™š›œ\u009džŸ"},
        {"one stray byte makes the whole text Windows-1252", "\xc3\xa9 \xe9", "Ã© é"},
        {"UTF-8 cut short", "caf\xc3", "cafÃ"},
        {"four-byte UTF-8 cut short", "\xf0\x9f\x9b", "ðŸ›"},
        {"overlong UTF-8 is not UTF-8", "\xc0\xaf", "À¯"},
        {"overlong three-byte form", "\xe0\x9f\xbf", "àŸ¿"},
        {"overlong four-byte form", "\xf0\x8f\xbf\xbf", "ð\u008f¿¿"},
        {"UTF-16 surrogate in UTF-8 is not UTF-8", "\xed\xa0\x80", "í\u00a0€"},
        {"last code point U+10FFFF", "\xf4\x8f\xbf\xbf", "\U0010ffff"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "ô\u0090€€"},
        {"no lead byte above 0xF4", "\xf5\x80\x80\x80", "õ€€€"},
        {"byte-order mark before UTF-8 is not shown",
         "\xef\xbb\xbf"
         "Armour",
         "Armour"},
        {"byte-order mark before Windows-1252 is not shown",
         "\xef\xbb\xbf"
         "Caf\xe9",
         "Café"},
        {"byte-order mark alone", "\xef\xbb\xbf", ""},
        {"byte-order mark further in is text", "a\xef\xbb\xbf", "a\ufeff"},
    };
    // A failure prints the row's name, since the bytes of many rows would not be readable in the
    // output.
    for (const DecodeRow& row : rows)
        EXPECT_EQ(displayUtf8(row.bytes), row.shown) << row.name;
}

// On Windows only a byte-order mark makes the text UTF-8; the rest is the system's code
// page, decoded by Qt.
TEST(DisplayText, OnWindowsAByteOrderMarkDeclaresUtf8) {
    struct Row {
        const char* name;
        std::string bytes;
        std::string shown; // the bytes left to decode
        // True needs both a mark in front and valid UTF-8 behind it. The mark is taken off even
        // when the rest is not UTF-8 and this stays false.
        bool utf8;
    };
    const Row rows[] = {
        {"empty", "", "", false},
        {"ASCII without a mark", "Helm=10", "Helm=10", false},
        {"UTF-8 without a mark is the code page's", "Cott\xc3\xa9", "Cott\xc3\xa9", false},
        {"the mark before UTF-8",
         "\xef\xbb\xbf"
         "Cott\xc3\xa9=3",
         "Cott\xc3\xa9=3", true},
        {"the mark before ASCII",
         "\xef\xbb\xbf"
         "Armour",
         "Armour", true},
        {"the mark alone", "\xef\xbb\xbf", "", true},
        {"the mark before bytes that are not UTF-8",
         "\xef\xbb\xbf"
         "Caf\xe9",
         "Caf\xe9", false},
        {"a mark further in is text", "a\xef\xbb\xbf", "a\xef\xbb\xbf", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const WindowsDisplayText text = windowsDisplayText(row.bytes);
        EXPECT_EQ(text.bytes, row.shown);
        EXPECT_EQ(text.utf8, row.utf8);
    }
}

} // namespace
} // namespace quillon
