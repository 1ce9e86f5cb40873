/*
 * Starts the background update check: blank context fields are filled from build settings, then a
 * detached thread prepares its pass settings and enters the check loop.
 */
#include "updater/update_checker.h"

#include "updater/build_settings.h"
#include "updater/check_loop.h"
#include "updater/running_executable.h"
#include "updater/update_pass.h"

#include <iostream>
#include <thread>

namespace kelvora::updater {

namespace {

// Values the host has set win; only empty fields are replaced.
void fill_build_settings(UpdaterContext& context) {
    if (context.endpoint.empty()) context.endpoint = endpoint_for(built_in_site_origin());
    if (context.public_key.empty()) context.public_key = built_in_public_key();
    if (context.installer_kind.empty()) context.installer_kind = built_in_installer_kind();
}

PassSettings pass_settings() {
    auto settings = default_pass_settings();
    settings.platform = built_in_platform();
    // A missing executable path only matters once an install starts; the
    // helper then fails to start and the pass reports it.
    if (auto self = running_executable()) {
        settings.restart_program = self.value();
        // The helper is looked up in the same directory as the running program.
        settings.install_helper = self.value().parent_path() / built_in_install_helper();
    }
    return settings;
}

}  // namespace

void start_update_checker(UpdaterContext context) {
    fill_build_settings(context);
    // The thread owns the moved context, so the caller's copy may go away. Being detached, it can
    // still call the callbacks late in the process, so whatever they capture must stay valid until
    // then.
    std::thread([context = std::move(context)] {
        auto settings = pass_settings();
        run_check_loop([&] { return run_update_pass(context, settings); },
                       [](std::chrono::seconds interval) {
                           std::this_thread::sleep_for(interval);
                           return true;
                       },
                       std::cerr);
    }).detach();
}

}  // namespace kelvora::updater
