/*
 * Opens an address in the desktop's default program, keeping the host's own GDK_GL setting out of
 * that program's environment, and returns a launch failure as an Error.
 */
#include "gtk_platform.h"

namespace kelvora::host::gtk {

Result<void> GtkPlatform::open_external(const std::string& url) {
    GError* raw_error = nullptr;
    GObjectPtr<GAppLaunchContext> launch(g_app_launch_context_new());
    if (m_toolkit_gl_off) g_app_launch_context_unsetenv(launch.get(), "GDK_GL");
    if (!g_app_info_launch_default_for_uri(url.c_str(), launch.get(), &raw_error)) {
        GErrorPtr error(raw_error);
        return Error{"opener", std::string("Adres açılamadı: ") + (error ? error->message : "")};
    }
    return {};
}

}  // namespace kelvora::host::gtk
