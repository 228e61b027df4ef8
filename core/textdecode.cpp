/*
 * Tells UTF-8 from Windows-1252 and converts between the two, with one 32-entry table serving both
 * directions. Validation comes before decoding: utf8ToWindows1252 reads continuation bytes without
 * bounds checks because isValidUtf8 has already passed the text, and displayUtf8 turns to
 * Windows-1252 only when that check fails. withoutByteOrderMark and windowsDisplayText return
 * views into the caller's bytes, so those must outlive the result.
 */
#include "core/textdecode.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace quillon {

namespace {

// 0x80 to 0x9F; every other byte is the code point of the same number.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Each step moves six bits into a continuation byte: U+20AC becomes E2 82 AC, from 0x2, 0x02 and
// 0x2C.
void appendUtf8(std::string& text, char32_t c) {
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Windows-1252 reaches no further than the Basic Multilingual Plane.
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string_view withoutByteOrderMark(std::string_view bytes) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    // substr clamps its count, so a text shorter than three bytes just compares unequal. One mark
    // is dropped; a second stays as text.
    if (bytes.substr(0, bom.size()) == bom)
        bytes.remove_prefix(bom.size());
    return bytes;
}

bool isValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        // Plain ASCII eight bytes at a time.
        if (n - i >= 8) {
            // memcpy because the position need not be aligned for a 64-bit read. The mask is the
            // same in every byte, so byte order does not matter.
            std::uint64_t word = 0;
            std::memcpy(&word, bytes.data() + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The range of the second byte narrows for the leads that could otherwise spell an
        // overlong form, a surrogate or a code point above U+10FFFF.
        int follow = 0;
        unsigned char low = 0x80, high = 0xBF;
        // The leads left to the final else are stray continuation bytes (0x80 to 0xBF), 0xC0 and
        // 0xC1, which could only spell overlong forms, and 0xF5 upwards.
        if (lead >= 0xC2 && lead <= 0xDF) {
            follow = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            follow = 2;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            follow = 3;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // i is below n here, so the subtraction cannot wrap; a sequence cut off by the end of the
        // text is invalid.
        if (n - i - 1 < static_cast<std::size_t>(follow))
            return false;
        for (int k = 1; k <= follow; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            if (c < low || c > high)
                return false;
            // Only the second byte has a narrowed range. ED A0 80, the surrogate U+D800, already
            // fails there, as A0 is above 9F.
            low = 0x80;
            high = 0xBF;
        }
        i += static_cast<std::size_t>(follow) + 1;
    }
    return true;
}

std::string windows1252ToUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        appendUtf8(text, byte >= 0x80 && byte <= 0x9F ? kWindows1252High[byte - 0x80] : byte);
    }
    return text;
}

std::optional<std::string> utf8ToWindows1252(std::string_view text) {
    if (!isValidUtf8(text))
        return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The shift leaves the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
        // Length 1 stands apart, since 0x3F would cut off an ASCII bit.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += length;
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            bytes += static_cast<char>(c);
            continue;
        }
        // U+0080 to U+009F must go through the table too: U+0081 is at index 1 and gives 0x81, but
        // U+0080 is not there and fails the whole text.
        const auto* found = std::find(kWindows1252High.begin(), kWindows1252High.end(), c);
        if (found == kWindows1252High.end())
            return std::nullopt;
        bytes += static_cast<char>(0x80 + (found - kWindows1252High.begin()));
    }
    return bytes;
}

WindowsDisplayText windowsDisplayText(std::string_view bytes) {
    const std::string_view text = withoutByteOrderMark(bytes);
    // A shorter view is the sign that a mark was there; without one, utf8 stays false even for
    // valid UTF-8.
    return {text, text.size() != bytes.size() && isValidUtf8(text)};
}

std::string displayUtf8(std::string_view bytes) {
    bytes = withoutByteOrderMark(bytes);
    if (isValidUtf8(bytes))
        return std::string(bytes);
    return windows1252ToUtf8(bytes);
}

} // namespace quillon
