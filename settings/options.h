#pragma once

#include "settings/table.h"

#include <cstdint>
#include <string>

namespace quillon {

// A file in the current directory as the program names it: ".\name" on Windows,
// "./name" elsewhere. Messages quote it so.
std::string localPath(const std::string& fileName);

// The one options file, and the help text the options dialog shows.
const std::string& optionsPath();
const std::string& helpPath();

// Loads the file afresh on every call; an absent option or an empty value reads 0.
int32_t findOption(const std::string& fileName, const std::string& optionName);
// Rewrites the whole file with the option set, appended when missing. The file must
// exist already: it is never created here.
void saveOption(const std::string& fileName, const std::string& optionName, int32_t value);

} // namespace quillon
