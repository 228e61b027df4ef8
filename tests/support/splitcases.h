#pragma once

#include <string>
#include <vector>

namespace quillon::test {

// Bytes of a list file and the lines they split into, for the rule on its own and for
// loading real files.
struct SplitCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

inline const std::vector<SplitCase> splitCases = {
    {"empty file", "", {}},
    {"CR LF, last line unterminated", "A=1\r\nB=2", {"A=1", "B=2"}},
    {"lone LF, trailing terminator", "A=1\nB=2\n", {"A=1", "B=2"}},
    {"lone CR, trailing terminator", "A=1\rB=2\r", {"A=1", "B=2"}},
    {"LF CR is two terminators", "A=1\n\rB=2", {"A=1", "", "B=2"}},
    {"two CRs", "A=1\r\rB=2", {"A=1", "", "B=2"}},
    {"two LFs", "A=1\n\nB=2", {"A=1", "", "B=2"}},
    {"CR LF CR ends in an empty line", "A=1\r\n\r", {"A=1", ""}},
    {"only a terminator", "\r\n", {""}},
    {"only empty lines", "\r\n\n\r", {"", "", ""}},
    // A NUL byte is dropped alone, whatever surrounds it.
    {"NUL inside a line", std::string("A=1\0B=2", 7), {"A=1B=2"}},
    {"NUL after a terminator", std::string("A=1\r\n\0B=2\r\n", 11), {"A=1", "B=2"}},
    {"NUL first", std::string("\0A=1", 4), {"A=1"}},
    {"NUL inside a CR LF", std::string("A=1\r\0\nB=2", 9), {"A=1", "B=2"}},
    {"only NULs", std::string("\0\0", 2), {}},
    {"byte-order mark and high bytes kept",
     "\xEF\xBB\xBFHints=1\r\n\xC4pfel=\xFF",
     {"\xEF\xBB\xBFHints=1", "\xC4pfel=\xFF"}},
    {"spaces and tabs kept", " a = 1 \t\r\n", {" a = 1 \t"}},
};

} // namespace quillon::test
