#include "core/tapefile.h"

#include "core/datafile.h"
#include "core/error.h"
#include "core/filelock.h"
#include "core/filesystem.h"
#include "core/log.h"
#include "core/readfile.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string_view>
#include <utility>

namespace quillon {

std::string tapeFileLine(const TapeEntry& entry) {
    std::string line = entry.time;
    line += '\t';
    for (const char c : entry.text)
        line += c == '\n' || c == '\r' ? ' ' : c;
    line += '\n';
    return line;
}

TapeFileText readTapeText(std::string_view bytes) {
    TapeFileText read;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) {
            read.torn = true;
            break;
        }
        std::string line;
        line.reserve(end - start);
        for (std::size_t i = start; i < end; ++i) {
            if (bytes[i] == '\0')
                read.untidy = true;
            else
                line += bytes[i];
        }
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        start = end + 1;
        if (line.empty()) {
            read.untidy = true;
            continue;
        }
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos)
            read.lines.push_back({std::string(), std::move(line)});
        else
            read.lines.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    return read;
}

namespace {

std::string tidyText(const std::vector<KeptLine>& lines, std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < lines.size(); ++i) {
        const KeptLine& line = lines[i];
        if (!line.time.empty()) {
            text += line.time;
            text += '\t';
        }
        text += line.text;
        text += '\n';
    }
    return text;
}

std::string writeFailure(const std::string& path, const std::string& reason) {
    return "Cannot keep the price tape in " + path + ": " + reason;
}

// Lines are far shorter than this; a longer piece without a line feed was not left by a
// kill, and stays.
constexpr std::uint64_t kTornAtMost = 64 * 1024;

// Where the search for the last line feed of a file of `size` bytes starts.
std::uint64_t tornLineSearchStart(std::uint64_t size) {
    return size > kTornAtMost ? size - kTornAtMost : 0;
}

// The length that keeps every whole line of a file of `size` bytes whose bytes from
// `start` on are `tail`: up to and with the last line feed.
std::uint64_t lengthWithoutTornLine(std::uint64_t size, std::uint64_t start,
                                    std::string_view tail) {
    const std::size_t feed = tail.rfind('\n');
    if (feed == std::string_view::npos)
        return start > 0 ? size : 0;
    return start + feed + 1;
}

} // namespace

namespace {

// What a reading of the file in pieces keeps: its last lines, as many as start-up may
// keep, so that a file of any length is read in little memory.
class TapeScan {
public:
    void feed(std::string_view piece) {
        std::size_t start = 0;
        while (start < piece.size()) {
            const std::size_t end = piece.find('\n', start);
            if (end == std::string_view::npos) {
                partial_.append(piece.substr(start));
                return;
            }
            partial_.append(piece.substr(start, end - start));
            take();
            start = end + 1;
        }
    }
    // The whole of what was read, a last line without its line feed torn.
    TapeFileText finish() {
        if (!partial_.empty())
            text_.torn = true;
        text_.lines.assign(std::make_move_iterator(last_.begin()),
                           std::make_move_iterator(last_.end()));
        return std::move(text_);
    }
    std::size_t lineCount() const { return count_; }

private:
    void take() {
        // The one rule for a line, readTapeText's.
        partial_ += '\n';
        TapeFileText line = readTapeText(partial_);
        partial_.clear();
        text_.untidy = text_.untidy || line.untidy;
        for (KeptLine& kept : line.lines) {
            ++count_;
            last_.push_back(std::move(kept));
            if (last_.size() > kCompactAbove)
                last_.pop_front();
        }
    }

    std::string partial_;
    std::deque<KeptLine> last_;
    std::size_t count_ = 0;
    TapeFileText text_;
};

struct Scanned {
    TapeFileText text; // the last lines only: all when there are at most kCompactAbove
    std::size_t count = 0;
    bool needsTidying() const { return text.torn || text.untidy || count > kCompactAbove; }
    // The lines the file keeps after start-up tidied it.
    std::size_t firstKept() const {
        return count > kCompactAbove ? text.lines.size() - kCompactTo : 0;
    }
};

// The file read in pieces, with the messages of every data file.
Scanned scanTape(const std::string& path) {
    TapeScan scan;
    try {
        readFilePieces(path, [&](std::string_view piece) {
            scan.feed(piece);
            return true;
        });
    } catch (const OpenError& error) {
        throw Error(cannotOpen(path, error));
    } catch (const FileTooLarge&) {
        throw Error("File too large: " + path + " (over 64 MiB)");
    } catch (const IoError& error) {
        throw Error("Cannot read " + path + ": " + error.reason());
    }
    Scanned scanned;
    scanned.count = scan.lineCount();
    scanned.text = scan.finish();
    return scanned;
}

std::vector<KeptLine> keptLines(Scanned& scanned) {
    std::vector<KeptLine>& lines = scanned.text.lines;
    return {
        std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(scanned.firstKept())),
        std::make_move_iterator(lines.end())};
}

// Cuts a last line without its line feed, which a program killed in the middle of its
// write left, so the next line does not run on from it. Only safe while the file is
// held alone: another program's write under way also looks torn.
void cutTornLine(FileSystem::Handle file, std::uint64_t size) {
    FileSystem& fs = fileSystem();
    const std::uint64_t start = tornLineSearchStart(size);
    std::string tail(static_cast<std::size_t>(size - start), '\0');
    std::size_t got = 0;
    while (got < tail.size()) {
        const std::size_t n = fs.read(file, tail.data() + got, tail.size() - got,
                                      static_cast<std::int64_t>(start + got));
        if (n == 0)
            throw FileFault(std::errc::io_error, 30, "the file ended while it was read");
        got += n;
    }
    const std::uint64_t whole = lengthWithoutTornLine(size, start, tail);
    if (whole != size)
        fs.truncate(file, static_cast<std::int64_t>(whole));
}

} // namespace

namespace {

// Whether the file is there; a file system that cannot tell fails as a file that cannot
// be opened.
bool present(const std::string& path) {
    try {
        return fileSystem().status(path).has_value();
    } catch (const FileFault& fault) {
        throw Error(cannotOpen(path, IoError(fault.ioCode(), fault.reason())));
    }
}

} // namespace

std::vector<KeptLine> TapeFile::open(std::string* note) {
    if (!present(path_))
        return {};
    Scanned read = scanTape(path_);
    if (!read.needsTidying())
        return keptLines(read);
    // Read again while no one appends, so no line added meanwhile is lost, nor one being
    // written taken for torn. Where the lines cannot be held alone, or the tidied file
    // cannot be saved, the lines read stay as they are.
    const auto failed = [&](const std::string& message) {
        if (note == nullptr)
            throw Error(message);
        *note = message;
        return keptLines(read);
    };
    try {
        const FileLock lock(path_);
        if (!lock.held()) {
            // Said once: the lines added afterwards go unlocked without a word more.
            lockNote_ = lock.unavailable();
            lockNoted_ = true;
            return failed(lockNote_);
        }
        read = scanTape(path_);
        if (read.needsTidying())
            saveFile(path_, tidyText(read.text.lines, read.firstKept()), InPlace::Allowed);
    } catch (const Error& error) {
        return failed(error.what());
    }
    return keptLines(read);
}

void TapeFile::append(const TapeEntry& entry) {
    const std::string line = tapeFileLine(entry);
    FileSystem& fs = fileSystem();
    // Waited for as long as a tidying elsewhere takes; the line then goes to the file
    // that replaced the old one.
    std::unique_ptr<FileLock> lock;
    try {
        lock = std::make_unique<FileLock>(path_, true);
    } catch (const FileLockError& error) {
        throw Error(writeFailure(path_, error.reason()));
    }
    if (!lock->held() && lockNote_.empty())
        lockNote_ = lock->unavailable();
    try {
        OpenFile file(path_, OpenFor::Append);
        const auto size = static_cast<std::uint64_t>(fs.status(file.handle()).size);
        // The file ends where a line does, or its torn last line goes first.
        char last = '\n';
        if (size > 0 &&
            fs.read(file.handle(), &last, 1, static_cast<std::int64_t>(size - 1)) == 1 &&
            last != '\n')
            cutTornLine(file.handle(), size);
        const auto before = static_cast<std::int64_t>(fs.status(file.handle()).size);
        try {
            writeAll(file.handle(), line, -1);
            fs.sync(file.handle());
        } catch (const FileFault&) {
            // A part of the line would be torn: held alone, the file loses it again.
            // Else, or where that fails, the next line cuts it.
            if (lock->held()) {
                try {
                    fs.truncate(file.handle(), before);
                } catch (const FileFault& again) {
                    qCWarning(logFiles).noquote() << "Cannot cut the part of a line written to"
                                                  << QString::fromStdString(path_) << ":"
                                                  << QString::fromStdString(again.reason());
                }
            }
            throw;
        }
        file.close();
    } catch (const FileFault& fault) {
        throw Error(writeFailure(path_, fault.reason()));
    }
    if (lock->made())
        syncFolderOf(path_);
}

void TapeFile::clear() {
    FileSystem& fs = fileSystem();
    if (!present(path_))
        return;
    try {
        const FileLock lock(path_);
        OpenFile file(path_, OpenFor::Write);
        fs.truncate(file.handle(), 0);
        fs.sync(file.handle());
        file.close();
    } catch (const FileLockError& error) {
        throw Error(writeFailure(path_, error.reason()));
    } catch (const FileFault& fault) {
        throw Error(writeFailure(path_, fault.reason()));
    }
}

std::string TapeFile::takeLockNote() {
    std::string note;
    if (!lockNoted_ && !lockNote_.empty()) {
        lockNoted_ = true;
        note = lockNote_;
    }
    return note;
}

KeptTape::KeptTape(Tape& tape, std::string path, Failed failed)
    : tape_(tape), file_(std::move(path)), failed_(std::move(failed)) {
    tape_.setSink(this);
}

KeptTape::~KeptTape() {
    tape_.setSink(nullptr);
}

template <class F> void KeptTape::attempt(F&& step) noexcept {
    if (!writing())
        return;
    try {
        step();
    } catch (const std::exception& e) {
        failedOnce_ = true;
        if (failed_)
            failed_(e.what());
    }
}

void KeptTape::note(const std::string& message) noexcept {
    if (message.empty() || !failed_)
        return;
    try {
        failed_(message);
    } catch (const std::exception& e) {
        qCWarning(logFiles) << "A failure of the kept tape could not be reported:" << e.what();
    }
}

void KeptTape::startSession() {
    on_ = true;
    failedOnce_ = false;
    attempt([this] {
        std::string untidied;
        tape_.restore(file_.open(&untidied));
        note(untidied);
    });
    // With the file or without it, the session starts with its rule.
    tape_.startSession();
}

void KeptTape::turnOn() {
    on_ = true;
    failedOnce_ = false;
    // What a cut left at the end is tidied first, so the next line starts a line of its own.
    attempt([this] {
        std::string untidied;
        file_.open(&untidied);
        note(untidied);
    });
}

void KeptTape::turnOff() {
    on_ = false;
}

void KeptTape::added(const TapeEntry& entry) noexcept {
    attempt([&] {
        file_.append(entry);
        note(file_.takeLockNote());
    });
}

void KeptTape::cleared() noexcept {
    attempt([this] { file_.clear(); });
}

// --- Saving the tape ---

std::string tapePlainFile(const std::deque<TapeEntry>& entries) {
    std::string text;
    for (const TapeEntry& entry : entries) {
        text += entry.text;
        text += "\r\n";
    }
    return text;
}

namespace {

void addField(std::string& row, std::string_view field, char delimiter) {
    const bool quoted =
        field.find_first_of(std::string{delimiter, '"', '\r', '\n'}) != std::string_view::npos;
    if (!quoted) {
        row += field;
        return;
    }
    row += '"';
    for (const char c : field) {
        if (c == '"')
            row += '"';
        row += c;
    }
    row += '"';
}

std::string notAFormula(const std::string& text) {
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
        return "'" + text;
    return text;
}

} // namespace

std::string tapeCsvFile(const std::deque<TapeEntry>& entries, char decimalSeparator) {
    const char delimiter = decimalSeparator == ',' ? ';' : ',';
    std::string csv = "\xEF\xBB\xBF";
    const auto addRow = [&](std::initializer_list<std::string_view> fields) {
        bool first = true;
        for (const std::string_view field : fields) {
            if (!first)
                csv += delimiter;
            first = false;
            addField(csv, field, delimiter);
        }
        csv += "\r\n";
    };
    addRow(
        {"time", "step", "description", "quality", "ingots", "ingot value", "operator", "number"});
    for (const TapeEntry& entry : entries) {
        // A line of an earlier session is known by its text only.
        const std::string description =
            notAFormula(entry.step == TapeStep::Kept ? entry.text : entry.description);
        addRow({entry.time, stepName(entry.step), description, entry.quality, entry.ingots,
                entry.ingotValue, entry.op, entry.number});
    }
    return csv;
}

} // namespace quillon
