#pragma once

// Subcommands of kelvora-timetable. Each takes the arguments after its name
// and returns the exit status.

#include <span>
#include <string_view>

namespace kelvora::tools {

struct Command {
    std::string_view name;
    std::string_view usage;
    int (*run)(std::span<char const* const> arguments);
};

int run_check(std::span<char const* const> arguments);
int run_generate(std::span<char const* const> arguments);

}  // namespace kelvora::tools
