#include <epoxy/gl.h>

#include "graphics_policy.h"
#include "gtk_platform.h"

namespace kelvora::host::gtk {

namespace {

// The OpenGL renderer of this display, read from a context made on a window
// that is never shown; the main window itself keeps no GL context of its own.
// Loading the GL driver takes 50-150 ms (llvmpipe brings LLVM), so this runs
// after the window is on the screen, while the web process starts.
std::optional<std::string> gl_renderer() {
    GtkWidget* probe = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_widget_realize(probe);
    GError* error = nullptr;
    GdkGLContext* context = gdk_window_create_gl_context(gtk_widget_get_window(probe), &error);
    if (!context || !gdk_gl_context_realize(context, &error)) {
        if (error) g_error_free(error);
        if (context) g_object_unref(context);
        gtk_widget_destroy(probe);
        return std::nullopt;
    }
    gdk_gl_context_make_current(context);
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::optional<std::string> renderer;
    if (name) renderer = name;
    gdk_gl_context_clear_current();
    g_object_unref(context);
    gtk_widget_destroy(probe);
    return renderer;
}

}  // namespace

void GtkPlatform::start_without_compositing(WebKitSettings* settings) {
    m_default_acceleration = webkit_settings_get_hardware_acceleration_policy(settings);
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

void GtkPlatform::choose_compositing() {
    auto choice = has_gpu_device() ? choose_acceleration(gl_renderer()) : choose_acceleration_without_gpu();
    std::fputs((choice.log_line + "\n").c_str(), stderr);
    if (choice.acceleration == Acceleration::WebviewDefault && m_view)
        webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(m_view),
                                                         m_default_acceleration);
}

}  // namespace kelvora::host::gtk
