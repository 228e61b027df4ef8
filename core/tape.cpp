/*
 * Turns calculator steps and priced picks into time-stamped tape lines, and holds the newest of
 * them up to a fixed limit. Each step handler builds an entry through entry(), fills in the fields
 * its step has and passes it to add(), which drops the oldest line if needed, appends the new one
 * and then tells the sink. The observer is called around each change to the lines, the sink only
 * after it. restore() goes round add(), so lines of an earlier session reach the observer but not
 * the sink.
 */
#include "core/tape.h"

#include "core/convert.h"
#include "core/textdecode.h"

#include <cstdio>
#include <cstdlib>

namespace quillon {

// Its non-ASCII literals are UTF-8 text; a compiler that encodes narrow literals in a code
// page (MSVC without /utf-8) stops here.
static_assert(sizeof("\u00d7") == 3, "narrow string literals must be UTF-8");

const char* stepName(TapeStep step) {
    switch (step) {
    case TapeStep::Pick:
        return "pick";
    case TapeStep::Number:
        return "number";
    case TapeStep::Operation:
        return "operation";
    case TapeStep::Result:
        return "result";
    case TapeStep::Rule:
        return "rule";
    case TapeStep::Error:
        return "error";
    case TapeStep::Note:
        return "note";
    // Leaves the switch for the return below, which also answers a value outside the enumeration.
    case TapeStep::Kept:
        break;
    }
    return "kept";
}

std::string isoLocalTime(std::time_t t) {
    std::tm local{};
    long offset = 0;
#ifdef _WIN32
    if (::localtime_s(&local, &t) != 0)
        return {};
    // Reads the local clock fields as if they were UTC; the difference from t is the offset, so
    // 15:04 local at 14:04 UTC gives 3600 seconds.
    offset = static_cast<long>(::_mkgmtime(&local) - t);
#else
    if (::localtime_r(&t, &local) == nullptr)
        return {};
    offset = local.tm_gmtoff;
#endif
    const char sign = offset < 0 ? '-' : '+';
    // The sign is kept apart because whole hours can lose it: -1800 seconds gives 30 minutes,
    // printed as -00:30.
    const long minutes = std::labs(offset) / 60;
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, sign, minutes / 60, minutes % 60);
    return text;
}

Tape::Tape(Decoder toUtf8, Clock clock) : toUtf8_(std::move(toUtf8)), clock_(std::move(clock)) {}

TapeEntry Tape::entry(TapeStep step, std::string text) const {
    TapeEntry made;
    made.time = isoLocalTime(clock_ ? clock_() : std::time(nullptr));
    made.step = step;
    made.text = std::move(text);
    return made;
}

void Tape::add(TapeEntry entry) {
    // Dropping comes before appending, so the row given to beginAppend is the new line's final
    // one: 999 on a full tape.
    if (entries_.size() == kMaxLines) {
        if (observer_)
            observer_->beginDropFirst();
        entries_.pop_front();
        if (observer_)
            observer_->endDropFirst();
    }
    if (observer_)
        observer_->beginAppend(int(entries_.size()));
    entries_.push_back(std::move(entry));
    if (observer_)
        observer_->endAppend();
    if (sink_)
        sink_->added(entries_.back());
}

void Tape::clear() {
    if (observer_)
        observer_->beginClear();
    entries_.clear();
    if (observer_)
        observer_->endClear();
    // Told last, when the tape is already empty; a KeptTape as sink then empties its file.
    if (sink_)
        sink_->cleared();
}

std::string Tape::plainText() const {
    std::string text;
    for (const TapeEntry& entry : entries_) {
        text += entry.text;
        text += '\n';
    }
    return text;
}

void Tape::restore(const std::vector<KeptLine>& kept) {
    // The whole content is replaced, so the observer sees a clear; it must not read rows before
    // endClear, as the old entries are moved from meanwhile.
    if (observer_)
        observer_->beginClear();
    std::deque<TapeEntry> lines;
    // Only the newest kept lines can stay: of 1200, the first 200 are skipped.
    const std::size_t from = kept.size() > kMaxLines ? kept.size() - kMaxLines : 0;
    for (std::size_t i = from; i < kept.size(); ++i) {
        TapeEntry entry;
        entry.time = kept[i].time;
        // The program wrote them as shown, in UTF-8; only lines of another hand are decoded.
        const std::string& text = kept[i].text;
        entry.text = toUtf8_ && !isValidUtf8(text) ? toUtf8_(text) : text;
        lines.push_back(std::move(entry));
    }
    // Lines already on the tape follow the kept ones and push out the oldest: 1000 kept and 3
    // present lose the first 3 kept.
    for (TapeEntry& entry : entries_) {
        if (lines.size() == kMaxLines)
            lines.pop_front();
        lines.push_back(std::move(entry));
    }
    entries_ = std::move(lines);
    if (observer_)
        observer_->endClear();
}

void Tape::startSession() {
    TapeEntry rule = entry(TapeStep::Rule, {});
    // "2027-01-02T15:04:05+01:00" shown as "2027-01-02 15:04".
    std::string shown = rule.time.substr(0, 16);
    // The time is empty when the local time could not be found, and then has no character 10 to
    // replace.
    if (shown.size() > 10)
        shown[10] = ' ';
    rule.text = "\u2014\u2014 " + shown + " \u2014\u2014";
    add(std::move(rule));
}

void Tape::started(const std::string& number) {
    TapeEntry line = entry(TapeStep::Number, number);
    line.number = number;
    add(std::move(line));
}

void Tape::applied(Operation op, const std::string& number) {
    // The captions of the operator keys.
    static const char* const signs[] = {"?", "/", "*", "-", "+"};
    // The enumerator's value is the index, so signs must keep the order of Operation; a value out
    // of range shows "?".
    const int index = op >= opNone && op <= opAdd ? int(op) : 0;
    TapeEntry line = entry(TapeStep::Operation, std::string(signs[index]) + " " + number);
    line.op = signs[index];
    line.number = number;
    add(std::move(line));
}

void Tape::equalled(const std::string& result) {
    TapeEntry line = entry(TapeStep::Result, "= " + result);
    line.op = "=";
    line.number = result;
    add(std::move(line));
}

void Tape::cancelled() {
    TapeEntry line = entry(TapeStep::Rule, kRule);
    line.op = "C";
    add(std::move(line));
}

void Tape::entryCancelled() {
    TapeEntry line = entry(TapeStep::Rule, "CE");
    line.op = "CE";
    add(std::move(line));
}

void Tape::failed(const std::string& message) {
    TapeEntry line = entry(TapeStep::Error, message);
    // The CSV export takes the description, not the text, so the message is stored in both.
    line.description = message;
    add(std::move(line));
}

void Tape::noted(const std::string& text) {
    TapeEntry line = entry(TapeStep::Note, text);
    line.description = text;
    add(std::move(line));
}

void Tape::priced(const PricedItem& item) {
    TapeEntry line = entry(TapeStep::Pick, {});
    // Decoded whenever there is a decoder, without the UTF-8 check restore() makes.
    line.description = toUtf8_ ? toUtf8_(item.description) : item.description;
    line.text = line.description;
    if (item.quality) {
        line.quality = qualityCaption(*item.quality);
        line.text += " \u00b7 " + line.quality;
    }
    line.ingots = intToText(item.ingots);
    line.ingotValue = intToText(item.ingotValue);
    line.number = intToText(item.price);
    // The price is the item's own, not multiplied here: 3 ingots of 20 at price 60 end the line
    // with "3 × 20 = 60".
    line.text += " \u00b7 " + line.ingots + " \u00d7 " + line.ingotValue + " = " + line.number;
    add(std::move(line));
}

} // namespace quillon
