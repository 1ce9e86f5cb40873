// kelvora-timetable: the engine from the command line, for other tools.

#include "commands.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace {

using kelvora::tools::Command;

// Both the dispatch in main and the usage text walk this table, so a new subcommand needs just an
// entry here. The usage lines appear in this order.
constexpr std::array commands{
    Command{"check", "check FILE [--directory FILE]", kelvora::tools::run_check},
    Command{"generate",
            "generate FILE [--directory FILE] [--seed N] [--mode fill|rebuild] [--sections KEY,…] "
            "[--max-improve-steps N] [--max-repair-steps N]",
            kelvora::tools::run_generate},
};

// The usage is a string_view, so it is printed with an explicit length.
void print_usage() {
    std::fputs("Kullanım:\n", stderr);
    for (auto const& command : commands)
        std::fprintf(stderr, "  kelvora-timetable %.*s\n", static_cast<int>(command.usage.size()),
                     command.usage.data());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        print_usage();
        return 2;
    }
    std::string_view const name = argv[1];
    // Names must match exactly. The command sees only what follows its name, an empty span when
    // argc is 2.
    for (auto const& command : commands) {
        if (command.name == name)
            return command.run(std::span<char const* const>(argv + 2, static_cast<size_t>(argc - 2)));
    }
    std::fprintf(stderr, "Bilinmeyen komut: %s\n", argv[1]);
    print_usage();
    return 2;
}
