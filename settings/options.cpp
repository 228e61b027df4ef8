/*
 * Reads and writes single whole-number options in a text file of name=value lines, with a new
 * StringList for each call, so nothing is cached.
 */
#include "settings/options.h"

#include "settings/convert.h"
#include "settings/stringlist.h"

namespace quillon {

std::string localPath(const std::string& fileName) {
#ifdef _WIN32
    return ".\\" + fileName;
#else
    return "./" + fileName;
#endif
}

const std::string& optionsPath() {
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
    // Tested first because textToInt throws on empty text, as it does on "12x".
    return value.empty() ? 0 : textToInt(value);
}

void saveOption(const std::string& fileName, const std::string& optionName, int32_t value) {
    StringList options;
    options.loadLines(fileName);
    // intToText never gives empty text, which would make storeValue remove the line.
    options.storeValue(optionName, intToText(value));
    options.saveLines(fileName);
}

} // namespace quillon
