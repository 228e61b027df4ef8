#pragma once

#include "core/error.h"
#include "core/readfile.h"
#include "core/table.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

namespace quillon {

class StringList;

// The one options file, and the help text the options dialog shows.
const std::string& optionsPath();
const std::string& helpPath();

// Loads the file afresh on every call; an absent option or an empty value reads 0.
int32_t findOption(const std::string& fileName, const std::string& optionName);
// Rewrites the whole file with the option set, appended when missing. The file must
// exist already: it is never created here.
void saveOption(const std::string& fileName, const std::string& optionName, int32_t value);

// Every option of options.txt, the rows of kOptions and kTextOptions, as one value: read
// from the file in one pass and written back in one save. A value read holds every option
// the file has a value for; a value made empty holds only those set, so its save leaves
// the file's other options alone.
class Options {
public:
    // Loads the file once; every option is taken from that one reading. Throws when the
    // file cannot be read.
    static Options read(const std::string& fileName);
    // The same from lines of that file already read.
    static Options of(const StringList& file);

    // An option read from the file or set: 0 when the file has it absent or empty.
    // Throws InvalidInteger quoting the stored text when that is not an integer, as
    // findOption would.
    int32_t get(const Option& option) const;
    // The same without a word: none when absent, empty or no integer. For the options the
    // program keeps for itself, which no dialog shows.
    std::optional<int32_t> find(const Option& option) const;
    void set(const Option& option, int32_t value);
    // A text option as read or set; empty when absent.
    const std::string& text(const TextOption& option) const;
    // An empty text removes the option's line at the save.
    void set(const TextOption& option, std::string text);

    // Loads the file once, stores every option this value holds in table order, and
    // saves it once, as one replacement: other lines keep their places, and options
    // missing from the file are appended. The file must exist already.
    void save(const std::string& fileName) const;
    // The same save for a copy of the options that was shown for editing: of the
    // options this value holds, it stores those that differ from `shown` (or that
    // `shown` lacks), and those that the file, loaded inside the save, lacks or holds
    // empty or as no integer. Every other option keeps what the file holds now, so a
    // save by another program since the showing stays.
    void saveChanged(const std::string& fileName, const Options& shown) const;

private:
    struct Slot {
        bool held = false;
        int32_t value = 0;
        std::optional<InvalidInteger> bad; // what reading a stored text that is no integer gave
    };
    struct TextSlot {
        bool held = false;
        std::string text;
    };
    static std::size_t indexOf(const Option& option);
    static std::size_t indexOf(const TextOption& option);
    // Loads the file, stores the options `keep` leaves to this value, and saves it.
    template <class Keep> void saveWhere(const std::string& fileName, Keep&& keep) const;

    std::array<Slot, std::size(kOptions)> slots_{};
    std::array<TextSlot, std::size(kTextOptions)> texts_{};
};

} // namespace quillon
