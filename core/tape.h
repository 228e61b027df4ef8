#pragma once

#include "core/calculator.h"
#include "core/items.h"

#include <cstddef>
#include <ctime>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// What made a tape line.
enum class TapeStep {
    Pick,      // a priced pick
    Number,    // an operator key with nothing pending: the number that starts the chain
    Operation, // an operation applied: its operator and the number it took
    Result,    // equals
    Rule,      // C, CE, or the start of a session
    Error,     // a failed step
    Note,      // what the program did besides the steps, as a list saved by its editor
    Kept,      // a line of an earlier session, known only by its text
};

// One tape line and the step behind it. Each field holds the text the step gave, empty
// where the step has none: a pick fills description to number (its price); an operation
// its operator and number; a result "=" as its operator and its number; a rule the key
// that made it as its operator ("C", "CE"), or nothing for the start of a session; an
// error its message as the description.
struct TapeEntry {
    std::string time; // when it was added: ISO 8601, local time with its offset
    TapeStep step = TapeStep::Kept;
    std::string text; // the line as shown, UTF-8
    std::string description;
    std::string quality;
    std::string ingots;
    std::string ingotValue;
    std::string op;
    std::string number;
    bool operator==(const TapeEntry&) const = default;
};

// The step's name in a saved tape: "pick", "number", "operation", "result", "rule",
// "error", "note", "kept".
const char* stepName(TapeStep step);

// The local time of `t` as ISO 8601 with its offset from UTC: "2027-01-02T15:04:05+01:00".
std::string isoLocalTime(std::time_t t);

// A line of an earlier session as its file holds it: the time stamp and the text's bytes.
struct KeptLine {
    std::string time;
    std::string text;
    bool operator==(const KeptLine&) const = default;
};

// Told of every change to a tape's lines, before and after it, as an item view's model
// must be. At most one change is under way at a time.
class TapeObserver {
public:
    virtual ~TapeObserver() = default;
    virtual void beginAppend(int row) = 0;
    virtual void endAppend() = 0;
    virtual void beginDropFirst() = 0;
    virtual void endDropFirst() = 0;
    virtual void beginClear() = 0;
    virtual void endClear() = 0;
};

// Told of every line the user's steps add, and of Clear, after the tape changed; lines
// restored from an earlier session are not told. It must not throw.
class TapeSink {
public:
    virtual ~TapeSink() = default;
    virtual void added(const TapeEntry& entry) noexcept = 0;
    virtual void cleared() noexcept = 0;
};

// The price tape: one UTF-8 line for each calculator step and priced pick it is told
// of, the newest last.
class Tape : public CalculatorListener, public PriceListener {
public:
    static constexpr std::size_t kMaxLines = 1000;
    // What C writes: a rule across the tape.
    static constexpr const char* kRule = "\u2014\u2014\u2014\u2014\u2014\u2014\u2014\u2014";

    // Item descriptions are the list file's bytes; toUtf8 turns them into the text the
    // user sees. Without it they are taken as UTF-8 already.
    using Decoder = std::function<std::string(std::string_view)>;
    // The time each line is stamped with; the system clock without one.
    using Clock = std::function<std::time_t()>;
    explicit Tape(Decoder toUtf8 = {}, Clock clock = {});

    void setObserver(TapeObserver* observer) { observer_ = observer; }
    void setSink(TapeSink* sink) { sink_ = sink; }

    const std::deque<TapeEntry>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    const std::string& line(std::size_t row) const { return entries_[row].text; }
    void clear();
    // The tape as plain text: each line followed by a line feed.
    std::string plainText() const;

    // Lines of an earlier session, oldest first, put before everything on the tape; lines
    // that are not UTF-8, as the program writes them, are decoded as item descriptions
    // are. The sink is not told of them. The tape still
    // keeps only the last kMaxLines.
    void restore(const std::vector<KeptLine>& kept);
    // The rule that starts a session: its date and time.
    void startSession();

    void started(const std::string& number) override;
    void applied(Operation op, const std::string& number) override;
    void equalled(const std::string& result) override;
    void cancelled() override;
    void entryCancelled() override;
    void failed(const std::string& message) override;
    // A line of the program's own, UTF-8: "armour.txt: 3 items changed".
    void noted(const std::string& text);
    void priced(const PricedItem& item) override;

private:
    TapeEntry entry(TapeStep step, std::string text) const;
    void add(TapeEntry entry);

    Decoder toUtf8_;
    Clock clock_;
    TapeObserver* observer_ = nullptr;
    TapeSink* sink_ = nullptr;
    std::deque<TapeEntry> entries_;
};

} // namespace quillon
