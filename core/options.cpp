/*
 * Holds the options file as one slot per row of kOptions and kTextOptions, a slot's index being
 * its row's, so lookups, reading and saving must agree on those tables. Integers are parsed while
 * reading, but a parse failure stays in its slot until get or find meets it. Both saves go through
 * saveWhere and differ in the test that picks the integers to store.
 */
#include "core/options.h"

#include "core/convert.h"
#include "core/error.h"
#include "core/filelock.h"
#include "core/log.h"
#include "core/stringlist.h"

#include <stdexcept>
#include <string_view>
#include <utility>

namespace quillon {

const std::string& optionsPath() {
    // Built on the first call and kept, so the returned reference stays valid; being relative, it
    // follows the current directory.
    static const std::string path = localPath(datafile::Options);
    return path;
}

const std::string& helpPath() {
    static const std::string path = localPath(datafile::Readme);
    return path;
}

int32_t findOption(const std::string& fileName, const std::string& optionName) {
    StringList options;
    options.loadLines(fileName);
    const std::string value = options.valueOf(optionName);
    return value.empty() ? 0 : fileTextToInt(value);
}

void saveOption(const std::string& fileName, const std::string& optionName, int32_t value) {
    changeLines(fileName,
                [&](StringList& options) { options.storeValue(optionName, intToText(value)); });
}

// Matches by the characters of the name, so an equal copy of a row finds the same slot.
std::size_t Options::indexOf(const Option& option) {
    for (std::size_t i = 0; i < std::size(kOptions); ++i)
        if (std::string_view(kOptions[i].name) == option.name)
            return i;
    throw std::invalid_argument(std::string("no such option: ") + option.name);
}

std::size_t Options::indexOf(const TextOption& option) {
    for (std::size_t i = 0; i < std::size(kTextOptions); ++i)
        if (std::string_view(kTextOptions[i].name) == option.name)
            return i;
    throw std::invalid_argument(std::string("no such option: ") + option.name);
}

Options Options::read(const std::string& fileName) {
    StringList file;
    file.loadLines(fileName);
    return of(file);
}

Options Options::of(const StringList& file) {
    Options options;
    for (std::size_t i = 0; i < std::size(kOptions); ++i) {
        Slot& slot = options.slots_[i];
        const std::string text = file.valueOf(kOptions[i].name);
        // Absent or empty, it reads 0 and is no value to write back.
        if (text.empty())
            continue;
        // Set before parsing: a stored "abc" leaves a slot that is held, bad and 0, which get
        // throws for, find passes over and saveWhere skips.
        slot.held = true;
        try {
            slot.value = fileTextToInt(text);
        } catch (const InvalidInteger& bad) {
            slot.bad = bad;
        }
    }
    for (std::size_t i = 0; i < std::size(kTextOptions); ++i) {
        TextSlot& slot = options.texts_[i];
        slot.text = file.valueOf(kTextOptions[i].name);
        slot.held = !slot.text.empty();
    }
    return options;
}

int32_t Options::get(const Option& option) const {
    const Slot& slot = slots_[indexOf(option)];
    // Tested first, since a bad slot's value is still 0 and would pass for a real one.
    if (slot.bad)
        throw *slot.bad;
    return slot.value;
}

std::optional<int32_t> Options::find(const Option& option) const {
    const Slot& slot = slots_[indexOf(option)];
    if (slot.bad)
        qCInfo(logFiles).noquote() << "options.txt:" << option.name
                                   << "passed over:" << QString::fromStdString(slot.bad->what());
    if (!slot.held || slot.bad)
        return std::nullopt;
    return slot.value;
}

const std::string& Options::text(const TextOption& option) const {
    return texts_[indexOf(option)].text;
}

void Options::set(const TextOption& option, std::string text) {
    TextSlot& slot = texts_[indexOf(option)];
    // Held even when the text is empty, unlike after a read; otherwise the save would skip it and
    // the old line would stay.
    slot.held = true;
    slot.text = std::move(text);
}

void Options::set(const Option& option, int32_t value) {
    Slot& slot = slots_[indexOf(option)];
    slot.held = true;
    slot.value = value;
    // Without this get would go on throwing the old failure and saveWhere would skip the new
    // value.
    slot.bad.reset();
}

// `keep` is asked last, so it sees just held integers that parsed, along with the lines as changed
// so far in this pass.
template <class Keep> void Options::saveWhere(const std::string& fileName, Keep&& keep) const {
    // Read again under the lock, so that what another copy saved since stays.
    changeLines(fileName, [&](StringList& file) {
        for (std::size_t i = 0; i < std::size(kOptions); ++i) {
            const Slot& slot = slots_[i];
            // A stored text that is no integer stays as it was.
            if (slot.held && !slot.bad && keep(i, file))
                file.storeValue(kOptions[i].name, intToText(slot.value));
        }
        // A text is stored as set: no dialog shows it, so there is nothing to compare with.
        for (std::size_t i = 0; i < std::size(kTextOptions); ++i)
            if (texts_[i].held)
                file.storeValue(kTextOptions[i].name, texts_[i].text);
    });
}

void Options::save(const std::string& fileName) const {
    saveWhere(fileName, [](std::size_t, const StringList&) { return true; });
}

void Options::saveChanged(const std::string& fileName, const Options& shown) const {
    saveWhere(fileName, [&](std::size_t i, const StringList& file) {
        const Slot& before = shown.slots_[i];
        // Shown 5 and now 7 is stored; shown 5 and still 5 goes on to the checks of the file,
        // where a 9 saved meanwhile stays.
        if (!before.held || before.bad || before.value != slots_[i].value)
            return true;
        const std::string stored = file.valueOf(kOptions[i].name);
        if (stored.empty())
            return true;
        try {
            // The number itself is dropped; what counts is whether the stored text parses.
            textToInt(stored);
            return false;
        } catch (const InvalidInteger&) {
            return true;
        }
    });
}

} // namespace quillon
