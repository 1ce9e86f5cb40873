#pragma once

#include "host_options.h"
#include "kelvora/result.h"
#include "platform.h"

#include <string_view>

namespace kelvora::host {

inline constexpr int exit_start_failed = 101;
inline constexpr std::string_view start_failure_prefix = "Kelvora masaüstü uygulaması başlatılamadı: ";

// Starts the host: services, command table and set-up step, then the window
// and the event loop. Returns the process's exit status.
int run_host(int argc, char** argv);

}  // namespace kelvora::host
