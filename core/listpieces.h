#pragma once

// The list editor's lines as its save writes them out, shared by the rendering of the
// edits and their merge into another copy's save.

#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// A line of the output: its text's bytes and its own line end, empty for one that takes
// the file's.
struct Piece {
    std::string_view content;
    std::string_view end;
};

// The bytes without their NUL bytes.
std::string withoutNul(std::string_view bytes);

// The lines one after another. Every line but the last ends; the last ends as the file
// did (`openEnd`: without a line end). Lines without an end of their own take `lineEnd`.
std::string joinPieces(std::vector<Piece>& pieces, std::string_view lineEnd, bool openEnd);

} // namespace quillon
