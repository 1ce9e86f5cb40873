// The HTTPS client on Windows: WinHTTP with the system's certificate store.
// Behaves like the libcurl client on Linux: https only, redirects followed
// here hop by hop, the same limits and the same error codes.

#include "https_client.h"

// windows.h first: the other two build on its types.
#include <windows.h>

#include <wincrypt.h>
#include <winhttp.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace kelvora::updater {

namespace {

// HINTERNET is a plain void pointer, so unique_ptr<void> can own it; the closer runs only for a
// non-null handle, so a failed open needs no special case.
struct InternetCloser {
    void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using Internet = std::unique_ptr<void, InternetCloser>;

struct CertificateCloser {
    void operator()(PCCERT_CONTEXT certificate) const { CertFreeCertificateContext(certificate); }
};
using Certificate = std::unique_ptr<const CERT_CONTEXT, CertificateCloser>;

struct StoreCloser {
    void operator()(HCERTSTORE store) const { CertCloseStore(store, 0); }
};
using Store = std::unique_ptr<void, StoreCloser>;

struct ChainCloser {
    void operator()(PCCERT_CHAIN_CONTEXT chain) const { CertFreeCertificateChain(chain); }
};
using Chain = std::unique_ptr<const CERT_CHAIN_CONTEXT, ChainCloser>;

// Asks for the length first and converts second. The byte count is passed explicitly, so no
// terminator is counted: the two UTF-8 bytes of "é" give a length of 1. Empty text returns early
// because the conversion call treats a zero length as an error.
std::wstring widen(std::string_view text) {
    if (text.empty()) return {};
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string narrow(std::wstring_view text) {
    if (text.empty()) return {};
    int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                     nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr,
                        nullptr);
    return out;
}

struct Address {
    std::wstring host;
    INTERNET_PORT port{INTERNET_DEFAULT_HTTPS_PORT};
    // Path and query, as sent in the request line.
    std::wstring target;
};

std::optional<Address> crack(const std::string& url) {
    if (!url.starts_with("https://")) return std::nullopt;
    std::wstring wide = widen(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // A null pointer with a length of -1 asks for a pointer into the input instead of a copy. The
    // parts are therefore not terminated and live only as long as wide, so each is copied out
    // below by its length.
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) return std::nullopt;
    if (parts.nScheme != INTERNET_SCHEME_HTTPS || parts.dwHostNameLength == 0) return std::nullopt;
    Address address;
    address.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    address.port = parts.nPort;
    address.target.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    address.target.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    // A fragment is the client's own and never goes to the server.
    if (auto hash = address.target.find(L'#'); hash != std::wstring::npos) address.target.resize(hash);
    if (address.target.empty()) address.target = L"/";
    return address;
}

bool is_loopback_name(const std::wstring& host) {
    return host == L"127.0.0.1" || host == L"localhost";
}

// The Location header made absolute against the address that sent it.
std::string resolve_location(const std::string& base, const std::string& location) {
    // A colon counts as the end of a scheme only when it comes before any slash, question mark or
    // hash: in /a:b the slash is first, so it stays relative. A full address is returned
    // unchanged, and crack refuses it on the next hop if it is not https.
    auto scheme_end = location.find(':');
    auto first_special = location.find_first_of("/?#");
    if (scheme_end != std::string::npos && (first_special == std::string::npos || scheme_end < first_special))
        return location;
    auto authority_start = base.find("://") + 3;
    auto path_start = base.find('/', authority_start);
    std::string origin = base.substr(0, path_start);
    if (location.starts_with("//")) return base.substr(0, authority_start - 2) + location;
    if (location.starts_with("/")) return origin + location;
    std::string path = path_start == std::string::npos ? "/" : base.substr(path_start);
    path = path.substr(0, path.find_first_of("?#"));
    if (location.starts_with("?")) return origin + path + location;
    // Replaces the last path segment: from /a/b, a location of c gives /a/c.
    return origin + path.substr(0, path.rfind('/') + 1) + location;
}

std::string describe(DWORD error) {
    std::string reason;
    switch (error) {
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
            reason = "sunucunun adı çözülemedi";
            break;
        case ERROR_WINHTTP_CANNOT_CONNECT:
            reason = "sunucuya bağlanılamadı";
            break;
        case ERROR_WINHTTP_TIMEOUT:
            reason = "sunucu zamanında yanıt vermedi";
            break;
        case ERROR_WINHTTP_SECURE_FAILURE:
        case ERROR_WINHTTP_SECURE_INVALID_CA:
        case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
        case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
        case ERROR_WINHTTP_SECURE_CERT_REVOKED:
        case ERROR_WINHTTP_SECURE_INVALID_CERT:
        case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
            reason = "sunucunun sertifikası doğrulanamadı";
            break;
        case ERROR_WINHTTP_CONNECTION_ERROR:
        case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
            reason = "aktarım yarıda kesildi";
            break;
        default:
            reason = "aktarım başarısız oldu";
            break;
    }
    return reason + " (WinHTTP " + std::to_string(error) + ")";
}

Error network_error(DWORD error, const std::string& url) {
    return Error{"network", describe(error) + ": " + url};
}

Error certificate_error(const std::string& url) {
    return Error{"network", "sunucunun sertifikası doğrulanamadı: " + url};
}

// Gives nullopt for a file that is missing, empty, not PEM or not a certificate, and the caller
// then refuses the connection.
std::optional<Certificate> read_pem_certificate(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string pem = text.str();
    DWORD size = 0;
    // The first call only measures: with no output buffer it sets size to the decoded byte count.
    // BASE64HEADER demands the BEGIN and END lines.
    if (pem.empty() || !CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()),
                                             CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr))
        return std::nullopt;
    std::vector<BYTE> der(size);
    if (!CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER,
                              der.data(), &size, nullptr, nullptr))
        return std::nullopt;
    Certificate certificate(CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), size));
    if (!certificate) return std::nullopt;
    return certificate;
}

// The loopback site's certificate must name the address asked for among its
// alternative names: the IP address 127.0.0.1, or the DNS name localhost.
// Checked here rather than by the SSL policy, which on some systems does not
// match IP addresses.
bool names_loopback_host(PCCERT_CONTEXT certificate, const std::wstring& host) {
    // A certificate without this extension is refused; the common name in its subject is not
    // consulted.
    PCERT_EXTENSION extension = CertFindExtension(szOID_SUBJECT_ALT_NAME2, certificate->pCertInfo->cExtension,
                                                  certificate->pCertInfo->rgExtension);
    if (!extension) return false;
    CERT_ALT_NAME_INFO* names = nullptr;
    DWORD size = 0;
    // ALLOC_FLAG makes the decoder allocate one block for the whole structure, entries included;
    // it must be released with LocalFree, and only after the loop has finished with it.
    if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ALTERNATE_NAME, extension->Value.pbData,
                             extension->Value.cbData, CRYPT_DECODE_ALLOC_FLAG, nullptr, &names, &size))
        return false;
    bool found = false;
    for (DWORD i = 0; i < names->cAltEntry && !found; ++i) {
        const CERT_ALT_NAME_ENTRY& entry = names->rgAltEntry[i];
        if (host == L"127.0.0.1" && entry.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS) {
            const BYTE loopback[4] = {127, 0, 0, 1};
            found = entry.IPAddress.cbData == 4 && std::equal(loopback, loopback + 4, entry.IPAddress.pbData);
        } else if (host == L"localhost" && entry.dwAltNameChoice == CERT_ALT_NAME_DNS_NAME) {
            found = entry.pwszDNSName && _wcsicmp(entry.pwszDNSName, L"localhost") == 0;
        }
    }
    LocalFree(names);
    return found;
}

// The server's chain must end in the local authority itself, name the
// loopback host, and pass the SSL policy (dates, key use) with that
// authority as the root.
bool chains_to_local_authority(HINTERNET request, const std::filesystem::path& ca_file,
                               const std::wstring& host) {
    PCCERT_CONTEXT raw_server = nullptr;
    DWORD size = sizeof raw_server;
    if (!WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &raw_server, &size) || !raw_server)
        return false;
    // The query hands over a reference the caller must free, so it is owned before any check below
    // can return.
    Certificate server(raw_server);
    if (!names_loopback_host(server.get(), host)) return false;
    auto authority = read_pem_certificate(ca_file);
    if (!authority) return false;

    // This store only offers the authority as a candidate while the chain is built; it grants no
    // trust, which is why the untrusted-root complaint has to be masked below.
    Store extra(CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr));
    if (!extra ||
        !CertAddCertificateContextToStore(extra.get(), authority->get(), CERT_STORE_ADD_ALWAYS, nullptr))
        return false;
    CERT_CHAIN_PARA parameters{};
    parameters.cbSize = sizeof parameters;
    PCCERT_CHAIN_CONTEXT raw_chain = nullptr;
    if (!CertGetCertificateChain(nullptr, server.get(), nullptr, extra.get(), &parameters, 0, nullptr,
                                 &raw_chain))
        return false;
    Chain chain(raw_chain);
    // One element would mean that no issuer was found or that the certificate signed itself; at
    // least the server's certificate and its issuer's are needed.
    if (chain->cChain != 1 || chain->rgpChain[0]->cElement < 2) return false;
    const CERT_SIMPLE_CHAIN& simple = *chain->rgpChain[0];
    // Elements run from the server's certificate at index 0 to the root at the end. Comparing the
    // whole root with the file's certificate shuts out other authorities, even those the system
    // store trusts.
    PCCERT_CONTEXT root = simple.rgpElement[simple.cElement - 1]->pCertContext;
    if (!CertCompareCertificate(X509_ASN_ENCODING, root->pCertInfo, authority->get()->pCertInfo))
        return false;
    // The local authority is in no system store, so "untrusted root" is the
    // one complaint expected; anything else (a bad signature, an expired
    // certificate, a broken chain) fails.
    DWORD complaints = chain->TrustStatus.dwErrorStatus & ~static_cast<DWORD>(CERT_TRUST_IS_UNTRUSTED_ROOT);
    if (complaints != CERT_TRUST_NO_ERROR) return false;

    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
    ssl.cbSize = sizeof ssl;
    ssl.dwAuthType = AUTHTYPE_SERVER;
    // The two checks waived here are the ones already made above, by comparing the root and by
    // names_loopback_host.
    ssl.fdwChecks = SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_CN_INVALID;
    std::wstring name = host;
    ssl.pwszServerName = name.data();
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof policy;
    policy.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    // The return value only tells whether the policy could be evaluated; the verdict is in
    // status.dwError, so both are needed.
    if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain.get(), &policy, &status)) return false;
    return status.dwError == 0;
}

// WinHTTP reads a timeout of 0 as no limit, so the floor is 1 ms; the ceiling is the largest int,
// since WinHttpSetTimeouts takes int values. 15 seconds arrive as 15000.
DWORD milliseconds(std::chrono::milliseconds duration) {
    auto count = std::clamp<long long>(duration.count(), 1, 0x7fffffff);
    return static_cast<DWORD>(count);
}

// Returns nullopt when the header is absent: the measuring call then fails with an error other
// than ERROR_INSUFFICIENT_BUFFER.
std::optional<std::wstring> header_text(HINTERNET request, DWORD which) {
    DWORD size = 0;
    WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                        WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::nullopt;
    std::wstring value(size / sizeof(wchar_t), L'\0');
    if (!WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size,
                             WINHTTP_NO_HEADER_INDEX))
        return std::nullopt;
    // The measured size counted the terminator and the size after the second call does not. For /a
    // that is 6 bytes, then 4, so the text shrinks from 3 characters to 2.
    value.resize(size / sizeof(wchar_t));
    return value;
}

}  // namespace

HttpsClient::HttpsClient(std::string user_agent, std::optional<std::filesystem::path> local_ca)
    : m_user_agent(std::move(user_agent)), m_local_ca(std::move(local_ca)) {}

// Fetches one hop and ends in one of three ways: an error, a filled redirect with an empty body,
// or the body. redirect must come in empty, since get takes a non-empty one as the sign to go on;
// it passes a fresh string for each hop.
Result<std::string> HttpsClient::get_once(const std::string& url, const TransferLimits& limits,
                                          std::string& redirect) const {
    auto address = crack(url);
    if (!address) return Error{"not_https", "yalnızca https adresleri kabul edilir: " + url};
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    const bool capped = limits.total_timeout.count() > 0;
    // With a total_timeout of zero this equals the start time, so it may be compared only when
    // capped is true.
    const auto deadline = started + limits.total_timeout;

    // The proxy the user set in Windows' settings (a school network often
    // has one); systems that do not know that kind fall back to WinHTTP's own.
    auto agent = widen(m_user_agent);
    Internet session(WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                                 WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session)
        session.reset(WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                  WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) return Error{"winhttp", "aktarım başlatılamadı"};
    auto connect_ms = milliseconds(limits.connect_timeout);
    auto receive_ms = milliseconds(limits.stall_time);
    // Bounds a single silent wait by the total cap as well: a cap of 10 s with a stall_time of 30
    // s gives 10000 ms.
    if (capped) receive_ms = std::min(receive_ms, milliseconds(limits.total_timeout));
    // The order is resolve, connect, send, receive. Set on the session, the values pass to the
    // handles created from it afterwards, so this must precede WinHttpConnect.
    WinHttpSetTimeouts(session.get(), static_cast<int>(connect_ms), static_cast<int>(connect_ms),
                       static_cast<int>(receive_ms), static_cast<int>(receive_ms));

    Internet connection(WinHttpConnect(session.get(), address->host.c_str(), address->port, 0));
    if (!connection) return network_error(GetLastError(), url);
    Internet request(WinHttpOpenRequest(connection.get(), L"GET", address->target.c_str(), nullptr,
                                        WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                        WINHTTP_FLAG_SECURE));
    if (!request) return network_error(GetLastError(), url);
    // No keep-alive: a connection set up under the loopback site's relaxed
    // flags must never be handed to a later request from the system's pool.
    DWORD features = WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_AUTHENTICATION |
                     WINHTTP_DISABLE_KEEP_ALIVE;
    // Must be set before sending. With redirects off, a 3xx answer reaches the status check below
    // and get can have the next address checked.
    WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &features, sizeof features);

    // The local authority is in no system store: for the loopback site only,
    // WinHTTP is told to accept an unknown root and leave the name to us, and
    // the chain and the name are then checked against that one authority
    // before anything of the answer is read. Date checks stay on throughout.
    const bool local = m_local_ca && is_loopback_name(address->host);
    if (local) {
        DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_CN_INVALID;
        WinHttpSetOption(request.get(), WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags);
    }

    if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                            0) ||
        !WinHttpReceiveResponse(request.get(), nullptr))
        return network_error(GetLastError(), url);
    // The certificate can be queried only once the connection exists, hence after the response;
    // this still comes before the status and Location are used, so an unproven server cannot steer
    // a redirect.
    if (local && !chains_to_local_authority(request.get(), *m_local_ca, address->host))
        return certificate_error(url);

    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return network_error(GetLastError(), url);
    // The whole 3xx range counts as a redirect, so a 304, which normally has no Location, ends as
    // http_status.
    if (status >= 300 && status < 400) {
        auto location = header_text(request.get(), WINHTTP_QUERY_LOCATION);
        if (!location || location->empty())
            return Error{"http_status", "sunucu yönlendirdi ama adres vermedi: " + url};
        redirect = resolve_location(url, narrow(*location));
        return std::string{};
    }
    if (status < 200 || status >= 300)
        return Error{"http_status", "sunucu HTTP " + std::to_string(status) + " döndürdü: " + url};

    auto too_large = [&] {
        return Error{"too_large",
                     "yanıt " + std::to_string(limits.max_bytes) + " bayt sınırını aşıyor (" + url + ")"};
    };
    // Stays empty when the server sends no length, as with chunked transfer; the final length
    // check is then skipped.
    std::optional<unsigned long long> declared;
    if (auto length = header_text(request.get(), WINHTTP_QUERY_CONTENT_LENGTH)) {
        try {
            // stoull throws for text that is not a number and for one too large for the type; both
            // become a network error.
            declared = std::stoull(*length);
        } catch (const std::exception&) {
            return Error{"network", "aktarım başarısız oldu (geçersiz Content-Length): " + url};
        }
        // Saves the download when the answer is announced as too big. The limit itself is allowed:
        // by default 1048576 bytes pass and 1048577 do not.
        if (*declared > limits.max_bytes) return too_large();
    }

    std::string body;
    std::vector<char> buffer(64 * 1024);
    // The stall rule: fewer than stall_bytes_per_second on average over a
    // whole stall_time window ends the transfer.
    auto window_start = Clock::now();
    std::size_t window_bytes = 0;
    for (;;) {
        DWORD read = 0;
        // Complete silence is caught here by the receive timeout, because the stall rule below
        // runs only after data has arrived.
        if (!WinHttpReadData(request.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read))
            return network_error(GetLastError(), url);
        if (read == 0) break;
        // Tested before appending, so body never grows past max_bytes, whether or not a length was
        // announced.
        if (body.size() + read > limits.max_bytes) return too_large();
        body.append(buffer.data(), read);
        auto now = Clock::now();
        if (capped && now > deadline) return network_error(ERROR_WINHTTP_TIMEOUT, url);
        window_bytes += read;
        // Windows follow one another and do not slide. With the defaults, 12000 bytes in 30 s are
        // 400 per second, under 512, and end the transfer; 18000 are 600 and start a new window.
        if (now - window_start >= limits.stall_time) {
            auto seconds = std::chrono::duration<double>(now - window_start).count();
            if (static_cast<double>(window_bytes) / seconds <
                static_cast<double>(limits.stall_bytes_per_second))
                return network_error(ERROR_WINHTTP_TIMEOUT, url);
            window_start = now;
            window_bytes = 0;
        }
    }
    // A connection closed before the announced length arrived is a cut
    // transfer, not a short file.
    if (declared && body.size() != *declared) return network_error(ERROR_WINHTTP_CONNECTION_ERROR, url);
    return body;
}

}  // namespace kelvora::updater
