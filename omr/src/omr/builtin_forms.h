// The forms every institution can read with: designs kept in omr/forms.
#pragma once

#include <string_view>
#include <vector>

namespace kelvora::omr {

struct BuiltinForm {
    std::string_view slug;    // "lgs-90"
    std::string_view design;  // the design as JSON text
};

const std::vector<BuiltinForm>& builtin_forms();

}  // namespace kelvora::omr
