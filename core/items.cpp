/*
 * Finds the list file and the ingot option of an item kind, and prices list lines as ingot count
 * times ingot value. ItemSession ties this together: load swaps in a list along with its kind, and
 * price looks up the ingot value through that kind before its Pricer computes the price and tells
 * the listener.
 */
#include "core/items.h"

#include "core/convert.h"
#include "core/options.h"

#include <utility>

namespace quillon {

const std::string& itemListPath(ItemKind kind) {
    // Built on the first call and indexed by the enum's value, so the order has to match ItemKind.
    static const std::string paths[] = {localPath(datafile::Armour), localPath(datafile::Shields),
                                        localPath(datafile::Weapons)};
    return paths[static_cast<int>(kind)];
}

const char* ingotOptionName(ItemKind kind, Quality quality) {
    static const char* const names[3][3] = {
        {option::ARHQ.name, option::ARMQ.name, option::ARLQ.name},
        {option::SHHQ.name, option::SHMQ.name, option::SHLQ.name},
        {option::WPHQ.name, option::WPMQ.name, option::WPLQ.name}};
    return names[static_cast<int>(kind)][static_cast<int>(quality)];
}

void reverseBelowHeading(StringList& items) {
    const int32_t count = items.lineCount();
    for (int32_t i = 1; i <= count / 2; ++i) {
        const std::string first = items.lineAt(i);
        const std::string second = items.lineAt(count - i);
        items.setLineAt(i, second);
        items.setLineAt(count - i, first);
    }
}

int32_t wrappedProduct(int32_t count, int32_t ingotValue) {
    // The full product fits in 64 bits; narrowing through uint32 is defined modulo 2^32.
    const auto product = static_cast<int64_t>(count) * ingotValue;
    // 50000 times 50000 is 2500000000, which comes out as -1794967296.
    return static_cast<int32_t>(static_cast<uint32_t>(product));
}

int32_t ingotCount(const StringList& items, int32_t index) {
    return fileTextToInt(items.valueAt(index));
}

int32_t itemPrice(const StringList& items, int32_t index, int32_t ingotValue) {
    return wrappedProduct(ingotCount(items, index), ingotValue);
}

int32_t Pricer::pick(const StringList& items, int32_t index, std::optional<Quality> quality,
                     int32_t ingotValue) {
    PricedItem item;
    item.description = items.nameAt(index);
    item.quality = quality;
    item.ingots = ingotCount(items, index);
    item.ingotValue = ingotValue;
    item.price = wrappedProduct(item.ingots, ingotValue);
    if (listener_)
        listener_->priced(item);
    return item.price;
}

void ItemSession::load(ItemKind kind) {
    StringList loaded;
    loaded.loadLines(itemListPath(kind)); // a failure here leaves everything as it was
    // Announced only after the file has loaded, so a load that throws leaves no replacement begun
    // and not ended.
    if (observer_)
        observer_->beginReplace();
    std::swap(lines_, loaded);
    kind_ = kind;
    reversed_ = false;
    if (observer_)
        observer_->endReplace();
}

void ItemSession::reverse() {
    reverseBelowHeading(lines_);
    reversed_ = !reversed_;
    // With a heading alone no line changed, so there is nothing to report, though the order flag
    // still flips.
    if (observer_ && lines_.lineCount() > 1)
        observer_->rewritten(1, lines_.lineCount() - 1);
}

int32_t ItemSession::ingotValue(std::optional<Quality> quality) const {
    if (!quality || !kind_)
        return 0;
    // Read afresh on every pick, so an edited value counts from the next one.
    return findOption(optionsPath(), ingotOptionName(*kind_, *quality));
}

int32_t ItemSession::price(int32_t index, std::optional<Quality> quality,
                           const std::function<void()>& valueRead) {
    const int32_t value = ingotValue(quality);
    if (valueRead)
        valueRead();
    return pricer_.pick(lines_, index, quality, value);
}

const char* qualityCaption(Quality quality) {
    static const char* const captions[] = {"HQ", "MQ", "LQ"};
    return captions[static_cast<int>(quality)];
}

} // namespace quillon
