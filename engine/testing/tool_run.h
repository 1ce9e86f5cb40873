#pragma once

// Runs the command-line tool the way other programs call it: a real process
// through the shell, so redirections in the command line work.

#include <string>

namespace kelvora::engine::testing {

struct ToolRun {
    int status = -1;  // the exit status, or -1 when the process did not exit normally
    std::string out;  // everything written to standard output
};

ToolRun run_command(std::string const& command_line);

}  // namespace kelvora::engine::testing
