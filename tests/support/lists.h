#pragma once

#include "core/stringlist.h"

#include <string>
#include <vector>

namespace quillon::test {

// A list holding these lines, as a loaded file would.
inline StringList listOf(const std::vector<std::string>& lines) {
    StringList list;
    for (const std::string& line : lines)
        list.appendLine(line);
    return list;
}

} // namespace quillon::test
