#pragma once

#include "core/tape.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// tape.txt, the kept tape: one line per tape line, its time stamp, a tab, and the line as
// shown, each ended by a line feed.

// The file's line for a tape line; a line break inside the text becomes a space, so the
// line stays one.
std::string tapeFileLine(const TapeEntry& entry);

// What a reading of the file found.
struct TapeFileText {
    std::vector<KeptLine> lines; // every whole line, oldest first
    bool torn = false;           // the last line had no line feed: cut by a kill or power cut
    bool untidy = false;         // empty lines or NUL bytes, as a power cut may leave
};
// A line ends at a line feed; a CR before it and NUL bytes are dropped, empty lines are
// passed over, and a last line without its line feed is torn and not taken. The text
// before a line's first tab is its time stamp; a line without a tab is all text.
TapeFileText readTapeText(std::string_view bytes);

// The file as start-up leaves it: what it held, without a torn last line, and past
// kCompactAbove lines only the last kCompactTo.
inline constexpr std::size_t kCompactAbove = 2000;
inline constexpr std::size_t kCompactTo = 1000;

// The file in one folder. Every call opens and closes it, so several programs can share
// it: each call holds the file's FileLock (core/filelock.h) while it changes it, and
// each line is added by one write to the file opened for appending, and synced.
class TapeFile {
public:
    explicit TapeFile(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }

    // The lines kept, oldest first (none when there is no file), read in pieces so that
    // a long file takes little memory. A torn last line is dropped, and a file of more
    // than kCompactAbove lines is replaced atomically by its last kCompactTo, under the
    // lock. Throws Error when the file cannot be read. A tidying that cannot be done (no
    // lock, a full disk) loses no line: with `note` its message goes there and the lines
    // read are given all the same; without, it throws.
    std::vector<KeptLine> open(std::string* note = nullptr);
    // Adds the line under the lock, waiting however long a tidying elsewhere takes; the
    // file is made when missing, and its folder synced. A last line that another
    // program was killed while writing is cut first, so the new line starts its own; a
    // write that fails part way is cut again. Throws Error naming the file and reason.
    void append(const TapeEntry& entry);
    // Empties the file, when there is one. Throws Error.
    void clear();
    // Once: the message of a lock the file system could not give, after which the
    // lines were added unlocked. Empty when there is none, or it was taken before.
    std::string takeLockNote();

private:
    std::string path_;
    std::string lockNote_;
    bool lockNoted_ = false;
};

// The tape kept in a TapeFile while it is on. A failure of the file is reported once,
// through `failed`, and the tape goes on in memory; turning it on again tries anew. A
// tidying at start-up that fails, and a lock the file system cannot give, are reported
// the same way once, but the tape goes on being kept.
class KeptTape : public TapeSink {
public:
    using Failed = std::function<void(const std::string& message)>;
    KeptTape(Tape& tape, std::string path, Failed failed);
    ~KeptTape() override;
    KeptTape(const KeptTape&) = delete;
    KeptTape& operator=(const KeptTape&) = delete;

    // At start-up: the kept lines go before the tape's and the session's rule after them.
    void startSession();
    // Turned on during a session: the lines added from now on are kept.
    void turnOn();
    // Turned off: the file stays as it is.
    void turnOff();
    bool on() const { return on_; }
    // On and writing: no failure since it was turned on.
    bool writing() const { return on_ && !failedOnce_; }

    void added(const TapeEntry& entry) noexcept override;
    void cleared() noexcept override;

private:
    template <class F> void attempt(F&& step) noexcept;
    void note(const std::string& message) noexcept;

    Tape& tape_;
    TapeFile file_;
    Failed failed_;
    bool on_ = false;
    bool failedOnce_ = false;
};

// The tape as a plain text file: the lines as shown, each ended by CR LF.
std::string tapePlainFile(const std::deque<TapeEntry>& entries);
// The tape as CSV for a spreadsheet (RFC 4180): a UTF-8 byte-order mark, a heading row
// (time, step, description, quality, ingots, ingot value, operator, number), then one
// row per line, each ended by CR LF. Fields are separated by "," or, where the user's
// decimal separator is ",", by ";"; a field holding the separator, a quote or a line
// break is quoted, its quotes doubled. A description that a spreadsheet would take for
// a formula (starting with "=", "+", "-", "@", a tab or a CR) is written after a "'".
std::string tapeCsvFile(const std::deque<TapeEntry>& entries, char decimalSeparator);

} // namespace quillon
