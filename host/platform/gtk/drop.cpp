/*
 * Takes file drops away from WebKit and replays them inside the page. The drop signal asks for the
 * URI list, the data signal receives it later, and deliver_dropped_files reads the files and runs
 * a script that rebuilds them as File objects and dispatches drag events. A flag shared by the two
 * handlers tells the host's own data request from those WebKit makes.
 */
#include "gtk_platform.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace kelvora::host::gtk {

namespace {

// Dropped files travel to the page inside one script; past this the drop is
// refused rather than held in memory twice.
constexpr std::size_t max_dropped_bytes = 64 * 1024 * 1024;

// Set when the host requests the data and cleared when that data arrives.
struct DropState {
    bool awaiting_data{false};
};

DropState& drop_state() {
    static DropState state;
    return state;
}

GdkAtom uri_list_atom() {
    return gdk_atom_intern_static_string("text/uri-list");
}

// Atoms are interned, so comparing pointers is enough to compare target names.
bool offers_files(GdkDragContext* context) {
    for (GList* item = gdk_drag_context_list_targets(context); item; item = item->next) {
        if (GDK_POINTER_TO_ATOM(item->data) == uri_list_atom()) return true;
    }
    return false;
}

// WebKitGTK no longer puts dropped files into the page's dataTransfer, and a
// drop it handles itself navigates to the file. The host takes the drop and
// hands the files to the element under the pointer as a synthetic drop.
gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer) {
    // Returning FALSE without stopping the signal leaves other drags, such as selected text, to
    // WebKit.
    if (!offers_files(context)) return FALSE;
    drop_state().awaiting_data = true;
    gtk_drag_get_data(widget, context, uri_list_atom(), time);
    g_signal_stop_emission_by_name(widget, "drag-drop");
    return TRUE;
}

void on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint x, gint y, GtkSelectionData* data,
                           guint, guint time, gpointer user_data) {
    // Data the host did not ask for belongs to WebKit's own drag handling and must pass through
    // untouched.
    if (!drop_state().awaiting_data) return;
    drop_state().awaiting_data = false;
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    std::vector<std::string> uris;
    if (gchar** list = gtk_selection_data_get_uris(data)) {
        for (gchar** uri = list; *uri; ++uri) uris.emplace_back(*uri);
        g_strfreev(list);
    }
    // Ends the drag before the files are read, so the source need not wait for that. The FALSE
    // tells it not to delete the originals, as this is a copy.
    gtk_drag_finish(context, !uris.empty(), FALSE, time);
    static_cast<GtkPlatform*>(user_data)->deliver_dropped_files(uris, x, y);
}

}  // namespace

void GtkPlatform::connect_drop_hand_over() {
    g_signal_connect(m_view, "drag-drop", G_CALLBACK(on_drag_drop), this);
    g_signal_connect(m_view, "drag-data-received", G_CALLBACK(on_drag_data_received), this);
}

// Entries that are not local files or cannot be read are skipped and the others still go through,
// whereas passing the size limit drops the whole batch, including files already encoded.
void GtkPlatform::deliver_dropped_files(const std::vector<std::string>& uris, int x, int y) {
    nlohmann::json files = nlohmann::json::array();
    std::size_t total = 0;
    for (auto const& uri : uris) {
        GCharPtr path(g_filename_from_uri(uri.c_str(), nullptr, nullptr));
        if (!path) continue;
        gchar* contents = nullptr;
        gsize length = 0;
        if (!g_file_get_contents(path.get(), &contents, &length, nullptr)) continue;
        GCharPtr owned(contents);
        // Counts raw bytes across all files, before base64 makes them a third larger. Exactly 64
        // MiB still passes; at that size the encoded text is about 85 MiB.
        total += length;
        if (total > max_dropped_bytes) {
            std::fputs("Kelvora: bırakılan dosyalar çok büyük, sayfaya iletilmedi\n", stderr);
            return;
        }
        GCharPtr encoded(g_base64_encode(reinterpret_cast<const guchar*>(contents), length));
        GCharPtr base(g_path_get_basename(path.get()));
        GCharPtr type(
            g_content_type_guess(base.get(), reinterpret_cast<const guchar*>(contents), length, nullptr));
        GCharPtr mime(g_content_type_get_mime_type(type.get()));
        files.push_back({{"name", base.get()}, {"type", mime ? mime.get() : ""}, {"data", encoded.get()}});
    }
    if (files.empty()) return;
    // JSON is also a valid JavaScript literal, so the dump quotes file names correctly inside the
    // script. The coordinates come from the drop signal and pick the target element, with the body
    // as fallback. The page sees dragenter, dragover and drop in the order of a real drag.
    std::string script = "(() => { const given = " + files.dump() + "; const x = " + std::to_string(x) +
                         "; const y = " + std::to_string(y) + R"js(;
  const transfer = new DataTransfer();
  for (const file of given) {
    const binary = atob(file.data);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    transfer.items.add(new File([bytes], file.name, { type: file.type === 'application/octet-stream' ? '' : file.type }));
  }
  const target = document.elementFromPoint(x, y) || document.body;
  for (const type of ['dragenter', 'dragover', 'drop']) {
    target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, composed: true, clientX: x, clientY: y, dataTransfer: transfer }));
  }
})();)js";
    // Runs without a callback, so the host does not learn whether the page accepted the drop.
    webkit_web_view_evaluate_javascript(m_view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
}

}  // namespace kelvora::host::gtk
