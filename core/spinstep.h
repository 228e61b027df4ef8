#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

// One step of spin buttons joined to a numeric field: an arrow pressed, or the Up or
// Down key in the field.
struct SpinStep {
    int32_t position = 0;            // the spin buttons' position afterwards
    std::optional<std::string> text; // the field's new text; none: it stays as it is
};

// The step starts from the field's own number when the field holds a whole number
// (spaces, an optional sign, digits, spaces; leading zeros allowed, any size). Within
// [min, max] it moves by 1 and stops at the ends; outside it moves by 1 toward the range
// and never away from it. A field that holds no whole number steps from `position`
// within the range. Only a number that changed is written, in plain digits, and the
// position ends as the field's number clamped into the range.
SpinStep stepSpin(std::string_view fieldText, int32_t position, int32_t min, int32_t max, bool up);

} // namespace quillon
