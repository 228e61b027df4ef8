#pragma once

#include "core/calculator.h"
#include "core/items.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace quillon {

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

// The price tape: one UTF-8 line for each calculator step and priced pick it is told
// of, the newest last, in memory only.
class Tape : public CalculatorListener, public PriceListener {
public:
    static constexpr std::size_t kMaxLines = 1000;
    // What C writes: a rule across the tape.
    static constexpr const char* kRule = "\u2014\u2014\u2014\u2014\u2014\u2014\u2014\u2014";

    // Item descriptions are the list file's bytes; toUtf8 turns them into the text the
    // user sees. Without it they are taken as UTF-8 already.
    using Decoder = std::function<std::string(std::string_view)>;
    explicit Tape(Decoder toUtf8 = {});

    void setObserver(TapeObserver* observer) { observer_ = observer; }

    const std::deque<std::string>& lines() const { return lines_; }
    void clear();
    // The tape as plain text: each line followed by a line feed.
    std::string plainText() const;

    void started(const std::string& number) override;
    void applied(Operation op, const std::string& number) override;
    void equalled(const std::string& result) override;
    void cancelled() override;
    void entryCancelled() override;
    void failed(const std::string& message) override;
    void priced(const PricedItem& item) override;

private:
    void add(std::string line);

    Decoder toUtf8_;
    TapeObserver* observer_ = nullptr;
    std::deque<std::string> lines_;
};

} // namespace quillon
