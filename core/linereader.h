#pragma once

#include "core/error.h"
#include "core/readfile.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// Lines of a text file as the help viewer reads them: CR ends a line, an LF right after
// it belongs to the same terminator, a lone LF stays inside the line, Ctrl-Z ends the
// text, and a terminator at the very end adds no empty line. Bytes are kept as they are.
std::vector<std::string> readTextLines(std::string_view bytes);

// The same rules fed piece by piece, so a file is split while it is read and a CR LF
// may straddle two pieces.
class LineSplitter {
public:
    // Appends the lines completed by `bytes`; false once Ctrl-Z has ended the text, after
    // which nothing more is taken.
    bool feed(std::string_view bytes, std::vector<std::string>& lines);
    // The physical end of the text: a last line without a terminator is appended.
    void finish(std::vector<std::string>& lines);

private:
    std::string line_;
    bool lineStarted_ = false;
    bool afterCr_ = false;
    bool ended_ = false;
};

// Opens the file read-only, appends its lines to `lines` as they are read and closes
// it, as readFilePieces reads: it throws IoError at the first failing step (OpenError
// for anything that is no regular file), or FileTooLarge; lines read before the failure
// stay appended.
void readTextFile(const std::string& path, std::vector<std::string>& lines);

} // namespace quillon
