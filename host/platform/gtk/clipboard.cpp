#include "gtk_platform.h"

namespace kelvora::host::gtk {

Result<void> GtkPlatform::write_clipboard_text(const std::string& text) {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_set_text(clipboard, text.c_str(), static_cast<gint>(text.size()));
    // Leaves the text with the clipboard manager, if one runs, so that it
    // outlives the window.
    gtk_clipboard_set_can_store(clipboard, nullptr, 0);
    return {};
}

}  // namespace kelvora::host::gtk
