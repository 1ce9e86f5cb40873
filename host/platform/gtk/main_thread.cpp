#include "gtk_platform.h"

namespace kelvora::host::gtk {

namespace {

gboolean run_posted_task(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void free_posted_task(gpointer data) {
    delete static_cast<std::function<void()>*>(data);
}

}  // namespace

void GtkPlatform::post_to_main(std::function<void()> task) {
    // The closure is owned by the idle source, which frees it after one run.
    auto owned = std::make_unique<std::function<void()>>(std::move(task));
    g_idle_add_full(G_PRIORITY_DEFAULT, run_posted_task, owned.release(), free_posted_task);
}

int GtkPlatform::run() {
    gtk_main();
    return m_exit_status;
}

void GtkPlatform::quit() {
    if (m_window)
        gtk_widget_destroy(m_window);
    else
        gtk_main_quit();
}

}  // namespace kelvora::host::gtk
