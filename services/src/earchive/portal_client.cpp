/*
 * Talks to the portal through libcurl and turns each outcome into a value or a PortalError. The
 * public methods build a list of form pairs and hand it to exchange, which does one blocking
 * transfer on its own curl handle and returns an Answer; read_json then accepts only a JSON
 * object, and has_error and messages_of pick out refusals. The client keeps no token: sign_in
 * returns it and the caller passes it to the later calls.
 */
#include "earchive/portal_client.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <random>

namespace kelvora::earchive {

using nlohmann::json;

namespace {

constexpr std::string_view k_unreachable =
    "GİB e-Arşiv portalına ulaşılamadı. Lütfen biraz sonra yeniden deneyin.";
constexpr std::string_view k_unavailable =
    "GİB e-Arşiv portalı şu anda hizmet vermiyor (bakım çalışması olabilir). Lütfen biraz sonra yeniden "
    "deneyin.";
constexpr std::string_view k_timed_out =
    "GİB e-Arşiv portalı zamanında yanıt vermedi; işlem tamamlanmadı. Lütfen biraz sonra yeniden deneyin.";
constexpr std::string_view k_bad_answer = "GİB e-Arşiv portalının yanıtı okunamadı.";

void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::size_t collect(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// curl hands over one header line at a time, line ending included. The name is matched without
// regard to case, so `Content-Disposition: attachment; filename="a.zip"` leaves a.zip in the
// target; other headers leave it untouched.
std::size_t collect_header(char* data, std::size_t size, std::size_t count, void* target) {
    std::string_view line(data, size * count);
    constexpr std::string_view key = "content-disposition:";
    if (line.size() > key.size()) {
        std::string lower(line.substr(0, key.size()));
        for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == key) {
            auto at = line.find("filename=");
            if (at != std::string_view::npos) {
                auto name = line.substr(at + 9);
                // The line ending has to go first, or the closing quote would not be the last
                // character and the quotes would stay.
                while (!name.empty() && (name.back() == '\r' || name.back() == '\n' || name.back() == ' '))
                    name.remove_suffix(1);
                if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
                    name = name.substr(1, name.size() - 2);
                *static_cast<std::string*>(target) = std::string(name);
            }
        }
    }
    return size * count;
}

struct Answer {
    long status = 0;
    std::string body;
    std::string content_type;
    std::string file_name;
};

std::string call_id() {
    thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr char hex[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 16; ++i) id += hex[random() % 16];
    return id;
}

// A form field pair, URL-encoded.
std::string field(CURL* curl, std::string_view name, std::string_view value) {
    // The escaped text belongs to curl and is released with curl_free; if escaping fails, the pair
    // goes out with an empty value. The name is not escaped, so it must be URL-safe as written.
    std::unique_ptr<char, decltype(&curl_free)> escaped(
        curl_easy_escape(curl, value.data(), static_cast<int>(value.size())), curl_free);
    return std::string(name) + "=" + (escaped ? escaped.get() : "");
}

}  // namespace

PortalClient::PortalClient(PortalEndpoint endpoint) : m_endpoint(std::move(endpoint)) {
    init_curl_once();
}

namespace {

// One request to the portal; a GET when form is empty. Secrets travel in the body only.
Answer exchange(const PortalEndpoint& endpoint, std::string_view path,
                const std::vector<std::pair<std::string, std::string>>& form, bool post) {
    // A handle per call means concurrent requests share no curl state, and the unique_ptr frees it
    // on the throwing paths too.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) throw PortalError(PortalFailure::Unreachable, std::string(k_unreachable));
    std::string encoded;
    for (const auto& [name, value] : form) {
        if (!encoded.empty()) encoded += '&';
        encoded += field(curl.get(), name, value);
    }
    auto url = endpoint.base_url + std::string(path);
    if (!post && !encoded.empty()) url += "?" + encoded;
    Answer answer;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl.get(), CURLOPT_CAINFO, endpoint.ca_file.c_str());
    // Keeps curl from using signals for its timeouts, which do not mix with a multithreaded
    // process.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(endpoint.timeout.count()));
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, 5000L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &answer.body);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, collect_header);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &answer.file_name);
    curl_easy_setopt(curl.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(64) * 1024 * 1024);
    if (post) {
        curl_easy_setopt(curl.get(), CURLOPT_POST, 1L);
        // curl keeps only the pointer, so encoded must live unchanged until curl_easy_perform
        // returns.
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, encoded.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(encoded.size()));
    }
    auto code = curl_easy_perform(curl.get());
    if (code == CURLE_OPERATION_TIMEDOUT)
        throw PortalError(PortalFailure::TimedOut, std::string(k_timed_out));
    // An HTTP error status is no curl failure here, so a 404 or 503 goes on to the caller in
    // answer.status.
    if (code != CURLE_OK) throw PortalError(PortalFailure::Unreachable, std::string(k_unreachable));
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &answer.status);
    char* type = nullptr;
    curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_TYPE, &type);
    // The string belongs to the handle, so it is copied before the handle is freed; it is null
    // when the answer has no Content-Type.
    if (type) answer.content_type = type;
    return answer;
}

bool is_json(const Answer& answer) {
    return answer.content_type.find("application/json") != std::string::npos;
}

// The portal's JSON answer; anything else (a maintenance page, a 5xx) is Unavailable.
json read_json(const Answer& answer) {
    if (answer.status >= 500 || !is_json(answer))
        throw PortalError(PortalFailure::Unavailable, std::string(k_unavailable));
    auto parsed = json::parse(answer.body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        throw PortalError(PortalFailure::Unavailable, std::string(k_bad_answer));
    return parsed;
}

// Texts A and B become "A B"; entries without a string text are skipped, and when nothing is left
// k_bad_answer stands in, so the result is never empty.
std::string messages_of(const json& answer) {
    std::string text;
    if (auto it = answer.find("messages"); it != answer.end() && it->is_array())
        for (const auto& message : *it)
            if (message.is_object() && message.value("text", json()).is_string()) {
                if (!text.empty()) text += " ";
                text += message["text"].get<std::string>();
            }
    return text.empty() ? std::string(k_bad_answer) : text;
}

// A missing field, null, "0", 0 and false all mean success; anything else, even an empty string,
// counts as an error.
bool has_error(const json& answer) {
    auto it = answer.find("error");
    return it != answer.end() && !it->is_null() && *it != "0" && *it != 0 && *it != false;
}

// Tells an ended session from other refusals by a word in the message; both spellings are tried
// because find is case-sensitive. The retry in with_portal depends on this.
bool mentions_session_end(const std::string& text) {
    return text.find("Oturum") != std::string::npos || text.find("oturum") != std::string::npos;
}

}  // namespace

std::string PortalClient::sign_in(std::string_view user_code, std::string_view password) const {
    auto answer = read_json(exchange(m_endpoint, "/earsiv-services/assos-login",
                                     {{"assoscmd", "anologin"},
                                      {"rtype", "json"},
                                      {"userid", std::string(user_code)},
                                      {"sifre", std::string(password)},
                                      {"sifre2", std::string(password)},
                                      {"parola", "1"}},
                                     true));
    // The error test comes before the token test, so a refused sign-in is BadCredentials with the
    // portal's words, while a missing or empty token is Unavailable.
    if (has_error(answer)) throw PortalError(PortalFailure::BadCredentials, messages_of(answer));
    auto token = answer.value("token", json());
    if (!token.is_string() || token.get<std::string>().empty())
        throw PortalError(PortalFailure::Unavailable, std::string(k_bad_answer));
    return token.get<std::string>();
}

// Reads the answer only to check that it is a JSON object: an error field in it is ignored, but a
// failed transfer or a maintenance page still throws.
void PortalClient::sign_out(std::string_view token) const {
    (void)read_json(exchange(m_endpoint, "/earsiv-services/assos-login",
                             {{"assoscmd", "logout"}, {"rtype", "json"}, {"token", std::string(token)}},
                             true));
}

// The parameters travel as JSON text inside one form field, so they are dumped first and
// URL-encoded by field afterwards.
json PortalClient::dispatch(std::string_view token, std::string_view command, std::string_view page,
                            const json& parameters) const {
    auto answer = read_json(exchange(m_endpoint, "/earsiv-services/dispatch",
                                     {{"cmd", std::string(command)},
                                      {"callid", call_id()},
                                      {"pageName", std::string(page)},
                                      {"token", std::string(token)},
                                      {"jp", parameters.dump()}},
                                     true));
    if (has_error(answer)) {
        auto text = messages_of(answer);
        throw PortalError(mentions_session_end(text) ? PortalFailure::SessionExpired : PortalFailure::Refused,
                          text);
    }
    // Only a missing key fails; a null data is returned as it is.
    if (!answer.contains("data")) throw PortalError(PortalFailure::Unavailable, std::string(k_bad_answer));
    return answer["data"];
}

Download PortalClient::download(std::string_view token, std::string_view uuid,
                                std::string_view approval) const {
    auto answer = exchange(m_endpoint, "/earsiv-services/download",
                           {{"token", std::string(token)},
                            {"ettn", std::string(uuid)},
                            {"belgeTip", "FATURA"},
                            {"onayDurumu", std::string(approval)},
                            {"cmd", "EARSIV_PORTAL_BELGE_INDIR"}},
                           false);
    // Success is judged by the status and the archive type. Past this point the method can only
    // throw: read_json rejects an answer that is not JSON, and a JSON one supplies the refusal's
    // text.
    if (answer.status == 200 && answer.content_type.find("application/zip") != std::string::npos)
        return {std::move(answer.body), std::move(answer.file_name)};
    auto parsed = read_json(answer);
    auto text = messages_of(parsed);
    throw PortalError(mentions_session_end(text) ? PortalFailure::SessionExpired : PortalFailure::Refused,
                      text);
}

}  // namespace kelvora::earchive
