#pragma once

#include "core/datafile.h"
#include "core/error.h"
#include "core/filesystem.h"

#include <functional>
#include <string>

namespace quillon {

class StringList;

// A lock that could not be taken, or its file not opened; reason() is the system's word.
class FileLockError : public Error {
public:
    FileLockError(const std::string& message, std::string reason)
        : Error(message), reason_(std::move(reason)) {}
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

// The lock every copy of the program takes before it changes a data file that copies
// share (options.txt, an item list): exclusive, waited for as long as another copy holds
// it, let go when the lock goes out of scope or its process ends (killed included). The
// file may be replaced while it is held; the next holder locks what replaced it. On
// POSIX systems the file itself is locked (flock); on Windows, where a file open for a
// lock cannot be replaced, a mutex named after the file's full path. Not to be taken
// twice for one file at once by one program: on POSIX the second waits for the first.
class FileLock {
public:
    // Throws FileLockError "Cannot open file <path>" when the file is missing or cannot
    // be opened, and "Cannot lock <path>: <reason>" when taking the lock fails. A file
    // system that has no locks (ENOLCK on some network file systems) holds none:
    // held() is false, unavailable() says why, and the change goes ahead unlocked.
    explicit FileLock(const std::string& path);
    // With `create`, a missing file is made empty first; made() says so.
    FileLock(const std::string& path, bool create);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return lock_.handle >= 0; }
    bool made() const { return lock_.made; }
    // Empty when held, else "Cannot lock <path>: <reason>".
    const std::string& unavailable() const { return unavailable_; }
    // Lets go early; the destructor then does nothing.
    void release();

private:
    std::string path_;
    FileSystem::Lock lock_;
    std::string unavailable_;
};

// One user action's change of a shared data file, as one transaction: under its
// FileLock the file is read afresh, `change` gives the new bytes from the ones it holds
// now, and these replace the file as saveFile does before the lock goes. So a copy never
// writes back what another copy saved meanwhile. The file must exist ("Cannot open file
// <path>"); a failure of the save leaves the file as it was (see saveFile).
void changeFile(const std::string& path,
                const std::function<std::string(const std::string&)>& change,
                InPlace inPlace = InPlace::Allowed);

// The same for a file of lines (StringList::loadLines and saveLines): `change` edits the
// lines the file holds now.
void changeLines(const std::string& path, const std::function<void(StringList&)>& change);

} // namespace quillon
