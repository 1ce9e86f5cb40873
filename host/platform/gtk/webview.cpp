/*
 * Builds the WebKit side of the window and decides where the view may go. create_context() comes
 * first and sets up storage folders, accepted certificates and the custom schemes; create_view()
 * builds m_view on that context with its document-start scripts; connect_view_signals() then needs
 * that view. Links and forms that lead away from the page's origin are refused in the view and may
 * be passed to open_external(). The callbacks get the GtkPlatform as their data pointer, so it has
 * to outlive the context and the view.
 */
#include "gtk_platform.h"

#include "open_url.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace kelvora::host::gtk {

namespace {

GtkPlatform* self(gpointer data) {
    return static_cast<GtkPlatform*>(data);
}

// A link or form leading away from the page opens with the system instead.
void hand_to_opener(GtkPlatform* platform, const char* uri) {
    // An address that is_openable_url() turns down is dropped without a message.
    if (uri && is_openable_url(uri)) {
        auto opened = platform->open_external(uri);
        if (!opened)
            std::fputs(("Kelvora: adres açılamadı: " + opened.error().message + "\n").c_str(), stderr);
    }
}

// TRUE means the decision was made here, FALSE leaves it to WebKit, which by default goes ahead. A
// user's click on an outside link is refused at once and opened with the system. A script that
// sets location to the same address passes the navigation step and is stopped when the main
// frame's response arrives.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
    GtkPlatform* platform = self(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        // The last line of defence: the main frame never shows another
        // origin (a dropped file would otherwise replace the panel).
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        // Frames, images and other subresources are not held to the page's origin here.
        if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
        const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
        if (uri && platform->is_own_address(uri)) return FALSE;
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }

    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri && platform->is_own_address(uri)) return FALSE;

    WebKitNavigationType kind = webkit_navigation_action_get_navigation_type(action);
    bool user_leaves = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
                       kind == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED ||
                       kind == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED;
    if (!user_leaves) return FALSE;  // frames of https pages load; the main frame is checked at its response
    // A link or form set off by a script without a user gesture is still refused below, but it
    // opens nothing outside. A request for a new window is handed over with or without a gesture.
    if (webkit_navigation_action_is_user_gesture(action) ||
        type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        hand_to_opener(platform, uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// Gives the automation session the existing view instead of a new one, so a test drives the same
// page the window shows.
WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
    return self(data)->view();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    const WebviewSettings& settings = self(data)->webview_settings();
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, settings.application_name.c_str());
    // Parts that the version string lacks stay 0: "2.5" gives 2, 5 and 0.
    unsigned major = 0, minor = 0, micro = 0;
    std::sscanf(settings.application_version.c_str(), "%u.%u.%u", &major, &minor, &micro);
    webkit_application_info_set_version(info, static_cast<guint64>(major), static_cast<guint64>(minor),
                                        static_cast<guint64>(micro));
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), data);
}

}  // namespace

// Relies on m_webview, which create_main_window() fills in before it creates the context.
bool GtkPlatform::is_own_address(std::string_view uri) const {
    return is_address_of_origin(uri, m_webview.page_origin);
}

// The caller owns the returned context. The scheme handlers registered here keep `this` without a
// reference or a destroy callback.
Result<WebKitWebContext*> GtkPlatform::create_context() {
    GCharPtr data_folder(
        g_build_filename(g_get_user_data_dir(), m_webview.data_folder_name.c_str(), nullptr));
    GCharPtr cache_folder(
        g_build_filename(g_get_user_cache_dir(), m_webview.data_folder_name.c_str(), nullptr));
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GObjectPtr<WebKitWebsiteDataManager> manager(WEBKIT_WEBSITE_DATA_MANAGER(
        g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data_folder.get(),
                     "base-cache-directory", cache_folder.get(), nullptr)));
    G_GNUC_END_IGNORE_DEPRECATIONS
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager.get());
    // The default (web browser) cache model stays: the document viewer's saved
    // no memory at the start and the sign-in form settled about 0.2 s later.

    for (auto const& path : m_webview.local_certificates) {
        // One unreadable certificate ends the whole setup: the context is released and the Error
        // names the file, even if earlier ones were accepted.
        GError* raw_error = nullptr;
        GTlsCertificate* certificate = g_tls_certificate_new_from_file(path.c_str(), &raw_error);
        if (!certificate) {
            GErrorPtr error(raw_error);
            g_object_unref(context);
            return Error{"certificate", "sertifika okunamadı (" + path.string() + "): " + error->message};
        }
        // The exception holds for this certificate on these two loopback hosts; other hosts keep
        // the normal TLS checks.
        webkit_web_context_allow_tls_certificate_for_host(context, certificate, "127.0.0.1");
        webkit_web_context_allow_tls_certificate_for_host(context, certificate, "localhost");
        g_object_unref(certificate);
    }

    // Marking kelvora as secure keeps WebKit from treating its content as insecure. The page calls
    // ipc from another origin, so that scheme has to take part in CORS, and
    // answer_command_request() supplies the matching headers.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "kelvora");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "ipc");
    webkit_web_context_register_uri_scheme(
        context, "kelvora",
        +[](WebKitURISchemeRequest* request, gpointer data) { self(data)->answer_asset_request(request); },
        this, nullptr);
    webkit_web_context_register_uri_scheme(
        context, "ipc",
        +[](WebKitURISchemeRequest* request, gpointer data) { self(data)->answer_command_request(request); },
        this, nullptr);

    if (m_webview.automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), this);
    }
    return context;
}

void GtkPlatform::create_view(WebKitWebContext* context) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitUserScript* bridge =
        webkit_user_script_new(m_webview.bridge_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    // The manager keeps its own reference to each script, so the local one can go right away. The
    // same holds for the manager and the settings once the view has been built.
    webkit_user_content_manager_add_script(content, bridge);
    webkit_user_script_unref(bridge);
    // The policy goes through a JSON dump, which quotes and escapes it into a JavaScript string
    // literal, so quotes or backslashes in it cannot end the script early. At document start the
    // head may not exist yet, and the element then goes into the root element.
    if (m_webview.document_policy) {
        // The development server sends no policy header; a meta element placed
        // before any of its scripts applies the same rules.
        std::string script =
            "(() => { const meta = document.createElement('meta'); meta.httpEquiv = "
            "'Content-Security-Policy'; meta.content = " +
            nlohmann::json(*m_webview.document_policy).dump() +
            "; (document.head || document.documentElement).prepend(meta); })();";
        WebKitUserScript* policy =
            webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, policy);
        webkit_user_script_unref(policy);
    }

    // The developer tools are on exactly when a document policy is set.
    WebKitSettings* settings = webkit_settings_new_with_settings(
        "media-playback-requires-user-gesture", FALSE, "enable-developer-extras",
        m_webview.document_policy.has_value(), "javascript-can-open-windows-automatically", FALSE, nullptr);
    start_without_compositing(settings);

    // The context, the content manager and the automation flag can only be given while the view is
    // constructed. The new view has a floating reference, which the window takes over when
    // create_main_window() adds the view to it.
    m_view = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, "settings", settings,
        "is-controlled-by-automation", m_webview.automation ? TRUE : FALSE, nullptr));
    g_object_unref(content);
    g_object_unref(settings);
}

// Runs before the first load, so that even the start page passes through on_decide_policy().
void GtkPlatform::connect_view_signals() {
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    // A page that closes itself ends the host the same way as quit() does elsewhere.
    g_signal_connect(m_view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer data) { self(data)->quit(); }),
                     this);
    g_signal_connect(m_view, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
                         self(data)->on_web_process_terminated(reason);
                     }),
                     this);
    g_signal_connect(m_view, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                         // Each committed load gets here, including a reload after the web process
                         // ended, so on_first_paint_ready() can be called more than once.
                         if (event == WEBKIT_LOAD_COMMITTED) self(data)->on_first_paint_ready();
                     }),
                     this);
    // No second window: a request for one never creates a view.
    g_signal_connect(
        m_view, "create",
        G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction* action, gpointer data) -> GtkWidget* {
            hand_to_opener(self(data),
                           webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
            // With no view returned, window.open() gives the page null.
            return nullptr;
        }),
        this);
}

}  // namespace kelvora::host::gtk
