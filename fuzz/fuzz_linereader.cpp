#include "core/linereader.h"
#include "fuzz/check.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The first byte seeds the chunk sizes; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    uint32_t state = data[0] * 2654435761u + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::vector<std::string> whole = quillon::readTextLines(bytes);

    std::vector<std::string> pieces;
    quillon::LineSplitter splitter;
    bool open = true;
    for (size_t pos = 0; pos < bytes.size();) {
        state = state * 1664525u + 1013904223u;
        const size_t chunk = std::min<size_t>(bytes.size() - pos, (state >> 24) % 9);
        const bool more = splitter.feed(bytes.substr(pos, chunk), pieces);
        // Once the text has ended it stays ended, and later bytes add nothing.
        QUILLON_CHECK(open || !more);
        open = more;
        pos += chunk;
    }
    splitter.finish(pieces);
    QUILLON_CHECK(pieces == whole);
    for (const std::string& line : whole)
        QUILLON_CHECK(line.find('\r') == std::string::npos &&
                      line.find('\x1a') == std::string::npos);
    return 0;
}
