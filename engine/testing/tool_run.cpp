#include "tool_run.h"

#include <sys/wait.h>
#include <array>
#include <cstdio>

namespace kelvora::engine::testing {

ToolRun run_command(std::string const& command_line) {
    ToolRun run;
    FILE* pipe = popen(command_line.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buffer{};
    size_t read = 0;
    while ((read = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), read);
    int const status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace kelvora::engine::testing
