/*
 * Keeps a bounded record of calculator steps and priced picks as text lines. Each listener
 * callback formats one line and hands it to add, which drops the oldest line once the limit is
 * reached. An observer, when set, gets a begin and an end call around each change, so code that
 * changes lines_ must keep these pairs.
 */
#include "core/tape.h"

#include "core/convert.h"

namespace quillon {

// Its non-ASCII literals are UTF-8 text; a compiler that encodes narrow literals in a code
// page (MSVC without /utf-8) stops here.
static_assert(sizeof("\u00d7") == 3, "narrow string literals must be UTF-8");

Tape::Tape(Decoder toUtf8) : toUtf8_(std::move(toUtf8)) {}

void Tape::add(std::string line) {
    if (lines_.size() == kMaxLines) {
        if (observer_)
            observer_->beginDropFirst();
        lines_.pop_front();
        if (observer_)
            observer_->endDropFirst();
    }
    // The row is taken after the drop: a full tape of 1000 lines shrinks to 999, and the new line
    // is announced as row 999.
    if (observer_)
        observer_->beginAppend(int(lines_.size()));
    lines_.push_back(std::move(line));
    if (observer_)
        observer_->endAppend();
}

void Tape::clear() {
    if (observer_)
        observer_->beginClear();
    lines_.clear();
    if (observer_)
        observer_->endClear();
}

std::string Tape::plainText() const {
    std::string text;
    for (const std::string& line : lines_) {
        text += line;
        text += '\n';
    }
    return text;
}

void Tape::started(const std::string& number) {
    add(number);
}

void Tape::applied(Operation op, const std::string& number) {
    // The captions of the operator keys.
    static const char* const signs[] = {"?", "/", "*", "-", "+"};
    // The enum value is the index into signs, so the two orders must agree. A value outside opNone
    // to opAdd shows as "?".
    const int index = op >= opNone && op <= opAdd ? int(op) : 0;
    add(std::string(signs[index]) + " " + number);
}

void Tape::equalled(const std::string& result) {
    add("= " + result);
}

void Tape::cancelled() {
    add(kRule);
}

void Tape::entryCancelled() {
    add("CE");
}

void Tape::failed(const std::string& message) {
    add(message);
}

void Tape::priced(const PricedItem& item) {
    // An empty decoder must not be called, as std::function would throw, so the description is
    // then used unchanged.
    std::string line = toUtf8_ ? toUtf8_(item.description) : item.description;
    if (item.quality)
        line += std::string(" \u00b7 ") + qualityCaption(*item.quality);
    line += " \u00b7 " + intToText(item.ingots) + " \u00d7 " + intToText(item.ingotValue) + " = " +
            intToText(item.price);
    add(std::move(line));
}

} // namespace quillon
