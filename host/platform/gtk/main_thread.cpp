#include "gtk_platform.h"

#include <glib-unix.h>

#include <csignal>

namespace kelvora::host::gtk {

namespace {

gboolean run_posted_task(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void free_posted_task(gpointer data) {
    delete static_cast<std::function<void()>*>(data);
}

// SIGINT (Ctrl+C in a terminal) and SIGTERM close the window like the close
// button does, so the host ends with exit 0 instead of dying or lingering.
gboolean on_stop_signal(gpointer data) {
    static_cast<GtkPlatform*>(data)->stop_on_signal();
    return G_SOURCE_CONTINUE;
}

}  // namespace

void GtkPlatform::stop_on_signal() {
    if (m_stopping) return;
    m_stopping = true;
    quit();
}

void GtkPlatform::post_to_main(std::function<void()> task) {
    // The closure is owned by the idle source, which frees it after one run.
    auto owned = std::make_unique<std::function<void()>>(std::move(task));
    g_idle_add_full(G_PRIORITY_DEFAULT, run_posted_task, owned.release(), free_posted_task);
}

int GtkPlatform::run() {
    guint interrupt = g_unix_signal_add(SIGINT, on_stop_signal, this);
    guint terminate = g_unix_signal_add(SIGTERM, on_stop_signal, this);
    gtk_main();
    g_source_remove(interrupt);
    g_source_remove(terminate);
    return m_exit_status;
}

void GtkPlatform::quit() {
    if (m_window)
        gtk_widget_destroy(m_window);
    else
        gtk_main_quit();
}

}  // namespace kelvora::host::gtk
