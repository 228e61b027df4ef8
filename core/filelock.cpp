/*
 * Guards changes to shared data files: changeFile and changeLines each take a FileLock, read the
 * file under it and save before it goes out of scope. The constructor throws when the file cannot
 * be opened or locking fails. Only a file system without locks lets it return unlocked, with the
 * reason kept in unavailable_.
 */
#include "core/filelock.h"

#include "core/datafile.h"
#include "core/error.h"
#include "core/log.h"
#include "core/stringlist.h"

namespace quillon {

namespace {

// A file system that keeps no locks: some network file systems, and FUSE ones.
bool noLocks(std::errc condition) {
    return condition == std::errc::no_lock_available || condition == std::errc::not_supported ||
           condition == std::errc::operation_not_supported ||
           condition == std::errc::function_not_supported;
}

} // namespace

FileLock::FileLock(const std::string& path) : FileLock(path, false) {}

FileLock::FileLock(const std::string& path, bool create) : path_(path) {
    try {
        lock_ = fileSystem().lock(path, create);
    } catch (const FileFault& fault) {
        const std::errc why = fault.condition();
        // These conditions concern reaching the file rather than locking it, so the message is the
        // one for opening.
        if (why == std::errc::no_such_file_or_directory || why == std::errc::not_a_directory ||
            why == std::errc::permission_denied || why == std::errc::is_a_directory ||
            why == std::errc::operation_not_permitted)
            throw FileLockError(cannotOpen(path, IoError(fault.ioCode(), fault.reason())),
                                fault.reason());
        unavailable_ = "Cannot lock " + path + ": " + fault.reason();
        if (!noLocks(fault.condition()))
            throw FileLockError(unavailable_, fault.reason());
        qCInfo(logFiles).noquote()
            << QString::fromStdString(unavailable_) << "- the change goes ahead unlocked";
    }
}

FileLock::~FileLock() {
    release();
}

void FileLock::release() {
    fileSystem().unlock(lock_);
}

void changeFile(const std::string& path,
                const std::function<std::string(const std::string&)>& change, InPlace inPlace) {
    // Taken before the read: otherwise a change saved by another copy between the read and the
    // save would be overwritten. If `change` throws, saveFile is never called.
    const FileLock lock(path);
    saveFile(path, change(readDataFile(path)), inPlace);
}

void changeLines(const std::string& path, const std::function<void(StringList&)>& change) {
    const FileLock lock(path);
    StringList lines;
    lines.loadLines(path);
    change(lines);
    lines.saveLines(path);
}

} // namespace quillon
