#pragma once

#include "core/error.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace quillon::test {

// The message of the Error `action` throws; fails the test when it throws none.
inline std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    ADD_FAILURE() << "no Error thrown";
    return {};
}

} // namespace quillon::test
