/*
 * Turns the command line into an Options value, starting from the struct's defaults and a data
 * folder taken from the environment. parse_options walks the arguments once; a branch that finds a
 * bad or missing value fills parsed.error and returns at once. The result's options stay empty
 * after an error or a help request, so a caller has to test them before use. The usage text and
 * the built-in origins are fixed data that the parser itself does not consult.
 */
#include "app/options.h"

#include "http/query.h"

#include <cstdlib>

namespace kelvora::app {

namespace {

// Tries XDG_DATA_HOME, then HOME, then the working directory. A variable that is set but empty
// counts as unset, because joining onto an empty path would give a folder relative to wherever the
// program was started.
std::filesystem::path default_data_dir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path{xdg} / "kelvora-services";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path{home} / ".local/share/kelvora-services";
    return std::filesystem::current_path() / "kelvora-services";
}

// The range is tested on the wide integer before the cast; 65536 would otherwise narrow to 0. Port
// 0 is refused too, and on failure the output keeps its earlier value.
bool parse_port(const std::string& text, std::uint16_t& port) {
    auto value = http::parse_integer(text);
    if (!value || *value < 1 || *value > 65535) return false;
    port = static_cast<std::uint16_t>(*value);
    return true;
}

}  // namespace

// Built on the first call and kept until the program ends, so the returned reference stays good.
const std::vector<std::string>& built_in_origins() {
    static const std::vector<std::string> origins{"kelvora://app", "http://localhost:1431",
                                                  "http://localhost:1432"};
    return origins;
}

// The defaults in brackets are typed by hand and repeat the initial values in Options, so a change
// to one needs the same change here.
std::string usage_text() {
    return "Kullanım: kelvora-services [seçenekler]\n"
           "  --data DIZIN          veri klasörü (varsayılan $XDG_DATA_HOME/kelvora-services)\n"
           "  --api-port N          ana API portu (8443)\n"
           "  --omr-port N          OMR API ve soket portu (8444)\n"
           "  --site-port N         genel site portu (8445)\n"
           "  --site-root DIZIN     genel sitenin klasörü (varsayılan VERI/site)\n"
           "  --reset               verileri silip örnek verilerle yeniden oluşturur\n"
           "  --token-ttl SANIYE    erişim anahtarının geçerlilik süresi\n"
           "  --cors-origin ORIGIN  izin verilen ek origin (tekrarlanabilir)\n"
           "  --max-connections N   her dinleyicide aynı anda açık bağlantı sınırı (256)\n"
           "  --seed-students N     örnek verideki merkez şube öğrenci sayısı (360)\n"
           "  --gib-portal URL      e-Arşiv portalının adresi (https://127.0.0.1:8446)\n"
           "  --gib-ca DOSYA        portal için güvenilen sertifika yetkilisi (varsayılan VERI/tls/ca.pem)\n"
           "  --gib-timeout-ms N    bir portal çağrısının en uzun süresi (15000)\n"
           "  --check-ledger        para hareketleri defterini denetler, sonucu yazar ve çıkar\n"
           "                        (tutarlıysa 0, tutarsızsa 3)\n";
}

ParsedOptions parse_options(const std::vector<std::string>& args) {
    Options options;
    options.data_dir = default_data_dir();
    ParsedOptions parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Captures i by reference: taking the value also moves the loop past it. With "--data" at
        // 0 and its folder at 1, i becomes 1 here and the loop goes on at 2. When nothing follows,
        // the error is set and the caller only has to return.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                parsed.error = arg + " bir değer bekliyor.";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string text;
        // Help ends the parse at once, leaving options empty and error blank; that pair is how a
        // caller tells it from a failure.
        if (arg == "--help" || arg == "-h") {
            parsed.help = true;
            return parsed;
        } else if (arg == "--reset") {
            options.reset = true;
        } else if (arg == "--check-ledger") {
            options.check_ledger = true;
        } else if (arg == "--data") {
            if (!value(text)) return parsed;
            // Resolved against the working directory now, so a later change of directory does not
            // move the folder.
            options.data_dir = std::filesystem::absolute(text);
        } else if (arg == "--site-root") {
            if (!value(text)) return parsed;
            options.site_root = std::filesystem::absolute(text);
        } else if (arg == "--api-port" || arg == "--omr-port" || arg == "--site-port") {
            if (!value(text)) return parsed;
            // A reference to the chosen field lets the three port options share one check and one
            // message.
            auto& port = arg == "--api-port"   ? options.api_port
                         : arg == "--omr-port" ? options.omr_port
                                               : options.site_port;
            if (!parse_port(text, port)) {
                // arg was bound before the value was taken, so it still names the option although
                // i now points at the value.
                parsed.error = arg + " için geçersiz port: " + text;
                return parsed;
            }
        } else if (arg == "--token-ttl") {
            if (!value(text)) return parsed;
            auto ttl = http::parse_integer(text);
            if (!ttl || *ttl < 1) {
                parsed.error = "--token-ttl pozitif bir saniye sayısı bekliyor.";
                return parsed;
            }
            options.token_ttl_seconds = *ttl;
        } else if (arg == "--gib-portal") {
            if (!value(options.gib_portal_url)) return parsed;
            // Searching from position 0 backwards can only match at the very start, which makes
            // this a prefix test.
            if (options.gib_portal_url.rfind("https://", 0) != 0) {
                parsed.error = "--gib-portal bir https:// adresi bekliyor.";
                return parsed;
            }
            while (!options.gib_portal_url.empty() && options.gib_portal_url.back() == '/')
                options.gib_portal_url.pop_back();
        } else if (arg == "--gib-ca") {
            if (!value(text)) return parsed;
            options.gib_ca_file = text;
        } else if (arg == "--gib-timeout-ms") {
            if (!value(text)) return parsed;
            auto timeout = http::parse_integer(text);
            // Both ends are accepted: a tenth of a second up to ten minutes.
            if (!timeout || *timeout < 100 || *timeout > 600000) {
                parsed.error = "--gib-timeout-ms 100 ile 600000 arasında bir sayı bekliyor.";
                return parsed;
            }
            options.gib_timeout_ms = *timeout;
        } else if (arg == "--seed-students") {
            if (!value(text)) return parsed;
            auto count = http::parse_integer(text);
            // Zero is a valid count here, unlike for connections. The upper bound also guarantees
            // that the cast to int below loses nothing.
            if (!count || *count < 0 || *count > 100000) {
                parsed.error = "--seed-students 0 ile 100000 arasında bir sayı bekliyor.";
                return parsed;
            }
            options.seed_students = static_cast<int>(*count);
        } else if (arg == "--max-connections") {
            if (!value(text)) return parsed;
            auto count = http::parse_integer(text);
            if (!count || *count < 1 || *count > 100000) {
                parsed.error = "--max-connections 1 ile 100000 arasında bir sayı bekliyor.";
                return parsed;
            }
            options.max_connections = static_cast<int>(*count);
        } else if (arg == "--cors-origin") {
            if (!value(text)) return parsed;
            options.cors_origins.push_back(text);
        } else {
            parsed.error = "Bilinmeyen seçenek: " + arg;
            return parsed;
        }
    }
    // Has to wait until the loop is over, because --data may come anywhere on the line. With
    // "--data /srv/k" and no --site-root this gives /srv/k/site.
    if (options.site_root.empty()) options.site_root = options.data_dir / "site";
    // The one place where the result receives its options, reached only when no argument was
    // refused.
    parsed.options = std::move(options);
    return parsed;
}

}  // namespace kelvora::app
