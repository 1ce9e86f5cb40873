// The test peers under Wine. A Windows program there cannot start a Linux
// program and read its output, so the minisign tool and the test site run on
// the build machine's side: windows_peers.py (started by
// scripts/lib/windows-tests.sh) runs them on request over a loopback socket
// named by KELVORA_TEST_PEERS ("<port> <token>").
#include "test_support.h"

#include <winsock2.h>

#include <aclapi.h>
#include <sddl.h>
#include <windows.h>
#include <ws2tcpip.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>

namespace kelvora::updater::testing {

namespace {

struct Peers {
    std::uint16_t port{0};
    std::string token;
};

// The lambda runs on the first call and its result is kept for the rest of the process. A value of
// "5000 abc" gives port 5000 and token "abc". If it throws, nothing is kept and the next call
// tries again.
const Peers& peers() {
    static const Peers found = [] {
        const char* value = std::getenv("KELVORA_TEST_PEERS");
        if (!value)
            throw std::runtime_error("KELVORA_TEST_PEERS is not set: run scripts/lib/windows-tests.sh");
        std::string text(value);
        auto space = text.find(' ');
        if (space == std::string::npos) throw std::runtime_error("KELVORA_TEST_PEERS is malformed");
        Peers peers;
        peers.port = static_cast<std::uint16_t>(std::stoi(text.substr(0, space)));
        peers.token = text.substr(space + 1);
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("WSAStartup failed");
        return peers;
    }();
    return found;
}

// One request, one answer: a JSON line each way.
nlohmann::json ask_peers(nlohmann::json request) {
    // Has to come before socket(), because the first call is also what starts Winsock.
    const auto& where = peers();
    request["token"] = where.token;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(where.port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        closesocket(s);
        throw std::runtime_error("the test peers do not answer");
    }
    std::string line = request.dump() + "\n";
    // send may take only part of the data, so the loop continues from the first unsent byte until
    // the whole line, newline included, is out.
    for (std::size_t sent = 0; sent < line.size();) {
        int n = send(s, line.data() + sent, static_cast<int>(line.size() - sent), 0);
        if (n <= 0) {
            closesocket(s);
            throw std::runtime_error("sending to the test peers failed");
        }
        sent += static_cast<std::size_t>(n);
    }
    // The answer carries no length: it ends when the peer closes the connection, so the peer must
    // close after each one.
    std::string answer;
    char buffer[4096];
    int n;
    while ((n = recv(s, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<std::size_t>(n));
    closesocket(s);
    // With exceptions turned off, bad JSON gives a discarded value, which is not an object.
    // Unparsable text and JSON of another kind therefore fail the same check.
    auto parsed = nlohmann::json::parse(answer, nullptr, false);
    if (!parsed.is_object()) throw std::runtime_error("the test peers answered nonsense: " + answer);
    if (parsed.contains("error"))
        throw std::runtime_error("test peers: " + parsed["error"].get<std::string>());
    return parsed;
}

// Gathers 6 bits per character and emits a byte once 8 are there. For "TWE=", T and W give 12
// bits: "M" goes out and 4 stay. E makes 10: "a" goes out and the last 2 are dropped. Characters
// outside the alphabet, such as the padding, are skipped. Old bits shifted off the top of value do
// no harm, since only the low ones are used.
std::string from_base64(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (char c : text) {
        auto at = alphabet.find(c);
        if (at == std::string::npos) continue;
        value = (value << 6) | static_cast<unsigned>(at);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((value >> bits) & 0xFF));
        }
    }
    return out;
}

}  // namespace

TempDir::TempDir() {
    std::random_device random;
    auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 16; ++attempt) {
        auto candidate = base / ("kelvora-updater-test-" + std::to_string(random()));
        // create_directory returns false when the folder already exists, so a name that is taken
        // leads to another try and the destructor removes only a folder made here.
        if (std::filesystem::create_directory(candidate)) {
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("no fresh temporary folder");
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

// True only if each entry in the list is a plain allow entry for one of the three accepted
// accounts. A deny entry or a failed system call gives false.
bool only_this_user_and_the_system_may_open(const std::filesystem::path& folder) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    // A null list would let everyone in and an empty one nobody, so neither counts as the expected
    // grants.
    bool ok = dacl && dacl->AceCount > 0;

    HANDLE token = nullptr;
    // The buffer is larger than TOKEN_USER because the SID that the structure points to is stored
    // behind it in the same buffer.
    std::vector<unsigned char> user(256);
    DWORD size = static_cast<DWORD>(user.size());
    ok = ok && OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) &&
         GetTokenInformation(token, TokenUser, user.data(), size, &size);
    if (token) CloseHandle(token);
    PSID system = nullptr;
    PSID administrators = nullptr;
    // SY and BA are the SDDL short names for the local system account and the built-in
    // administrators group.
    ok = ok && ConvertStringSidToSidW(L"SY", &system) && ConvertStringSidToSidW(L"BA", &administrators);
    for (DWORD i = 0; ok && i < dacl->AceCount; ++i) {
        ACE_HEADER* header = nullptr;
        ok = GetAce(dacl, i, reinterpret_cast<void**>(&header)) && header->AceType == ACCESS_ALLOWED_ACE_TYPE;
        if (!ok) break;
        // The SID is stored inside the entry itself, beginning at SidStart, so the address of that
        // field serves as the SID pointer.
        PSID sid = &reinterpret_cast<ACCESS_ALLOWED_ACE*>(header)->SidStart;
        ok = EqualSid(sid, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid) || EqualSid(sid, system) ||
             EqualSid(sid, administrators);
    }
    if (system) LocalFree(system);
    if (administrators) LocalFree(administrators);
    // dacl points into this block, so the block is released only after the loop and dacl is not
    // freed separately.
    LocalFree(descriptor);
    return ok;
}

int run(const std::vector<std::string>& argv, std::string* output) {
    auto answer = ask_peers({{"run", argv}});
    // The peers send stdout as Base64 inside the JSON, which lets bytes that are not valid text
    // arrive unchanged.
    if (output) *output = from_base64(answer["stdout"].get<std::string>());
    return answer["status"].get<int>();
}

// m_pid holds the peers' number for the site.
TestSite::TestSite() : m_root(m_dir.path() / "site"), m_tls(m_dir.path() / "tls") {
    std::filesystem::create_directories(m_root);
    auto answer = ask_peers({{"site", {{"root", m_root.string()}, {"tls_dir", m_tls.string()}}}});
    m_pid = answer["site"].get<int>();
    m_port = answer["port"].get<int>();
}

TestSite::~TestSite() {
    if (m_pid < 0) return;
    // An exception that left the destructor would terminate the test program.
    try {
        ask_peers({{"stop", m_pid}});
    } catch (const std::exception&) {
        // The peers end their sites themselves when the run is over.
    }
}

}  // namespace kelvora::updater::testing
