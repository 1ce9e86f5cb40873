/*
 * Runs a command line through the platform's shell, gathers its standard output until end of file,
 * and only then closes the pipe, because closing is what yields the exit status.
 */
#include "tool_run.h"

#include <array>
#include <cstdio>

#if defined(_WIN32)
#include <cstdlib>
#else
#include <sys/wait.h>
#endif

namespace kelvora::engine::testing {

namespace {

#if defined(_WIN32)
// The command processor is cmd.exe: the command lines' /dev/null is its NUL.
std::string for_command_processor(std::string command_line) {
    constexpr std::string_view null_device = "/dev/null";
    // The search resumes 3 characters on, the length of NUL, so it starts just past the
    // replacement.
    for (auto at = command_line.find(null_device); at != std::string::npos;
         at = command_line.find(null_device, at + 3))
        command_line.replace(at, null_device.size(), "NUL");
    return command_line;
}
#endif

}  // namespace

ToolRun run_command(std::string const& command_line) {
    ToolRun run;
#if defined(_WIN32)
    FILE* pipe = _popen(for_command_processor(command_line).c_str(), "rb");
#else
    FILE* pipe = popen(command_line.c_str(), "r");
#endif
    if (pipe == nullptr) return run;
    std::array<char, 4096> buffer{};
    size_t read = 0;
    while ((read = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), read);
#if defined(_WIN32)
    // _pclose answers the exit code itself.
    run.status = _pclose(pipe);
#else
    int const status = pclose(pipe);
    // pclose returns a wait status, not an exit code: exit(2) is unpacked to 2, while death by a
    // signal gives -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    return run;
}

}  // namespace kelvora::engine::testing
