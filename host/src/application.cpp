/*
 * Builds the desktop host and runs it until its event loop ends. Start-up goes from arguments to
 * platform, command table, bridge and asset table, then to the window, the update checker and the
 * loop; a failure before the loop prints one line to stderr and returns exit_start_failed. Once
 * the window is up, a page call goes from accept_command through the bridge to a handler
 * registered here, which hands its native work to the main thread. The handlers and updater
 * callbacks borrow the platform by reference, so it has to outlive them. That is why the process
 * leaves through std::_Exit and not by unwinding.
 */
#include "application.h"

#include "app_config.h"
#include "bridge.h"
#include "commands.h"
#include "open_url.h"
#include "save_file.h"
#include "security_policy.h"
#include "updater/update_checker.h"
#include "worker_pool.h"

#include <embedded_assets.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace kelvora::host {

namespace {

void report_start_failure(std::string_view reason) {
    std::string line = std::string(start_failure_prefix) + std::string(reason) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

// A success carries no value, so the page gets the default body "null", which the bridge script
// parses to a JavaScript null. An error keeps just its message.
CommandReply from_result(const Result<void>& result) {
    if (!result) return CommandReply::failed(result.error().message);
    return CommandReply::ok();
}

// The services the page may reach, in the order they are registered:
// opener, dialogs (host-only), clipboard, updater (host-only), then the
// host's own command table.
void register_commands(CommandTable& table, Platform& platform) {
    // Handlers run on a pool thread, through CommandBridge::accept, so each native call below is
    // passed to call_on_main. The captured platform must live as long as the table.
    table.add(command_names::open_url, [&platform](const CommandRequest& request) {
        std::string url, error;
        if (!read_string_argument(request, "url", url, error)) return CommandReply::failed(error);
        // The address is checked before the main thread is involved, so a refused one never
        // reaches open_external.
        if (!is_openable_url(url))
            return CommandReply::failed(
                "Bu adres açılamaz: yalnızca https, http, mailto, tel ve sms adresleri açılabilir");
        // The inner lambda borrows url from this stack frame. That holds because call_on_main
        // hands back the lambda's result, so the frame is still there while it runs.
        return from_result(platform.call_on_main([&] { return platform.open_external(url); }));
    });
    table.add(command_names::write_clipboard_text, [&platform](const CommandRequest& request) {
        std::string text, error;
        if (!read_string_argument(request, "text", text, error)) return CommandReply::failed(error);
        return from_result(platform.call_on_main([&] { return platform.write_clipboard_text(text); }));
    });
    table.add(command_names::print, [&platform](const CommandRequest&) {
        return from_result(platform.call_on_main([&] { return platform.print_page(); }));
    });
    table.add(command_names::save_file, [&platform](const CommandRequest& request) {
        // save_file gets the dialog as a callback, so it needs no Platform of its own and just the
        // dialog itself occupies the main thread.
        SaveDialog ask = [&platform](const SaveDialogRequest& dialog) {
            return platform.call_on_main([&] { return platform.show_save_dialog(dialog); });
        };
        return save_file(request, ask, platform.downloads_folder());
    });
}

// The callbacks built here are called from the checker's thread, which run_host leaves running to
// the end of the process. Each holds a reference to the platform, while the version and the
// certificate path are copied into the context.
updater::UpdaterContext updater_context(Platform& platform, const HostOptions& options) {
    updater::UpdaterContext context;
    context.running_version = std::string(config::version);
    context.local_ca_file = options.local_ca;
    // The checker needs the user's answer, so this goes through call_on_main, which returns it.
    // Quitting below has no answer to wait for and is just posted.
    context.ask = [&platform](const updater::MessageBoxRequest& request) {
        return platform.call_on_main([&] { return platform.show_message_box(request); });
    };
    context.start_installer = [&platform](const std::filesystem::path& path,
                                          const std::vector<std::string>& args) {
        return platform.start_installer(path, args);
    };
    context.restart = [&platform] { platform.restart(); };
    context.quit = [&platform] { platform.post_to_main([&platform] { platform.quit(); }); };
    return context;
}

// The braces fill WindowSettings by position, so a field added or moved in that struct must be
// matched here. The icon is optional: a missing or undecodable favicon leaves an empty string and
// the window is still created.
WindowSettings main_window_settings(const AssetTable& table) {
    WindowSettings window{std::string(main_window_label),
                          std::string(config::main_window_title),
                          config::main_window_width,
                          config::main_window_height,
                          config::main_window_min_width,
                          config::main_window_min_height,
                          true,
                          {}};
    // The page's own favicon is the application icon at the window's size.
    if (const EmbeddedAsset* icon = table.find("media/app/favicon.ico"))
        window.icon = decompress(*icon).value_or(std::string());
    return window;
}

// Development mode loads the page from the development server, the shipped mode from
// config::start_page. page_origin is passed in, not derived again, so the webview and the
// CommandBridge work with the same value.
WebviewSettings webview_settings(const HostOptions& options, const std::string& page_origin) {
    WebviewSettings webview;
    webview.start_url =
        options.development ? std::string(development_server_origin) + "/" : std::string(config::start_page);
    webview.page_origin = page_origin;
    webview.data_folder_name = std::string(config::identifier);
    webview.application_name = std::string(config::product_name);
    webview.application_version = std::string(config::version);
    webview.bridge_script = bridge_script();
    // Pages from the development server do not pass through serve_asset, which adds the policy
    // header to embedded ones, so their policy is handed to the webview here.
    if (options.development) webview.document_policy = content_security_policy(PolicyProfile::Development);
    if (options.local_ca) webview.local_certificates = local_certificates(*options.local_ca);
    webview.automation = options.automation;
    webview.print_folder = options.print_folder;
    return webview;
}

}  // namespace

int run_host(int argc, char** argv) {
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    auto options = parse_host_arguments(arguments);
    if (!options) {
        report_start_failure(options.error().message);
        return exit_start_failed;
    }
    if (options.value().local_ca) {
        std::error_code ignored;
        // The error_code overload returns false for a path that cannot be read, where the other
        // overload would throw. The code itself is not needed, since any such path counts as not
        // found.
        if (!std::filesystem::is_regular_file(*options.value().local_ca, ignored)) {
            report_start_failure("sertifika dosyası bulunamadı: " + options.value().local_ca->string());
            return exit_start_failed;
        }
    }

    auto created = create_platform(argc, argv);
    if (!created) {
        report_start_failure(created.error().message);
        return exit_start_failed;
    }
    std::unique_ptr<Platform> platform = std::move(created).value();

    CommandTable commands;
    // CommandTable has no lock. Filling it before the window exists means pool threads later just
    // read it.
    register_commands(commands, *platform);
    WorkerPool pool(4);

    bool development = options.value().development;
    std::string page_origin(development ? development_server_origin : config::page_origin);
    CommandBridge bridge(commands, pool, page_origin);
    AssetTable table(embedded_assets());
    // Built once and borrowed by the serve_asset handler below, as is the asset table. Both must
    // stay in this frame while the page can send requests.
    std::string policy = content_security_policy(PolicyProfile::Shipped);

    WindowSettings window = main_window_settings(table);
    WebviewSettings webview = webview_settings(options.value(), page_origin);

    PageHandlers handlers;
    handlers.serve_asset = [&table, &policy](std::string_view path) {
        return serve_asset(table, path, policy);
    };
    handlers.accept_command = [&bridge](IncomingCommand call) { bridge.accept(std::move(call)); };

    auto shown = platform->create_main_window(window, webview, std::move(handlers));
    if (!shown) {
        report_start_failure(shown.error().message);
        return exit_start_failed;
    }

    // The set-up step: the checker runs on its own thread from now on and
    // the window is usable at once.
    updater::start_update_checker(updater_context(*platform, options.value()));

    int status = platform->run();
    // std::_Exit is not bound to flush C streams, so pending error output is pushed out first.
    std::fflush(stderr);
    // The checker thread is never joined and may still be blocked in the
    // network or a dialog; leave without running destructors under it.
    std::_Exit(status);
}

}  // namespace kelvora::host
