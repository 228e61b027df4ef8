#include "core/readfile.h"

#include "core/filesystem.h"

#include <algorithm>
#include <cstddef>
#include <memory>

namespace quillon {

FileTooLarge::FileTooLarge() : Error("File too large (over 64 MiB)") {}

namespace {

constexpr std::size_t kPieceSize = 64 * 1024;

// An open file that closes itself on the way out, whatever ends the read.
class InputFile {
public:
    explicit InputFile(const std::string& path) : file_(open(path)) {
        try {
            size_ = fileSystem().status(file_->handle()).size;
        } catch (const FileFault& fault) {
            throw OpenError(fault.ioCode(), fault.reason());
        }
        if (size_ > kFileSizeLimit)
            throw FileTooLarge();
    }

    std::int64_t size() const { return size_; }

    // Up to `most` bytes; 0 at the end of the file.
    std::size_t read(char* to, std::size_t most) {
        std::size_t got = 0;
        try {
            got = fileSystem().read(file_->handle(), to, most, -1);
        } catch (const FileFault& fault) {
            throw IoError(fault.ioCode(), fault.reason());
        }
        // A file may grow while it is read, and some (those of /proc) give more than
        // their size says.
        total_ += static_cast<std::int64_t>(got);
        if (total_ > kFileSizeLimit)
            throw FileTooLarge();
        return got;
    }

    void close() {
        try {
            file_->close();
        } catch (const FileFault& fault) {
            throw IoError(fault.ioCode(), fault.reason());
        }
    }

private:
    static std::unique_ptr<OpenFile> open(const std::string& path) {
        try {
            return std::make_unique<OpenFile>(path, OpenFor::Read);
        } catch (const FileFault& fault) {
            throw OpenError(fault.ioCode(), fault.reason());
        }
    }

    std::unique_ptr<OpenFile> file_;
    std::int64_t size_ = 0;
    std::int64_t total_ = 0;
};

} // namespace

void readFilePieces(const std::string& path, const std::function<bool(std::string_view)>& piece) {
    InputFile file(path);
    // Not cleared first: a short file then touches only the pages it fills.
    const std::unique_ptr<char[]> buffer(new char[kPieceSize]);
    for (;;) {
        const std::size_t got = file.read(buffer.get(), kPieceSize);
        if (!piece(std::string_view(buffer.get(), got)) || got == 0)
            break;
    }
    file.close();
}

std::string readWholeFile(const std::string& path) {
    InputFile file(path);
    // One byte more than the size at opening, so the end is seen by the first read.
    std::string bytes(static_cast<std::size_t>(file.size()) + 1, '\0');
    std::size_t length = 0;
    for (;;) {
        // Reads stop one byte past the limit, so the buffer never needs more.
        if (length == bytes.size())
            bytes.resize(static_cast<std::size_t>(std::min<std::int64_t>(
                static_cast<std::int64_t>(bytes.size()) * 2, kFileSizeLimit + 1)));
        const std::size_t got = file.read(bytes.data() + length, bytes.size() - length);
        if (got == 0)
            break;
        length += got;
    }
    file.close();
    bytes.resize(length);
    return bytes;
}

std::string localPath(const std::string& fileName) {
    return std::string(".") + kNativeSeparator + fileName;
}

} // namespace quillon
