/*
 * Shows the message box and the save dialog modally over the main window, or without a parent
 * while there is none. Both calls block in a nested GTK main loop until the user answers, so other
 * events are still handled meanwhile, and both turn GTK's response codes into the host's own
 * answer types.
 */
#include "gtk_platform.h"

namespace kelvora::host::gtk {

updater::MessageBoxAnswer GtkPlatform::show_message_box(const updater::MessageBoxRequest& request) {
    // The text goes through "%s" so that a percent sign in it is shown as it is.
    GtkWidget* dialog =
        gtk_message_dialog_new(m_window ? GTK_WINDOW(m_window) : nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                               GTK_BUTTONS_NONE, "%s", request.text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());
    // GTK's built-in responses are negative, so these positive ids cannot clash with them. Closing
    // the window or pressing Escape matches neither and ends up as Closed.
    constexpr int first = 1, second = 2;
    gtk_dialog_add_button(GTK_DIALOG(dialog), request.first_button.c_str(), first);
    if (!request.second_button.empty())
        gtk_dialog_add_button(GTK_DIALOG(dialog), request.second_button.c_str(), second);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), first);
    int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    if (response == first) return updater::MessageBoxAnswer::First;
    if (response == second) return updater::MessageBoxAnswer::Second;
    return updater::MessageBoxAnswer::Closed;
}

SaveDialogAnswer GtkPlatform::show_save_dialog(const SaveDialogRequest& request) {
    // No title, filters or labels of our own: the system's dialog as it is.
    GObjectPtr<GtkFileChooserNative> chooser(gtk_file_chooser_native_new(
        nullptr, m_window ? GTK_WINDOW(m_window) : nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr));
    GtkFileChooser* files = GTK_FILE_CHOOSER(chooser.get());
    gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
    if (request.start_folder) gtk_file_chooser_set_current_folder(files, request.start_folder->c_str());
    gtk_file_chooser_set_current_name(files, request.suggested_name.c_str());

    SaveDialogAnswer answer;
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser.get())) != GTK_RESPONSE_ACCEPT) {
        answer.kind = SaveDialogAnswer::Kind::Cancelled;
        return answer;
    }
    // GTK gives no filename for a location without a local path, such as some network places. That
    // is reported as NotAPath with the URI in the message, apart from a cancelled dialog.
    GCharPtr filename(gtk_file_chooser_get_filename(files));
    if (!filename) {
        GCharPtr uri(gtk_file_chooser_get_uri(files));
        answer.kind = SaveDialogAnswer::Kind::NotAPath;
        answer.error = std::string("Seçilen konum bir dosya yolu değil: ") + (uri ? uri.get() : "");
        return answer;
    }
    answer.kind = SaveDialogAnswer::Kind::Chosen;
    answer.path = filename.get();
    return answer;
}

}  // namespace kelvora::host::gtk
