// Loading and saving of StringList, apart from its rules so those need no file layer.
#include "core/stringlist.h"

#include "core/datafile.h"
#include "core/error.h"
#include "core/filesystem.h"
#include "core/log.h"
#include "core/readfile.h"

#include <memory>
#include <string_view>

namespace quillon {

std::string cannotOpen(const std::string& path, const IoError& error) {
    // A missing file, a missing folder and a refusal say enough by the name alone; any
    // other failure gives its reason.
    const int code = error.code();
    if (code == 2 || code == 3 || code == 5 || error.reason().empty())
        return "Cannot open file " + path;
    return "Cannot open file " + path + ": " + error.reason();
}

std::string readDataFile(const std::string& path) {
    try {
        return readWholeFile(path);
    } catch (const OpenError& error) {
        throw Error(cannotOpen(path, error));
    } catch (const FileTooLarge&) {
        throw Error("File too large: " + path + " (over 64 MiB)");
    } catch (const IoError& error) {
        throw Error("Cannot read " + path + ": " +
                    (error.reason().empty() ? std::string(error.what()) : error.reason()));
    }
}

void StringList::loadLines(const std::string& path) {
    lines_ = splitLines(readDataFile(path));
}

void StringList::saveLines(const std::string& path) const {
    saveFile(path, joinLines(lines_), InPlace::Allowed);
}

namespace {

// Empty lines, `size` bytes of them, which every reader of these files passes over: they
// stand in for the old text's tail while a file is rewritten in place.
std::string emptyLines(std::size_t size) {
    std::string lines;
    lines.reserve(size);
    if (size % 2 != 0)
        lines += '\n';
    while (lines.size() < size)
        lines += "\r\n";
    return lines;
}

std::string reasonOf(std::errc condition) {
    return std::generic_category().message(static_cast<int>(condition));
}

[[noreturn]] void cannotCreate(const std::string& path, const std::string& reason) {
    throw Error("Cannot create file " + path + ": " + reason);
}

bool refusedForPermission(const FileFault& fault) {
    return fault.condition() == std::errc::permission_denied ||
           fault.condition() == std::errc::operation_not_permitted;
}

// The temporary file of a save is named after the file and the saving process, as in
// "options.txt.1234.tmp", so a process killed in the middle of a save leaves a name
// that tells it is gone.
std::string temporaryName(const std::string& name, long pid) {
    return name + "." + std::to_string(pid) + ".tmp";
}

// A failed save's temporary file, gone before the failure is shown; one that stays is
// removed by the next save in the folder once this process has ended.
void removeTemporary(const std::string& temporary) {
    try {
        fileSystem().remove(temporary);
    } catch (const FileFault& fault) {
        qCWarning(logFiles).noquote() << "Cannot remove" << QString::fromStdString(temporary) << ":"
                                      << QString::fromStdString(fault.reason());
    }
}

// Removes what saves killed before their rename left beside the file: the temporary
// files of processes that have ended. A name of a live process, or of one we may not
// ask about, is left alone, and so is a folder that cannot be listed.
void removeStale(const std::string& folder, const std::string& name) {
    FileSystem& fs = fileSystem();
    std::vector<std::string> names;
    try {
        names = fs.list(folder);
    } catch (const FileFault& fault) {
        qCInfo(logFiles).noquote()
            << "Cannot list" << QString::fromStdString(folder) << "for"
            << "stale temporary files:" << QString::fromStdString(fault.reason());
        return;
    }
    const std::string prefix = name + ".";
    constexpr std::string_view suffix = ".tmp";
    for (const std::string& found : names) {
        if (found.size() <= prefix.size() + suffix.size() || !found.starts_with(prefix) ||
            !found.ends_with(suffix))
            continue;
        const std::string digits =
            found.substr(prefix.size(), found.size() - prefix.size() - suffix.size());
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const long pid = std::stol(digits);
        if (pid <= 0 || pid == fs.processId() || !fs.processEnded(pid))
            continue;
        try {
            fs.remove(folder + kNativeSeparator + found);
        } catch (const FileFault& fault) {
            qCInfo(logFiles).noquote()
                << "Cannot remove the stale temporary file" << QString::fromStdString(found) << "in"
                << QString::fromStdString(folder) << ":" << QString::fromStdString(fault.reason());
        }
    }
}

// Room for the new length before a byte of the old text changes, so a full disk refuses
// the save with the file as it was. Reserved past the end where the system can, the
// size unchanged, so a kill leaves the file as it was; else grown by empty lines, and
// cut back if the disk has no room for them.
void makeRoom(FileSystem::Handle file, std::int64_t oldSize, std::int64_t newSize) {
    FileSystem& fs = fileSystem();
    if (fs.reserve(file, newSize))
        return;
    try {
        writeAll(file, emptyLines(static_cast<std::size_t>(newSize - oldSize)), oldSize);
    } catch (const FileFault&) {
        try {
            fs.truncate(file, oldSize);
        } catch (const FileFault& again) {
            qCWarning(logFiles).noquote() << "Cannot cut the empty lines made for room off again:"
                                          << QString::fromStdString(again.reason());
        }
        throw;
    }
}

// For a folder that lets the file be rewritten but not replaced: one that takes no new
// files, or a shared folder with the sticky bit and a file of another user. A kill at
// any moment leaves the old text or the new one, followed at most by empty lines: room
// is made first, then the new text goes over the old in one write, padded with empty
// lines to the old length, and the padding is cut last. A write that fails part way
// puts the old bytes back.
void writeInPlace(const std::string& path, const std::string& target, const std::string& text) {
    FileSystem& fs = fileSystem();
    std::unique_ptr<OpenFile> file;
    try {
        // Only a file that is there is opened, so nothing is made where new files are
        // refused.
        file = std::make_unique<OpenFile>(target, OpenFor::Write);
    } catch (const FileFault& fault) {
        cannotCreate(path, fault.reason());
    }
    const FileSystem::Handle handle = file->handle();
    std::string old;
    try {
        const std::int64_t oldSize = fs.status(handle).size;
        const auto newSize = static_cast<std::int64_t>(text.size());
        old.resize(static_cast<std::size_t>(oldSize));
        std::size_t got = 0;
        while (got < old.size()) {
            const std::size_t n =
                fs.read(handle, old.data() + got, old.size() - got, static_cast<std::int64_t>(got));
            if (n == 0)
                break;
            got += n;
        }
        old.resize(got);
        if (newSize > oldSize)
            makeRoom(handle, oldSize, newSize);
    } catch (const FileFault& fault) {
        cannotCreate(path, fault.reason());
    }
    try {
        const std::size_t oldSize = old.size();
        if (text.size() >= oldSize) {
            writeAll(handle, text, 0);
        } else {
            writeAll(handle, text + emptyLines(oldSize - text.size()), 0);
            fs.truncate(handle, static_cast<std::int64_t>(text.size()));
        }
        fs.sync(handle);
        file->close();
    } catch (const FileFault& fault) {
        // Whatever part of the new text went in, the old text comes back.
        try {
            writeAll(handle, old, 0);
            fs.truncate(handle, static_cast<std::int64_t>(old.size()));
            fs.sync(handle);
        } catch (const FileFault& again) {
            qCWarning(logFiles).noquote()
                << "Cannot put back the old text of" << QString::fromStdString(path) << ":"
                << QString::fromStdString(again.reason());
        }
        cannotCreate(path, fault.reason());
    }
}

} // namespace

void saveFile(const std::string& path, const std::string& text, InPlace inPlace) {
    FileSystem& fs = fileSystem();
    std::string target;
    std::optional<FileStatus> old;
    try {
        target = fs.linkTarget(path);
        old = fs.status(target);
        // A file the user may not write is refused, even where the folder would let it
        // be replaced.
        if (old && old->regular)
            fs.checkWritable(target);
    } catch (const FileFault& fault) {
        cannotCreate(path, fault.reason());
    }
    if (old && !old->regular)
        cannotCreate(
            path, reasonOf(old->folder ? std::errc::is_a_directory : std::errc::permission_denied));

    // Written beside the target, synced, and renamed over it, so a failure or a kill at
    // any point leaves the old file whole.
    const std::string folder = folderOf(target);
    removeStale(folder, nameOf(target));
    const std::string temporary =
        folder + kNativeSeparator + temporaryName(nameOf(target), fs.processId());
    // A replacement starts private and takes the old file's mode once it is ours; a new
    // file gets the usual mode under the user's umask.
    const unsigned mode = old ? 0600 : 0666;
    std::unique_ptr<OpenFile> file;
    try {
        try {
            file = std::make_unique<OpenFile>(temporary, OpenFor::CreateNew, mode);
        } catch (const FileFault& fault) {
            if (fault.condition() != std::errc::file_exists)
                throw;
            // Ours from an earlier save of this process, or of an ended one with our number.
            fs.remove(temporary);
            file = std::make_unique<OpenFile>(temporary, OpenFor::CreateNew, mode);
        }
    } catch (const FileFault& fault) {
        // Only the folder's mode refusing new files; an immutable folder (EPERM) refuses
        // every change, and the file stays as it is.
        if (old && fault.condition() == std::errc::permission_denied &&
            inPlace == InPlace::Allowed) {
            writeInPlace(path, target, text);
            return;
        }
        cannotCreate(path, fault.reason());
    }
    try {
        if (old)
            fs.keepOwnerAndMode(file->handle(), *old);
        writeAll(file->handle(), text, 0);
        fs.sync(file->handle());
        file->close();
    } catch (const FileFault& fault) {
        file.reset();
        removeTemporary(temporary);
        cannotCreate(path, fault.reason());
    }
    try {
        fs.rename(temporary, target);
    } catch (const FileFault& fault) {
        // Gone before the file is touched in place, so a kill then leaves no name behind.
        removeTemporary(temporary);
        // Where the folder lets the file be rewritten but not replaced, or another
        // program holds it open (Windows); any other failure leaves the old file.
        if (!old || !refusedForPermission(fault) || inPlace == InPlace::Refused)
            cannotCreate(path, fault.reason());
        writeInPlace(path, target, text);
        return;
    }
    syncFolder(path, folderOf(target));
}

void syncFolderOf(const std::string& path) {
    syncFolder(path, folderOf(path));
}

void syncFolder(const std::string& path, const std::string& folder) {
    // A new name in a folder lasts through a power cut only once the folder is synced.
    try {
        fileSystem().syncFolder(folder);
    } catch (const FileFault& fault) {
        throw Error("Cannot sync the folder of " + path + ": " + fault.reason());
    }
}

} // namespace quillon
