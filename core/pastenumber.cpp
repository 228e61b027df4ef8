#include "core/pastenumber.h"

#include <string>

namespace quillon {

// Its non-ASCII literals are UTF-8 text; a compiler that encodes narrow literals in a code
// page (MSVC without /utf-8) stops here.
static_assert(sizeof("\u00d7") == 3, "narrow string literals must be UTF-8");

namespace {
// Each character of the text as one of: a digit, '.', ',', ' ' (any space), '\''
// (any apostrophe); 0 for anything else.
std::string classify(std::string_view text) {
    static const std::pair<std::string_view, char> wide[] = {
        {"\u00a0", ' '},  // no-break space
        {"\u202f", ' '},  // narrow no-break space
        {"\u2009", ' '},  // thin space
        {"\u2019", '\''}, // right single quotation mark, the typeset apostrophe
    };
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if ((c >= '0' && c <= '9') || c == '.' || c == ',' || c == ' ' || c == '\'') {
            out += c;
            ++i;
            continue;
        }
        bool known = false;
        for (const auto& [bytes, kind] : wide) {
            if (text.substr(i, bytes.size()) == bytes) {
                out += kind;
                i += bytes.size();
                known = true;
                break;
            }
        }
        if (!known)
            return std::string(1, '\0');
    }
    return out;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Digits, or groups of three digits after a first group of one to three, joined by
// single `mark`s (0: no grouping allowed).
bool wholePart(std::string_view digits, char mark) {
    if (mark == 0 || digits.find(mark) == std::string_view::npos) {
        for (char c : digits)
            if (!isDigit(c))
                return false;
        return true;
    }
    std::size_t group = 0;
    bool first = true;
    for (char c : digits) {
        if (isDigit(c)) {
            ++group;
            if (group > 3)
                return false;
        } else if (c == mark) {
            if (group == 0 || (!first && group != 3))
                return false;
            first = false;
            group = 0;
        } else {
            return false;
        }
    }
    return group == 3;
}

// The thousands separator a whole part uses: the first non-digit in it, if any.
char groupingOf(std::string_view digits) {
    for (char c : digits)
        if (!isDigit(c))
            return c;
    return 0;
}

std::optional<std::vector<Calculator::Key>> keysOf(std::string_view whole,
                                                   std::optional<std::string_view> fraction) {
    std::vector<Calculator::Key> keys;
    bool anyDigit = false;
    const auto digits = [&](std::string_view part) {
        for (char c : part) {
            if (isDigit(c)) {
                keys.push_back(static_cast<Calculator::Key>(int(Calculator::Key::D0) + (c - '0')));
                anyDigit = true;
            }
        }
    };
    digits(whole);
    if (fraction) {
        keys.push_back(Calculator::Key::Decimal);
        digits(*fraction);
    }
    if (!anyDigit)
        return std::nullopt;
    return keys;
}
} // namespace

std::optional<std::vector<Calculator::Key>> pastedKeys(std::string_view text, char separator,
                                                       char group) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    const std::string kinds = classify(text);
    if (kinds.find('\0') != std::string::npos)
        return std::nullopt;

    const auto isMark = [separator](char c) { return c == '.' || c == separator; };
    const auto groupingAllowed = [](char grouping, char decimal) {
        if (grouping == 0 || grouping == ' ' || grouping == '\'')
            return true;
        return (grouping == '.' || grouping == ',') && grouping != decimal;
    };

    // The user's own thousands separator between groups of three digits groups them,
    // also where it could be read as a decimal mark.
    const bool ownGroup = (group == '.' || group == ',') && group != separator;
    if (ownGroup && kinds.find(group) != std::string::npos && wholePart(kinds, group))
        return keysOf(kinds, std::nullopt);
    // With a decimal mark: the last "." or "," when it may be one and occurs once.
    const std::size_t last = kinds.find_last_of(".,");
    if (last != std::string::npos && isMark(kinds[last]) && kinds.find(kinds[last]) == last) {
        const std::string_view whole = std::string_view(kinds).substr(0, last);
        const std::string_view fraction = std::string_view(kinds).substr(last + 1);
        const char grouping = groupingOf(whole);
        bool plainFraction = true;
        for (char c : fraction)
            plainFraction = plainFraction && isDigit(c);
        if (plainFraction && groupingAllowed(grouping, kinds[last]) && wholePart(whole, grouping))
            return keysOf(whole, fraction);
    }
    // A whole number; "." or "," may then group only where it is not the user's mark.
    const char grouping = groupingOf(kinds);
    if (groupingAllowed(grouping, separator) && wholePart(kinds, grouping))
        return keysOf(kinds, std::nullopt);
    return std::nullopt;
}

} // namespace quillon
