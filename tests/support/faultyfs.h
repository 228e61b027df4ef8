#pragma once

#include "core/filesystem.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillon::test {

// The faults a call of the file system can be made to meet.
// EROFS, a file system mounted read-only, is met at single calls only, not in every
// call's turn.
enum class Fault { Eio, Enospc, Eacces, Eintr, Enolck, ShortWrite, Erofs };
inline constexpr Fault kAllFaults[] = {Fault::Eio,   Fault::Enospc, Fault::Eacces,
                                       Fault::Eintr, Fault::Enolck, Fault::ShortWrite};
const char* faultName(Fault fault);

// A file system that passes every call on to the system's own, counting them, and fails
// the one numbered `failAt` (from 1) with `fault`. A short write writes half of what it
// is given, and the next write then fails with ENOSPC; at a call that writes nothing it
// does nothing. Installed for the program while it lives.
class FaultyFileSystem : public FileSystem {
public:
    FaultyFileSystem();
    ~FaultyFileSystem() override;
    FaultyFileSystem(const FaultyFileSystem&) = delete;
    FaultyFileSystem& operator=(const FaultyFileSystem&) = delete;

    void failAt(int call, Fault fault) {
        failAt_ = call;
        fault_ = fault;
    }
    // Fails every call that `where` gives a fault for, by its number and name ("open",
    // "create" for a new file, "read", "write", "fsync", "lock", "folder sync"...).
    using Where = std::function<std::optional<Fault>(int call, const std::string& name)>;
    void failWhere(Where where) { where_ = std::move(where); }
    int calls() const { return calls_; }
    // The names of the calls made, in order.
    const std::vector<std::string>& log() const { return log_; }
    // Whether the call failed was one the fault applies to.
    bool injected() const { return injected_; }
    // Called before each call with its number and name: the kill pass ends the
    // process there.
    std::function<void(int call, const char* name)> beforeCall;
    // How long each sync of a file takes (a slow disk).
    std::chrono::milliseconds syncDelay{0};

    Handle open(const std::string& path, OpenFor how, unsigned mode) override;
    void close(Handle file) override;
    FileStatus status(Handle file) override;
    std::optional<FileStatus> status(const std::string& path) override;
    std::size_t read(Handle file, char* to, std::size_t most, std::int64_t at) override;
    std::size_t write(Handle file, const char* from, std::size_t size, std::int64_t at) override;
    void sync(Handle file) override;
    void truncate(Handle file, std::int64_t size) override;
    bool reserve(Handle file, std::int64_t size) override;
    void keepOwnerAndMode(Handle file, const FileStatus& old) override;
    void checkWritable(const std::string& path) override;
    void rename(const std::string& from, const std::string& to) override;
    void remove(const std::string& path) override;
    void syncFolder(const std::string& folder) override;
    std::string linkTarget(const std::string& path) override;
    std::vector<std::string> list(const std::string& folder) override;
    long processId() override;
    bool processEnded(long pid) override;
    Lock lock(const std::string& path, bool create) override;
    void unlock(Lock& lock) override;

private:
    // Counts the call; throws its fault when it is the one. `writes` tells a write.
    bool enter(const char* name, bool writes = false);

    FileSystem& real_;
    int calls_ = 0;
    int failAt_ = 0;
    Where where_;
    std::vector<std::string> log_;
    Fault fault_ = Fault::Eio;
    bool injected_ = false;
    bool failNextWrite_ = false;
};

} // namespace quillon::test
