#include "gtk_platform.h"

namespace kelvora::host::gtk {

Result<void> GtkPlatform::print_page() {
    GObjectPtr<WebKitPrintOperation> operation(webkit_print_operation_new(m_view));
    webkit_print_operation_run_dialog(operation.get(), m_window ? GTK_WINDOW(m_window) : nullptr);
    return {};
}

}  // namespace kelvora::host::gtk
