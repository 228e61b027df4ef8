#pragma once

#include "core/error.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quillon {

// The most a data file may hold, far above any real one (a list of 100,000 items is
// about 2 MB), so that a runaway file is refused instead of read into memory.
inline constexpr std::int64_t kFileSizeLimit = std::int64_t{64} << 20;

// The file could not be opened; code() says why, as for IoError.
class OpenError : public IoError {
public:
    using IoError::IoError;
};

// The file holds more than kFileSizeLimit bytes.
class FileTooLarge : public Error {
public:
    FileTooLarge();
};

// The Windows system error code for a POSIX errno: ENOENT 2; ENOTDIR, ENAMETOOLONG and
// ELOOP 3; EMFILE and ENFILE 4; EACCES, EPERM, EISDIR, ENXIO and ENODEV 5; ENOMEM 8;
// EIO 30; EAGAIN 33; EINVAL 87; the errors of a vanished network server 64. An errno no
// file read meets gives 1000 + errno, so it never lands on a code of the table above.
// ENOENT alone cannot tell a missing folder on the path from a missing file; the
// reader below looks at the parent folder for that.
int ioCodeFromErrno(int err);

// Reads a regular file, or a link to one, handing its bytes to `piece` as they arrive
// until `piece` returns false; an empty piece is the end of the file, before it closes. The name is
// UTF-8 on Windows. Opening never waits: anything that is no regular file (a folder, a FIFO, a
// device) is refused as access denied (5), as Windows refuses it. Throws OpenError when the file
// cannot be opened, FileTooLarge past kFileSizeLimit, IoError when a read or the close fails, and
// whatever `piece` throws; the file is closed in every case.
void readFilePieces(const std::string& path, const std::function<bool(std::string_view)>& piece);

// A file in the current directory as the program names it: ".\name" on Windows,
// "./name" elsewhere. Messages quote it so.
std::string localPath(const std::string& fileName);

// The whole file, with the same checks and failures.
std::string readWholeFile(const std::string& path);

} // namespace quillon
