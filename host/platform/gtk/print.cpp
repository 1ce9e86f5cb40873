/*
 * Prints the view either through GTK's dialog or, when a print folder is set, straight to numbered
 * PDF files in that folder. With the folder set, a script turns the page's window.print() into a
 * message, and both that message and print_page() lead to print_to_folder(). Printing then goes on
 * after the call returns, and the operation's finished signal completes the file and releases what
 * the job held.
 */
#include "gtk_platform.h"

#include <glib/gstdio.h>

#include <cstdio>
#include <memory>
#include <string>

namespace kelvora::host::gtk {

namespace {

// One print written to the print folder: it is written under a temporary name
// and renamed once complete, so a reader never sees half a file.
struct FolderPrint {
    std::string partial;
    std::string final_name;
};

// Takes over `job` and the extra reference on `operation`, so neither may be used by the caller
// afterwards. A failed rename is reported on stderr and the job is freed all the same.
void finish_folder_print(WebKitPrintOperation* operation, FolderPrint* job) {
    if (g_rename(job->partial.c_str(), job->final_name.c_str()) != 0)
        std::fputs(("Kelvora: yazdırılan dosya kaydedilemedi: " + job->final_name + "\n").c_str(), stderr);
    delete job;
    g_object_unref(operation);
}

}  // namespace

void GtkPlatform::print_to_folder(WebKitPrintOperation* operation) {
    // The counter keeps the names of one run apart: with m_prints at 2 on entry, the job writes
    // .print-3.pdf.part and ends as print-3.pdf.
    ++m_prints;
    std::string name = "print-" + std::to_string(m_prints) + ".pdf";
    auto* job = new FolderPrint{(*m_webview.print_folder / ("." + name + ".part")).string(),
                                (*m_webview.print_folder / name).string()};
    // g_filename_to_uri() accepts absolute paths only, so the print folder has to be one.
    GCharPtr uri(g_filename_to_uri(job->partial.c_str(), nullptr, nullptr));

    // GTK's own "print to file" printer, on A4 paper as the panel's printouts assume.
    GObjectPtr<GtkPrintSettings> settings(gtk_print_settings_new());
    gtk_print_settings_set_printer(settings.get(), "Print to File");
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
    std::unique_ptr<GtkPaperSize, decltype(&gtk_paper_size_free)> paper(gtk_paper_size_new(GTK_PAPER_NAME_A4),
                                                                        gtk_paper_size_free);
    GObjectPtr<GtkPageSetup> page(gtk_page_setup_new());
    gtk_page_setup_set_paper_size_and_default_margins(page.get(), paper.get());
    gtk_print_settings_set_paper_size(settings.get(), paper.get());
    webkit_print_operation_set_print_settings(operation, settings.get());
    webkit_print_operation_set_page_setup(operation, page.get());

    // Both callers drop their reference as soon as this returns, while the print is still running.
    // This one keeps the operation alive until the finished handler gives it back.
    g_object_ref(operation);
    // WebKit emits finished after failed too, so this handler only reports and leaves the job for
    // the other one to free.
    g_signal_connect(operation, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer) {
                         std::fputs(("Kelvora: yazdırılamadı: " + std::string(error->message) + "\n").c_str(),
                                    stderr);
                     }),
                     nullptr);
    g_signal_connect(operation, "finished", G_CALLBACK(+[](WebKitPrintOperation* finished, gpointer data) {
                         finish_folder_print(finished, static_cast<FolderPrint*>(data));
                     }),
                     job);
    webkit_print_operation_print(operation);
}

// Has to run after create_view(), which sets m_view, and before the first load, so that the page's
// own scripts already find the replaced window.print().
void GtkPlatform::connect_print_to_folder() {
    if (!m_webview.print_folder) return;
    // A view controlled by automation drops the page's window.print(), so the page's print is
    // handed to the host by a message instead, and written to a file with no dialog.
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(m_view);
    webkit_user_content_manager_register_script_message_handler(content, "kelvoraPrint");
    g_signal_connect(
        content, "script-message-received::kelvoraPrint",
        G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult*, gpointer data) {
            auto* platform = static_cast<GtkPlatform*>(data);
            GObjectPtr<WebKitPrintOperation> operation(webkit_print_operation_new(platform->m_view));
            platform->print_to_folder(operation.get());
        }),
        this);
    WebKitUserScript* script = webkit_user_script_new(
        "window.print = () => window.webkit.messageHandlers.kelvoraPrint.postMessage('');",
        WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

// With a print folder, success only means that the print was started; a later failure goes to
// stderr and not to the caller.
Result<void> GtkPlatform::print_page() {
    GObjectPtr<WebKitPrintOperation> operation(webkit_print_operation_new(m_view));
    if (m_webview.print_folder) {
        print_to_folder(operation.get());
        return {};
    }
    webkit_print_operation_run_dialog(operation.get(), m_window ? GTK_WINDOW(m_window) : nullptr);
    return {};
}

}  // namespace kelvora::host::gtk
