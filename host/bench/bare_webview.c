/* The limit of this webview: a bare WebKitGTK window of the host's size that
 * shows the panel's built files from a folder through the same kind of custom
 * scheme, with nothing else of the host (no policy, bridge or updater).
 * A second argument names a script run at the start of each document, whose
 * console lines WebKit writes to the standard error (the benchmark's marks of
 * where the start's time goes).
 * Usage: kelvora-bare-webview PANEL_DIST_FOLDER [SCRIPT] */
#include <gtk/gtk.h>
#include <string.h>
#include <webkit2/webkit2.h>

static const char* dist;

static const char* content_type(const char* path) {
    const char* dot = strrchr(path, '.');
    if (!dot) return "application/octet-stream";
    if (!strcmp(dot, ".html")) return "text/html";
    if (!strcmp(dot, ".js")) return "text/javascript";
    if (!strcmp(dot, ".css")) return "text/css";
    if (!strcmp(dot, ".woff2")) return "font/woff2";
    if (!strcmp(dot, ".svg")) return "image/svg+xml";
    if (!strcmp(dot, ".png")) return "image/png";
    if (!strcmp(dot, ".wasm")) return "application/wasm";
    if (!strcmp(dot, ".json")) return "application/json";
    return "application/octet-stream";
}

static void answer(WebKitURISchemeRequest* request, gpointer unused) {
    (void)unused;
    const char* path = webkit_uri_scheme_request_get_path(request);
    if (!path || !strcmp(path, "/") || !strcmp(path, "")) path = "/index.html";
    if (strstr(path, "..")) path = "/index.html";
    gchar* file = g_build_filename(dist, path, NULL);
    gchar* bytes = NULL;
    gsize size = 0;
    if (!g_file_get_contents(file, &bytes, &size, NULL)) {
        g_free(file);
        file = g_build_filename(dist, "index.html", NULL);
        path = "/index.html";
        g_file_get_contents(file, &bytes, &size, NULL);
    }
    GInputStream* stream = g_memory_input_stream_new_from_data(bytes, (gssize)size, g_free);
    webkit_uri_scheme_request_finish(request, stream, (gint64)size, content_type(path));
    g_object_unref(stream);
    g_free(file);
}

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) return 2;
    dist = argv[1];
    gtk_init(&argc, &argv);
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, "kelvora", answer, NULL, NULL);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "kelvora");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "kelvora");
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    gchar* marks = NULL;
    if (argc == 3) {
        if (!g_file_get_contents(argv[2], &marks, NULL, NULL)) return 2;
        WebKitUserScript* script =
            webkit_user_script_new(marks, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);
    }
    GtkWidget* view = GTK_WIDGET(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, NULL));
    g_object_unref(content);
    /* The benchmark runs on Xvfb's software renderer, where the host turns
     * compositing off; the limit is measured with the same setting. */
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    if (marks)
        webkit_settings_set_enable_write_console_messages_to_stdout(
            webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)), TRUE);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "kelvora://app/");
    gtk_widget_show_all(window);
    gtk_main();
    g_free(marks);
    return 0;
}
