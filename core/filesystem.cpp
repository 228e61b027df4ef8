/*
 * Chooses the FileSystem in use and adds helpers for writing and for splitting paths. The shared
 * pointer starts null, which stands for the system's own. A pointer set here is not owned, so it
 * must stay valid while in use.
 */
#include "core/filesystem.h"

#include <atomic>
#include <cerrno>

namespace quillon {

namespace {

std::atomic<FileSystem*> chosen{nullptr};

} // namespace

FileSystem& fileSystem() {
    FileSystem* const fs = chosen.load(std::memory_order_acquire);
    return fs != nullptr ? *fs : systemFileSystem();
}

void useFileSystem(FileSystem* fileSystem) {
    chosen.store(fileSystem, std::memory_order_release);
}

void writeAll(FileSystem::Handle file, const std::string& bytes, std::int64_t at) {
    FileSystem& fs = fileSystem();
    std::size_t done = 0;
    while (done < bytes.size()) {
        // With `at` 100 and 40 bytes done, the next write goes to 140; a negative `at` is passed
        // on unchanged.
        const std::size_t put = fs.write(file, bytes.data() + done, bytes.size() - done,
                                         at < 0 ? at : at + static_cast<std::int64_t>(done));
        // Without this the loop would never end.
        if (put == 0)
            throw FileFault(std::errc::no_space_on_device, 101,
                            "short write (" + std::to_string(done) + " of " +
                                std::to_string(bytes.size()) + " bytes written)");
        done += put;
    }
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of(kPathSeparators);
    if (slash == std::string::npos)
        return ".";
    // The root keeps its separator: "/a" gives "/", "/a/b" gives "/a".
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of(kPathSeparators);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace quillon
