/*
 * Stands between the program and the system's file calls: nearly every method reports itself to
 * enter() under a short name and then hands its arguments to the real file system. enter() counts
 * and logs the call, then decides from its number, its name or a pending short write whether to
 * throw a FileFault. A fault thrown there comes before the real call, so the failed operation is
 * not carried out; close is the exception. processId, processEnded and unlock go straight through,
 * so they take no number and cannot be made to fail.
 */
#include "tests/support/faultyfs.h"

#include "core/readfile.h"

#include <cerrno>
#include <thread>
#include <vector>

namespace quillon::test {

namespace {

[[noreturn]] void throwErrno(int err) {
    throw FileFault(static_cast<std::errc>(err), ioCodeFromErrno(err),
                    std::generic_category().message(err));
}

int errnoOf(Fault fault) {
    // The switch names every fault and has no default, so the return after it is reached only by a
    // value outside the enumeration.
    switch (fault) {
    case Fault::Eio:
        return EIO;
    case Fault::Enospc:
    case Fault::ShortWrite:
        return ENOSPC;
    case Fault::Eacces:
        return EACCES;
    case Fault::Eintr:
        return EINTR;
    case Fault::Enolck:
        return ENOLCK;
    case Fault::Erofs:
        return EROFS;
    }
    return EIO;
}

} // namespace

const char* faultName(Fault fault) {
    switch (fault) {
    case Fault::Eio:
        return "EIO";
    case Fault::Enospc:
        return "ENOSPC";
    case Fault::Eacces:
        return "EACCES";
    case Fault::Eintr:
        return "EINTR";
    case Fault::Enolck:
        return "ENOLCK";
    case Fault::ShortWrite:
        return "short write";
    case Fault::Erofs:
        return "EROFS";
    }
    return "?";
}

// real_ is bound before useFileSystem installs this object, so the first call to arrive already
// has somewhere to go.
FaultyFileSystem::FaultyFileSystem() : real_(systemFileSystem()) {
    useFileSystem(this);
}

FaultyFileSystem::~FaultyFileSystem() {
    useFileSystem(nullptr);
}

// Returns true only when a write is to be cut short; any other fault leaves by throwing, which is
// why callers that do not write can ignore the result.
bool FaultyFileSystem::enter(const char* name, bool writes) {
    // Counting comes first, so the first call is number 1 and the initial failAt_ of 0 matches
    // none. After failAt(3, Fault::Eio) the third call raises calls_ from 2 to 3, matches, and
    // throws EIO.
    ++calls_;
    log_.emplace_back(name);
    // Runs before a fault is chosen, so the hook can still set one for this very call.
    if (beforeCall)
        beforeCall(calls_, name);
    // The second part of a short write, taken ahead of any fault chosen for this call. The flag is
    // cleared before the throw, so a later write can succeed; calls other than writes leave it
    // pending.
    if (writes && failNextWrite_) {
        failNextWrite_ = false;
        throwErrno(ENOSPC);
    }
    std::optional<Fault> fault;
    // The number wins over where_, which is not asked at that call.
    if (calls_ == failAt_)
        fault = fault_;
    else if (where_)
        fault = where_(calls_, name);
    if (!fault)
        return false;
    if (*fault == Fault::ShortWrite) {
        // Only a write can be short.
        injected_ = writes;
        return writes;
    }
    injected_ = true;
    throwErrno(errnoOf(*fault));
}

FileSystem::Handle FaultyFileSystem::open(const std::string& path, OpenFor how, unsigned mode) {
    enter(how == OpenFor::CreateNew ? "create" : "open");
    return real_.open(path, how, mode);
}

void FaultyFileSystem::close(Handle file) {
    // The descriptor goes all the same, as a close that fails still closes.
    try {
        enter("close");
    } catch (const FileFault&) {
        real_.close(file);
        throw;
    }
    real_.close(file);
}

FileStatus FaultyFileSystem::status(Handle file) {
    enter("fstat");
    return real_.status(file);
}

std::optional<FileStatus> FaultyFileSystem::status(const std::string& path) {
    enter("stat");
    return real_.status(path);
}

std::size_t FaultyFileSystem::read(Handle file, char* to, std::size_t most, std::int64_t at) {
    enter("read");
    return real_.read(file, to, most, at);
}

std::size_t FaultyFileSystem::write(Handle file, const char* from, std::size_t size,
                                    std::int64_t at) {
    if (enter("write", true)) {
        failNextWrite_ = true;
        // Of 5 bytes, 2 are written and 2 is returned; the caller's next write then fails. Of 1
        // byte the half is 0, so the real write is skipped and 0 returned.
        const std::size_t half = size / 2;
        return half == 0 ? 0 : real_.write(file, from, half, at);
    }
    return real_.write(file, from, size, at);
}

void FaultyFileSystem::sync(Handle file) {
    enter("fsync");
    // The wait comes after enter(), so a sync made to fail throws without it.
    if (syncDelay.count() > 0)
        std::this_thread::sleep_for(syncDelay);
    real_.sync(file);
}

void FaultyFileSystem::truncate(Handle file, std::int64_t size) {
    enter("ftruncate");
    real_.truncate(file, size);
}

bool FaultyFileSystem::reserve(Handle file, std::int64_t size) {
    enter("fallocate");
    return real_.reserve(file, size);
}

void FaultyFileSystem::keepOwnerAndMode(Handle file, const FileStatus& old) {
    enter("fchmod");
    real_.keepOwnerAndMode(file, old);
}

void FaultyFileSystem::checkWritable(const std::string& path) {
    enter("access");
    real_.checkWritable(path);
}

void FaultyFileSystem::rename(const std::string& from, const std::string& to) {
    enter("rename");
    real_.rename(from, to);
}

void FaultyFileSystem::remove(const std::string& path) {
    enter("unlink");
    real_.remove(path);
}

void FaultyFileSystem::syncFolder(const std::string& folder) {
    enter("folder sync");
    real_.syncFolder(folder);
}

std::string FaultyFileSystem::linkTarget(const std::string& path) {
    enter("readlink");
    return real_.linkTarget(path);
}

std::vector<std::string> FaultyFileSystem::list(const std::string& folder) {
    enter("readdir");
    return real_.list(folder);
}

long FaultyFileSystem::processId() {
    return real_.processId();
}

bool FaultyFileSystem::processEnded(long pid) {
    return real_.processEnded(pid);
}

FileSystem::Lock FaultyFileSystem::lock(const std::string& path, bool create) {
    enter("lock");
    return real_.lock(path, create);
}

void FaultyFileSystem::unlock(Lock& lock) {
    real_.unlock(lock);
}

} // namespace quillon::test
