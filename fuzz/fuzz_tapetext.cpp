#include "core/tapefile.h"
#include "fuzz/check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Whatever the file holds, its whole lines have no line feed or NUL byte and a time stamp
// without a tab; written back as the program writes lines, they read back the same, a
// line break in a text having become a space, and nothing is torn or untidy.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const quillon::TapeFileText read = quillon::readTapeText(bytes);
    QUILLON_CHECK(read.torn == (!bytes.empty() && bytes.back() != '\n'));
    QUILLON_CHECK(read.lines.size() <= size_t(std::count(bytes.begin(), bytes.end(), '\n')));
    std::string written;
    for (const quillon::KeptLine& line : read.lines) {
        QUILLON_CHECK(line.time.find_first_of(std::string("\t\n\0", 3)) == std::string::npos);
        QUILLON_CHECK(line.text.find_first_of(std::string("\n\0", 2)) == std::string::npos);
        quillon::TapeEntry entry;
        entry.time = line.time;
        entry.text = line.text;
        written += quillon::tapeFileLine(entry);
    }
    const quillon::TapeFileText again = quillon::readTapeText(written);
    QUILLON_CHECK(!again.torn && !again.untidy);
    QUILLON_CHECK(again.lines.size() == read.lines.size());
    for (size_t i = 0; i < read.lines.size(); ++i) {
        std::string text = read.lines[i].text;
        std::replace(text.begin(), text.end(), '\r', ' ');
        QUILLON_CHECK(again.lines[i].time == read.lines[i].time && again.lines[i].text == text);
    }
    return 0;
}
