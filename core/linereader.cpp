/*
 * Splits text into lines while it arrives in pieces. LineSplitter carries the unfinished line and
 * the state of the last terminator from one feed to the next, and finish hands over what remains;
 * the two read functions differ only in whether the bytes come from memory or from a file.
 */
#include "core/linereader.h"

#include "core/readfile.h"

#include <cstddef>
#include <string>
#include <utility>

namespace quillon {

namespace {

constexpr char cr = 13;
constexpr char lf = 10;
constexpr char ctrlZ = 26;

} // namespace

bool LineSplitter::feed(std::string_view bytes, std::vector<std::string>& lines) {
    std::size_t at = 0;
    while (at < bytes.size() && !ended_) {
        // The flag outlives the call, so an LF that opens the next piece is still dropped as part
        // of the CR before it. Any other byte just clears the flag.
        if (afterCr_) {
            afterCr_ = false;
            if (bytes[at] == lf) {
                ++at;
                continue;
            }
        }
        // Everything up to the next CR or Ctrl-Z belongs to the line, taken in one piece.
        std::size_t end = at;
        while (end < bytes.size() && bytes[end] != cr && bytes[end] != ctrlZ)
            ++end;
        if (end > at) {
            line_.append(bytes.data() + at, end - at);
            lineStarted_ = true;
        }
        // The unfinished line stays in line_ for the next piece or for finish.
        if (end == bytes.size())
            break;
        if (bytes[end] == ctrlZ) {
            finish(lines);
        } else {
            // Pushed even when empty, so two CRs in a row give an empty line.
            lines.push_back(std::move(line_));
            line_.clear();
            lineStarted_ = false;
            afterCr_ = true;
        }
        at = end + 1;
    }
    return !ended_;
}

void LineSplitter::finish(std::vector<std::string>& lines) {
    // Makes a second call harmless, as when Ctrl-Z has already finished the text inside feed.
    if (ended_)
        return;
    // The end is tested before every line: only a line that has begun is kept.
    if (lineStarted_)
        lines.push_back(std::move(line_));
    line_.clear();
    lineStarted_ = false;
    ended_ = true;
}

std::vector<std::string> readTextLines(std::string_view bytes) {
    std::vector<std::string> lines;
    LineSplitter splitter;
    splitter.feed(bytes, lines);
    splitter.finish(lines);
    return lines;
}

void readTextFile(const std::string& path, std::vector<std::string>& lines) {
    LineSplitter splitter;
    readFilePieces(path, [&](std::string_view piece) {
        // An empty piece is taken as the end of the file.
        if (!piece.empty())
            return splitter.feed(piece, lines);
        splitter.finish(lines);
        return false;
    });
}

} // namespace quillon
