#include "gtk_platform.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <utility>

namespace kelvora::host::gtk {

namespace {

// Loads the icon at the system's icon size, 32 x 32 when it names none.
void set_icon(GtkWindow* window, const std::string& bytes) {
    if (bytes.empty()) return;
    int width = 32, height = 32;
    if (!gtk_icon_size_lookup(GTK_ICON_SIZE_DND, &width, &height) || width <= 0) width = height = 32;
    GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
    gdk_pixbuf_loader_set_size(loader.get(), width, height);
    bool loaded = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes.data()),
                                          bytes.size(), nullptr);
    loaded = gdk_pixbuf_loader_close(loader.get(), nullptr) && loaded;
    if (GdkPixbuf* pixbuf = loaded ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr)
        gtk_window_set_icon(window, pixbuf);
}

}  // namespace

Result<void> GtkPlatform::create_main_window(const WindowSettings& window, const WebviewSettings& webview,
                                             PageHandlers handlers) {
    m_webview = webview;
    m_handlers = std::move(handlers);

    auto context = create_context();
    if (!context) return context.error();
    m_context = context.value();
    create_view(m_context);

    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(m_window), window.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(m_window), window.width, window.height);
    gtk_window_set_resizable(GTK_WINDOW(m_window), window.resizable);
    gtk_window_set_role(GTK_WINDOW(m_window), window.label.c_str());
    set_icon(GTK_WINDOW(m_window), window.icon);
    // The minimum is the view's (the inner size), so window decorations do
    // not count against it.
    gtk_widget_set_size_request(GTK_WIDGET(m_view), window.min_width, window.min_height);
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
    g_signal_connect(m_window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                         static_cast<GtkPlatform*>(data)->m_window = nullptr;
                         gtk_main_quit();
                     }),
                     this);

    connect_view_signals();
    connect_drop_hand_over();
    connect_print_to_folder();
    webkit_web_view_load_uri(m_view, m_webview.start_url.c_str());
    gtk_widget_show_all(m_window);
    gtk_window_present(GTK_WINDOW(m_window));
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        +[](gpointer data) -> gboolean {
            static_cast<GtkPlatform*>(data)->choose_compositing();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
    return {};
}

void GtkPlatform::fail_start(std::string reason) {
    std::string line = "Kelvora masaüstü uygulaması başlatılamadı: " + reason + "\n";
    std::fputs(line.c_str(), stderr);
    updater::MessageBoxRequest box{"Kelvora",
                                   "Web görünümü motoru başlatılamadı: " + reason +
                                       "\n\nLütfen WebKitGTK paketlerinin kurulu olduğundan emin olun.",
                                   "Tamam", ""};
    m_exit_status = 101;
    if (m_window) {
        show_message_box(box);
        gtk_widget_destroy(m_window);
    }
}

void GtkPlatform::on_web_process_terminated(WebKitWebProcessTerminationReason reason) {
    // Ctrl+C in a terminal reaches the web process too; its end is then part
    // of stopping, not a crash to recover from. The host's own signal source
    // may run just after this notice, so the decision waits a moment.
    if (m_stopping) return;
    auto decide = std::make_unique<std::pair<GtkPlatform*, WebKitWebProcessTerminationReason>>(this, reason);
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, 150,
        +[](gpointer data) -> gboolean {
            auto* pending = static_cast<std::pair<GtkPlatform*, WebKitWebProcessTerminationReason>*>(data);
            if (!pending->first->m_stopping) pending->first->recover_from_web_process_end(pending->second);
            return G_SOURCE_REMOVE;
        },
        decide.release(),
        +[](gpointer data) {
            delete static_cast<std::pair<GtkPlatform*, WebKitWebProcessTerminationReason>*>(data);
        });
}

void GtkPlatform::recover_from_web_process_end(WebKitWebProcessTerminationReason reason) {
    std::string why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "bellek sınırı aşıldı"
                      : reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API   ? "işlem sonlandırıldı"
                                                                         : "web işlemi çöktü";
    if (!m_page_loaded) {
        fail_start(why);
        return;
    }
    // The page keeps nothing the host must save; loading it again restores
    // the session from local storage. A page that keeps crashing its process
    // is not reloaded for ever.
    auto now = std::chrono::steady_clock::now();
    if (now - m_last_crash > std::chrono::minutes(1)) m_quick_crashes = 0;
    m_last_crash = now;
    if (++m_quick_crashes > 3) {
        std::fputs(
            ("Kelvora: web işlemi tekrar tekrar kapandı, sayfa yeniden yüklenmiyor (" + why + ")\n").c_str(),
            stderr);
        return;
    }
    std::fputs(("Kelvora: web işlemi yeniden başlatılıyor (" + why + ")\n").c_str(), stderr);
    webkit_web_view_load_uri(m_view, m_webview.start_url.c_str());
}

}  // namespace kelvora::host::gtk
