#pragma once

// Backend-private: the GTK 3 + WebKitGTK 4.1 platform. Nothing outside
// host/platform/gtk/ includes this header.

#include "platform.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace kelvora::host::gtk {

// Owns one GObject reference.
template <typename T>
struct GObjectDeleter {
    void operator()(T* object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

struct GErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

struct GFreeDeleter {
    void operator()(void* memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

struct GStrvDeleter {
    void operator()(gchar** strings) const { g_strfreev(strings); }
};
using GStrvPtr = std::unique_ptr<gchar*, GStrvDeleter>;

Error error_from(GError* error, std::string_view code);

class GtkPlatform final : public Platform {
public:
    // toolkit_gl_off: the host turned GTK's OpenGL off for itself and its web
    // processes (GDK_GL), which the programs it starts must not inherit.
    GtkPlatform(std::vector<std::string> command_line, std::optional<std::filesystem::path> downloads,
                bool toolkit_gl_off);
    ~GtkPlatform() override;

    Result<void> create_main_window(const WindowSettings& window, const WebviewSettings& webview,
                                    PageHandlers handlers) override;
    int run() override;
    void post_to_main(std::function<void()> task) override;
    updater::MessageBoxAnswer show_message_box(const updater::MessageBoxRequest& request) override;
    SaveDialogAnswer show_save_dialog(const SaveDialogRequest& request) override;
    Result<void> write_clipboard_text(const std::string& text) override;
    Result<void> open_external(const std::string& url) override;
    Result<void> print_page() override;
    void quit() override;
    std::optional<std::filesystem::path> downloads_folder() override { return m_downloads; }
    Result<void> start_installer(const std::filesystem::path& path,
                                 const std::vector<std::string>& arguments) override;
    void restart() override;

    // Used by the backend's signal handlers.
    bool is_own_address(std::string_view uri) const;
    void answer_asset_request(WebKitURISchemeRequest* request);
    void answer_command_request(WebKitURISchemeRequest* request);
    void on_web_process_terminated(WebKitWebProcessTerminationReason reason);
    void recover_from_web_process_end(WebKitWebProcessTerminationReason reason);
    void on_first_paint_ready() { m_page_loaded = true; }
    // Ends the run as a closed window does; called for SIGINT and SIGTERM.
    void stop_on_signal();
    // The webview's OpenGL compositing: off on a software renderer.
    // The view starts without OpenGL compositing, as the software renderers of
    // virtual machines and remote desktops need; once the window is shown the
    // renderer is read and a real GPU gets WebKit's default back.
    void start_without_compositing(WebKitSettings* settings);
    void choose_compositing();
    void fail_start(std::string reason);
    void deliver_dropped_files(const std::vector<std::string>& uris, int x, int y);
    WebKitWebView* view() const { return m_view; }
    const WebviewSettings& webview_settings() const { return m_webview; }

private:
    Result<WebKitWebContext*> create_context();
    void create_view(WebKitWebContext* context);
    // The environment of the programs the host starts: its own, less what the
    // host set for itself.
    GStrvPtr environment_for_programs() const;
    void connect_view_signals();
    void connect_drop_hand_over();
    void connect_print_to_folder();
    void print_to_folder(WebKitPrintOperation* operation);

    std::vector<std::string> m_command_line;
    std::optional<std::filesystem::path> m_downloads;
    bool m_toolkit_gl_off{false};
    WebviewSettings m_webview;
    PageHandlers m_handlers;
    GtkWidget* m_window{nullptr};
    WebKitWebView* m_view{nullptr};
    WebKitHardwareAccelerationPolicy m_default_acceleration{WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND};
    WebKitWebContext* m_context{nullptr};
    bool m_page_loaded{false};
    // Crashes of the web process within a minute of each other.
    int m_quick_crashes{0};
    std::chrono::steady_clock::time_point m_last_crash{};
    int m_exit_status{0};
    bool m_stopping{false};
    // Prints written to the print folder so far (under automation only).
    unsigned m_prints{0};
};

}  // namespace kelvora::host::gtk
