/*
 * Answers the requests of the view's two custom schemes. An asset request is answered at once with
 * what the serve_asset handler returns. A command request is packed into an IncomingCommand and
 * handed to accept_command, which answers later through two closures: read_body drains the body
 * stream, and finish posts the reply to the main loop, where the WebKit request is completed and
 * released. Both paths build their response in the same helper.
 */
#include "gtk_platform.h"

#include <libsoup/soup.h>

namespace kelvora::host::gtk {

namespace {

void free_string(gpointer data) {
    delete static_cast<std::string*>(data);
}

// Answers `request` with `status`, `headers` and `body`; every header,
// Content-Type included, has to go into the SoupMessageHeaders for WebKit
// to pass it on to the page.
void finish(WebKitURISchemeRequest* request, int status,
            const std::vector<std::pair<std::string, std::string>>& headers, std::string body) {
    // The body moves to the heap before its address is taken, because a short string keeps its
    // characters inside the object itself. GBytes then points into that string without a copy, and
    // free_string() deletes it when the last reference goes.
    auto owned = std::make_unique<std::string>(std::move(body));
    gsize length = owned->size();
    const void* bytes_data = owned->data();
    GBytes* bytes = g_bytes_new_with_free_func(bytes_data, length, free_string, owned.release());
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    // The stream holds its own reference to the bytes.
    g_bytes_unref(bytes);

    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(length)));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
    SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (auto const& [name, value] : headers)
        soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
    for (auto const& [name, value] : headers) {
        if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0)
            webkit_uri_scheme_response_set_content_type(response.get(), value.c_str());
    }
    // The response takes ownership of soup_headers, so they are not freed here.
    webkit_uri_scheme_response_set_http_headers(response.get(), soup_headers);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Header names are stored in lower case, so a lookup such as "origin" works however the sender
// spelled it. When a name is repeated, the last value replaces the earlier ones.
std::map<std::string, std::string> request_headers(WebKitURISchemeRequest* request) {
    std::map<std::string, std::string> headers;
    SoupMessageHeaders* soup_headers = webkit_uri_scheme_request_get_http_headers(request);
    if (!soup_headers) return headers;
    soup_message_headers_foreach(
        soup_headers,
        +[](const char* name, const char* value, gpointer data) {
            GCharPtr lower(g_ascii_strdown(name, -1));
            (*static_cast<std::map<std::string, std::string>*>(data))[lower.get()] = value;
        },
        &headers);
    return headers;
}

// Reads the body stream on a worker thread, stopping one chunk past `limit`.
// The stream gives no length, so the bytes are gathered in chunks and joined
// once: a growing string would hold up to two and a half copies at its last
// reallocation.
Result<std::string> read_stream(GInputStream* stream, std::size_t limit) {
    // A request without a body has no stream and counts as an empty body.
    if (!stream) return std::string();
    constexpr std::size_t chunk_size = 1024 * 1024;
    std::vector<std::string> chunks;
    std::size_t total = 0;
    for (;;) {
        std::string chunk(chunk_size, '\0');
        gsize count = 0;
        GError* raw_error = nullptr;
        if (!g_input_stream_read_all(stream, chunk.data(), chunk.size(), &count, nullptr, &raw_error)) {
            GErrorPtr error(raw_error);
            return Error{"body", std::string("İstek gövdesi okunamadı: ") + error->message};
        }
        total += count;
        if (total > limit)
            return Error{"body", "İstek gövdesi çok büyük: en fazla " +
                                     std::to_string(limit / (1024 * 1024)) + " MiB gönderilebilir"};
        chunk.resize(count);
        // g_input_stream_read_all() returns fewer bytes than asked for only at the end of the
        // stream. A body of 2.5 MiB takes reads of 1, 1 and 0.5 MiB; one of exactly 2 MiB needs a
        // third read that returns 0 bytes.
        bool last = count < chunk_size;
        chunks.push_back(std::move(chunk));
        if (last) break;
    }
    if (chunks.size() == 1) return std::move(chunks.front());
    std::string body;
    body.reserve(total);
    for (auto& chunk : chunks) {
        body += chunk;
        // Swapping with an empty string gives the chunk's memory back at once, where clear() would
        // keep its capacity until the loop is over.
        std::string().swap(chunk);
    }
    return body;
}

}  // namespace

void GtkPlatform::answer_asset_request(WebKitURISchemeRequest* request) {
    std::string_view uri = webkit_uri_scheme_request_get_uri(request);
    if (!is_own_address(uri)) {
        finish(request, 404, {{"Content-Type", "text/plain; charset=utf-8"}}, "Bulunamadı");
        return;
    }
    const char* path = webkit_uri_scheme_request_get_path(request);
    AssetResponse response = m_handlers.serve_asset(path ? path : "");
    finish(request, response.status, response.headers, std::move(response.body));
}

void GtkPlatform::answer_command_request(WebKitURISchemeRequest* request) {
    std::vector<std::pair<std::string, std::string>> cors{
        {"Access-Control-Allow-Origin", m_webview.page_origin},
        {"Vary", "Origin"},
    };
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    // The browser's CORS preflight is answered here and never reaches the command handler. The
    // real request follows separately.
    if (method && g_ascii_strcasecmp(method, "OPTIONS") == 0) {
        auto headers = cors;
        headers.emplace_back("Access-Control-Allow-Methods", "POST");
        headers.emplace_back("Access-Control-Allow-Headers", "*");
        finish(request, 204, headers, "");
        return;
    }

    IncomingCommand call;
    WebKitWebView* from = webkit_uri_scheme_request_get_web_view(request);
    // Only the main view gets the main window's label; a request from elsewhere carries an empty
    // one.
    call.window_label = from == m_view ? std::string(main_window_label) : std::string();
    call.headers = request_headers(request);
    if (auto origin = call.headers.find("origin"); origin != call.headers.end()) call.origin = origin->second;
    const char* path = webkit_uri_scheme_request_get_path(request);
    call.path = path ? path : "";

    // The request and its body stream stay alive until the answer is sent.
    g_object_ref(request);
    // The caller owns the returned stream, and the closures below share it. A shared_ptr runs its
    // deleter even for a null pointer, hence the check.
    auto body =
        std::shared_ptr<GInputStream>(webkit_uri_scheme_request_get_http_body(request), [](GInputStream* s) {
            if (s) g_object_unref(s);
        });
    call.read_body = [body](std::size_t limit) { return read_stream(body.get(), limit); };
    // Must be called exactly once: the posted task drops the reference taken above, so a second
    // call would release it twice and no call would keep the request forever. The reply is copied
    // into the task because the argument may be gone when the main loop gets to it.
    call.finish = [this, request, cors, body](const CommandReply& reply) {
        post_to_main([request, cors, reply, body]() {
            auto headers = cors;
            int status = 200;
            if (reply.status == ReplyStatus::Ok) {
                headers.emplace_back("Content-Type", "application/json");
            } else {
                status = reply.status == ReplyStatus::Refused ? 403 : 400;
                headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
            }
            finish(request, status, headers, reply.body);
            g_object_unref(request);
        });
    };
    m_handlers.accept_command(std::move(call));
}

}  // namespace kelvora::host::gtk
