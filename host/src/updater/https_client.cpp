/*
 * Performs a single HTTPS GET through libcurl and keeps the answer in memory. The address is
 * checked first, then a fresh handle gets its limits and certificate rules, and the body streams
 * into a bounded sink. The outcome is a body, an error, or a redirect address handed back to the
 * caller instead of being followed. Handles and curl-allocated strings have owners, so every early
 * return releases them.
 */
#include "https_client.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace kelvora::updater {

namespace {

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct UrlDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
struct TextDeleter {
    void operator()(char* text) const { curl_free(text); }
};

void global_init_once() {
    static std::once_flag once;
    // Global setup must not run concurrently in every libcurl build, so clients created on several
    // threads share one call.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Carries the body and its limit through curl's untyped user pointer. The flag records that the
// transfer was stopped on purpose, which curl's own code would not tell.
struct Sink {
    std::string body;
    std::size_t max_bytes{0};
    bool over_limit{false};
};

std::size_t write_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& sink = *static_cast<Sink*>(user);
    std::size_t bytes = size * count;
    // The check comes before appending, so the body never exceeds the limit. With a limit of 10
    // and 8 bytes held, a chunk of 3 is refused and one of 2 still fits. Returning 0 for a
    // non-empty chunk makes curl abort.
    if (sink.body.size() + bytes > sink.max_bytes) {
        sink.over_limit = true;
        return 0;
    }
    sink.body.append(data, bytes);
    return bytes;
}

std::optional<std::string> host_of(const std::string& url) {
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    char* host = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) return std::nullopt;
    // curl allocated this string, so it must go back through curl_free; the caller gets a copy.
    std::unique_ptr<char, TextDeleter> owned(host);
    return std::string(host);
}

bool is_loopback_name(const std::string& host) {
    return host == "127.0.0.1" || host == "localhost";
}

std::string describe(CURLcode code, const char* detail) {
    std::string reason;
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
            reason = "sunucunun adı çözülemedi";
            break;
        case CURLE_COULDNT_CONNECT:
            reason = "sunucuya bağlanılamadı";
            break;
        case CURLE_OPERATION_TIMEDOUT:
            reason = "sunucu zamanında yanıt vermedi";
            break;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CONNECT_ERROR:
            reason = "sunucunun sertifikası doğrulanamadı";
            break;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            reason = "aktarım yarıda kesildi";
            break;
        case CURLE_UNSUPPORTED_PROTOCOL:
            reason = "yalnızca https adresleri kabul edilir";
            break;
        default:
            reason = "aktarım başarısız oldu";
            break;
    }
    // curl's own text is added in brackets only when it wrote one; the buffer starts out empty.
    if (detail && *detail) reason += std::string(" (") + detail + ")";
    return reason;
}

}  // namespace

HttpsClient::HttpsClient(std::string user_agent, std::optional<std::filesystem::path> local_ca)
    : m_user_agent(std::move(user_agent)), m_local_ca(std::move(local_ca)) {
    global_init_once();
}

// An empty string is returned both for a redirect and for an empty body. `redirect` is written
// only in the first case, so the caller must clear it before each call to tell them apart.
Result<std::string> HttpsClient::get_once(const std::string& url, const TransferLimits& limits,
                                          std::string& redirect) const {
    auto host = host_of(url);
    if (!url.starts_with("https://") || !host)
        return Error{"not_https", "yalnızca https adresleri kabul edilir: " + url};

    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) return Error{"curl", "aktarım başlatılamadı"};
    CURL* h = easy.get();
    char detail[CURL_ERROR_SIZE] = {};
    Sink sink;
    sink.max_bytes = limits.max_bytes;

    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    // Redirects stay off so that each new address comes back here and its scheme and host are
    // checked again before any connection.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for timeouts, which would affect the whole multithreaded
    // process.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(h, CURLOPT_USERAGENT, m_user_agent.c_str());
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Replaces the default CA file for loopback hosts only; other hosts are still verified against
    // the usual authorities.
    if (m_local_ca && is_loopback_name(*host)) curl_easy_setopt(h, CURLOPT_CAINFO, m_local_ca->c_str());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connect_timeout.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(limits.total_timeout.count()));
    // Ends a transfer that stays below this rate for the whole stall time, long before the total
    // timeout might.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, limits.stall_bytes_per_second);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stall_time.count()));
    // Refuses early when the server declares too large a size; the sink covers answers whose
    // length is not known beforehand.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, write_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);

    CURLcode code = curl_easy_perform(h);
    // Tested before the general error, since a transfer stopped by the sink would otherwise be
    // reported as a network failure.
    if (sink.over_limit || code == CURLE_FILESIZE_EXCEEDED)
        return Error{"too_large",
                     "yanıt " + std::to_string(limits.max_bytes) + " bayt sınırını aşıyor (" + url + ")"};
    if (code != CURLE_OK) return Error{"network", describe(code, detail) + ": " + url};

    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 300 && status < 400) {
        char* location = nullptr;
        // curl gives an absolute address even for a relative Location header. The text belongs to
        // the handle, so it is copied before the handle is destroyed.
        curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location);
        if (!location) return Error{"http_status", "sunucu yönlendirdi ama adres vermedi: " + url};
        redirect = location;
        return std::string{};
    }
    if (status < 200 || status >= 300)
        return Error{"http_status", "sunucu HTTP " + std::to_string(status) + " döndürdü: " + url};
    // The explicit move is needed because a member of a local object is not moved implicitly on
    // return.
    return std::move(sink.body);
}

}  // namespace kelvora::updater
