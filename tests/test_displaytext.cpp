// How file bytes are shown: UTF-8 where they are valid UTF-8, Windows-1252 otherwise.
#include "platform/displaytext.h"

#include <gtest/gtest.h>
#include <string>

using namespace std::string_literals;

namespace quillon {
namespace {

struct DecodeRow {
    const char* name;
    std::string bytes;
    std::u16string shown;
};

TEST(DisplayText, Utf8WhereValidWindows1252Otherwise) {
    const DecodeRow rows[] = {
        {"empty", "", u""},
        {"ASCII", "Helm=10", u"Helm=10"},
        {"NUL and controls kept", "a\0b\x01\x7f"s, u"a\0b\x01\x7f"s},
        {"UTF-8", "Cott\xc3\xa9=3 \xe2\x82\xac \xf0\x9f\x9b\xa1", u"Cotté=3 € 🛡"},
        {"Windows-1252", "Cott\xe9=3", u"Cotté=3"},
        {"Windows-1252 above 0x9F is Latin-1", "\xa0\xbd\xd7\xff", u"\u00a0½×ÿ"},
        {"Windows-1252 0x80 to 0x8F",
         "\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8d\x8e\x8f",
         u"€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008dŽ\u008f"},
        {"Windows-1252 0x90 to 0x9F",
         "\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9a\x9b\x9c\x9d\x9e\x9f",
         u"\u0090‘’“”•–—˜™š›œ\u009džŸ"},
        {"one stray byte makes the whole text Windows-1252", "\xc3\xa9 \xe9", u"Ã© é"},
        {"UTF-8 cut short", "caf\xc3", u"cafÃ"},
        {"overlong UTF-8 is not UTF-8", "\xc0\xaf", u"À¯"},
        {"UTF-16 surrogate in UTF-8 is not UTF-8", "\xed\xa0\x80", u"í\u00a0€"},
        {"byte-order mark before UTF-8 is not shown",
         "\xef\xbb\xbf"
         "Armour",
         u"Armour"},
        {"byte-order mark before Windows-1252 is not shown",
         "\xef\xbb\xbf"
         "Caf\xe9",
         u"Café"},
        {"byte-order mark alone", "\xef\xbb\xbf", u""},
        {"byte-order mark further in is text", "a\xef\xbb\xbf", u"a\ufeff"},
    };
    for (const DecodeRow& row : rows)
        EXPECT_EQ(displayText(row.bytes), QString::fromStdU16String(row.shown)) << row.name;
}

} // namespace
} // namespace quillon
