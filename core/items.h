#pragma once

#include "core/stringlist.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quillon {

// The three item lists, in the order of their kind buttons.
enum class ItemKind { Armour, Shield, Weapon };
// The ingot qualities, in the order of their buttons.
enum class Quality { High, Medium, Low };

// The list file of a kind, relative to the current directory (".\armour.txt" on
// Windows, "./armour.txt" elsewhere).
const std::string& itemListPath(ItemKind kind);

// The option that holds one ingot's value for a kind and quality ("ARHQ" .. "WPLQ").
const char* ingotOptionName(ItemKind kind, Quality quality);

// Reverses the entries below the heading line in place, swapping entry i with entry
// count - i for i from 1 to count / 2; the heading line never moves.
void reverseBelowHeading(StringList& items);

// Ingot count times ingot value, keeping the low 32 bits of the product.
int32_t wrappedProduct(int32_t count, int32_t ingotValue);

// The ingots of entry `index`: its own number, the text after its first "=" (empty for a
// line without one). Throws when that number is not an integer.
int32_t ingotCount(const StringList& items, int32_t index);

// The price of entry `index`: its ingot count times the ingot value.
int32_t itemPrice(const StringList& items, int32_t index, int32_t ingotValue);

// A priced pick as the user would read it back: the description as in the list file.
struct PricedItem {
    std::string description;
    std::optional<Quality> quality; // none when no quality button is down
    int32_t ingots = 0;
    int32_t ingotValue = 0;
    int32_t price = 0;
};

// Told of every pick that was priced; a pick that fails is not reported.
class PriceListener {
public:
    virtual ~PriceListener() = default;
    virtual void priced(const PricedItem& item) = 0;
};

// Prices picks as itemPrice does and reports each one that succeeds.
class Pricer {
public:
    // One listener at most; null for none.
    void setListener(PriceListener* listener) { listener_ = listener; }
    int32_t pick(const StringList& items, int32_t index, std::optional<Quality> quality,
                 int32_t ingotValue);

private:
    PriceListener* listener_ = nullptr;
};

// Told of every change to a session's lines, before and after it, as an item view's
// model must be.
class ItemListObserver {
public:
    virtual ~ItemListObserver() = default;
    virtual void beginReplace() = 0;
    virtual void endReplace() = 0;
    // Lines first..last were rewritten in place.
    virtual void rewritten(int32_t first, int32_t last) = 0;
};

// The item list on display together with the kind it was loaded for and whether it has
// been reversed since. A pick is priced with this list's own kind, so the list and its
// kind never part: a load that fails changes nothing here.
class ItemSession {
public:
    const StringList& lines() const { return lines_; }
    // None until a load has succeeded.
    std::optional<ItemKind> kind() const { return kind_; }
    bool reversed() const { return reversed_; }
    // One observer and one listener at most; null for none.
    void setObserver(ItemListObserver* observer) { observer_ = observer; }
    void setListener(PriceListener* listener) { pricer_.setListener(listener); }

    // Replaces the lines by the kind's list file, in file order. Throws when the file
    // cannot be read, and then the lines, the kind and the order stay as they were.
    void load(ItemKind kind);
    // Reverses the lines below the heading line.
    void reverse();
    // The value of one ingot of this list's kind at `quality`, read afresh from the
    // options file; 0, with nothing read, without a quality or a loaded list.
    int32_t ingotValue(std::optional<Quality> quality) const;
    // Prices line `index` from its own number and the ingot value at `quality`, and
    // reports the pick. `valueRead` runs once the value is read, before the line's number
    // is. Throws when the options file cannot be read or either number is no integer.
    int32_t price(int32_t index, std::optional<Quality> quality,
                  const std::function<void()>& valueRead = {});

private:
    StringList lines_;
    std::optional<ItemKind> kind_;
    bool reversed_ = false;
    ItemListObserver* observer_ = nullptr;
    Pricer pricer_;
};

// "HQ", "MQ" or "LQ", the captions of the quality buttons.
const char* qualityCaption(Quality quality);

} // namespace quillon
