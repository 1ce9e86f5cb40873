#include "gtk_platform.h"

namespace kelvora::host::gtk {

Result<void> GtkPlatform::open_external(const std::string& url) {
    GError* raw_error = nullptr;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &raw_error)) {
        GErrorPtr error(raw_error);
        return Error{"opener", std::string("Adres açılamadı: ") + (error ? error->message : "")};
    }
    return {};
}

}  // namespace kelvora::host::gtk
