// kelvora-services: the local stand-in for the main API, the OMR API with its
// event socket and the public site, on 127.0.0.1 over TLS.
#include "api/finance_common.h"
#include "api/omr_jobs.h"
#include "api/omr_reports.h"
#include "api/omr_store.h"
#include "api/registry.h"
#include "app/app_context.h"
#include "app/options.h"
#include "db/database.h"
#include "net/server.h"
#include "net/websocket_session.h"
#include "realtime/hub.h"
#include "seed/seed.h"
#include "site/static_files.h"
#include "storage/private_file.h"

#include <boost/asio/signal_set.hpp>
#include <boost/asio/thread_pool.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

namespace {

using namespace kelvora;

// Falls back to an empty array for a missing, malformed or non-array file. Parsing runs with
// exceptions off, so bad text yields a discarded value that fails the is_array test, and the
// caller simply lists no accounts.
nlohmann::json read_accounts(const std::filesystem::path& file) {
    std::ifstream in{file};
    std::stringstream text;
    text << in.rdbuf();
    auto accounts = nlohmann::json::parse(text.str(), nullptr, false);
    return accounts.is_array() ? accounts : nlohmann::json::array();
}

// Writes the update manifest under the site root once. A manifest already there is kept whatever
// it holds, so one edited by hand survives restarts and options.reset.
void write_default_manifest(const std::filesystem::path& site_root) {
    auto manifest = site_root / "downloads/masaustu/latest.json";
    if (std::filesystem::exists(manifest)) return;
    std::filesystem::create_directories(manifest.parent_path());
    std::ofstream{manifest} << nlohmann::json{{"version", "2.0.3"},
                                              {"notes", "Kelvora masaüstü uygulamasının güncel sürümü."},
                                              {"pub_date", "2026-12-01T00:00:00Z"},
                                              {"platforms", nlohmann::json::object()}}
                                   .dump(2)
                            << "\n";
}

// Creates the data folder for this user alone and, when asked to start over,
// removes the database with its journal files and the uploads.
std::filesystem::path prepare_data_dir(const app::Options& options) {
    auto& data = options.data_dir;
    std::filesystem::create_directories(data);
    // Replaces the mode on each start, so a folder that already existed with wider permissions is
    // narrowed to 0700 too.
    std::filesystem::permissions(data, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    // The path is returned whether or not the file exists. run() tests for the file afterwards to
    // decide about seeding, so nothing here may create it.
    auto db_file = data / "kelvora.db";
    if (options.reset) {
        // The empty suffix stands for the database itself. Removing a file that does not exist is
        // no error, so a reset on an empty folder passes.
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db_file.string() + suffix);
        std::filesystem::remove_all(data / "uploads");
    }
    return db_file;
}

void print_addresses(const app::Options& options, const net::TlsFiles& tls,
                     const std::filesystem::path& accounts_file, const std::string& invitation) {
    std::cout << "Ana API:      https://127.0.0.1:" << options.api_port << "/v1\n"
              << "OMR API:      https://127.0.0.1:" << options.omr_port
              << "/v1 (soket: https://127.0.0.1:" << options.omr_port << ")\n"
              << "Genel site:   https://127.0.0.1:" << options.site_port << " (" << options.site_root.string()
              << ")\n"
              << "Veri klasörü: " << options.data_dir.string() << "\n"
              << "Sertifika yetkilisi (CA): " << tls.ca_cert.string() << "\n"
              << "Örnek hesaplar (" << accounts_file.string() << "):\n";
    // Reads the accounts back from disk rather than from the seeding result, so they are listed on
    // later starts as well, when nothing is seeded.
    for (const auto& account : read_accounts(accounts_file))
        std::cout << "  " << account.value("email", "") << "  şifre: " << account.value("password", "")
                  << "  (" << account.value("role", "") << ")\n";
    // The code is non-empty only on the run that seeded the database; later starts skip this line.
    if (!invitation.empty()) std::cout << "Davet kodu: " << invitation << "\n";
}

// Up to four threads by default; KELVORA_SERVICES_THREADS overrides.
int service_threads() {
    // hardware_concurrency may return 0 when the count is unknown; the lower bound turns that into
    // 1. With 2 cores the result is 2, with 16 it is 4.
    int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    // atoi gives 0 for text that is not a number, so such a value, like zero or a negative one,
    // leaves the default in place. A positive value is taken as it is, without the cap of four.
    if (const char* wanted = std::getenv("KELVORA_SERVICES_THREADS"); wanted && std::atoi(wanted) > 0)
        threads = std::atoi(wanted);
    return threads;
}

// Threads for CPU-heavy and blocking handlers (password hashing, workbooks,
// synced file writes): half the cores, at most four, so a burst of sign-ins
// leaves cores to the I/O threads and holds at most four Argon2 hashes (32 MB
// each) in memory; KELVORA_SERVICES_WORK_THREADS overrides.
std::size_t work_threads() {
    // Integer division: 8 cores give 4, 6 give 3, and 1 gives 0, which the clamp raises to 1 so
    // that the pool has a thread.
    std::size_t threads = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
    if (const char* wanted = std::getenv("KELVORA_SERVICES_WORK_THREADS"); wanted && std::atoi(wanted) > 0)
        threads = static_cast<std::size_t>(std::atoi(wanted));
    return threads;
}

// Builds the services in dependency order, serves until a signal, then takes them down. The
// handlers hold plain references and pointers to locals of this function, so the declaration order
// matters: what a handler uses is declared before the server and destroyed after it. Returns 0
// after a normal stop or a consistent ledger and 3 for an inconsistent one; start-up failures
// leave as exceptions.
int run(const app::Options& options) {
    auto& data = options.data_dir;
    auto db_file = prepare_data_dir(options);
    // Has to be tested before the Database is constructed on this path, since opening it can
    // create the file and a new database would then look like an old one.
    bool fresh = !std::filesystem::exists(db_file);
    auto database = std::make_shared<db::Database>(db_file);
    auto accounts_file = data / "seed-accounts.json";
    std::string invitation;
    // Seeding happens only when the database file was absent. The generated passwords go to
    // private files, where print_addresses finds the accounts on later starts.
    if (fresh) {
        auto seeded = seed::seed_demo_data(*database, options.seed_students);
        storage::write_private_file(accounts_file, seed::accounts_json(seeded.accounts).dump(2) + "\n");
        storage::write_private_file(data / "seed-students.json",
                                    nlohmann::json{{"password", seeded.student_password}}.dump(2) + "\n");
        invitation = seeded.invitation_code;
    }
    // A check ends here, before certificates are made or ports are opened. After a reset it checks
    // the freshly seeded data.
    if (options.check_ledger) {
        auto faults = api::finance::check_ledger(*database);
        for (const auto& fault : faults) std::cerr << "defter: " << fault << "\n";
        std::cout << (faults.empty()
                          ? "Para hareketleri defteri tutarlı."
                          : "Para hareketleri defteri tutarsız: " + std::to_string(faults.size()) + " hata.")
                  << std::endl;
        return faults.empty() ? 0 : 3;
    }
    auto tls = net::ensure_tls_files(data / "tls");
    write_default_manifest(options.site_root);

    app::AppContext context{options, database};
    // The lambda holds its own shared_ptr to the database, so the reference check does not depend
    // on the local variable.
    realtime::Hub hub{[database](const nlohmann::json& reference, std::int64_t company_id) {
        return api::checked_sheet_reference(*database, reference, company_id);
    }};
    // A non-owning pointer; the hub is declared in this function and stays alive until after the
    // server has stopped.
    context.hub = &hub;
    // Optical reading has workers of its own; the built-in forms and the practice-exam library are
    // there from the first start.
    api::omr_store::seed_builtin_forms(context);
    api::omr_reports::seed_essays(context);
    // Half the hardware threads, at least one: 8 give 4 workers, while 1 or an unknown count gives
    // 1.
    api::OmrJobRunner omr_jobs{context, std::max(1u, std::thread::hardware_concurrency() / 2)};
    // The registered pointer does not own the runner, so it is set back to null before the runner
    // goes out of scope.
    api::set_omr_job_runner(&omr_jobs);
    omr_jobs.resume();

    auto main_router = std::make_shared<http::Router>(api::main_api_router());
    auto omr_router = std::make_shared<http::Router>(api::omr_api_router());
    boost::asio::thread_pool work_pool{work_threads()};
    // Wraps a router as an endpoint. Each function shares ownership of the router, but the context
    // and the work pool are borrowed, so both must outlive the sessions that use the endpoint.
    auto endpoint = [&](std::string name, std::shared_ptr<http::Router> router) {
        auto ep = std::make_shared<net::Endpoint>();
        ep->name = std::move(name);
        ep->body_limit = [router](std::string_view m, std::string_view p) {
            return router->body_limit(m, p);
        };
        ep->handle = [router, &context](const http::Request& request) {
            return router->route(request, context);
        };
        ep->on_work_pool = [router](std::string_view m, std::string_view p) {
            return router->runs_on_work_pool(m, p);
        };
        ep->work_pool = &work_pool;
        return ep;
    };
    auto main_endpoint = endpoint("api", main_router);
    auto omr_endpoint = endpoint("omr", omr_router);
    // A request reaches on_websocket only if its path equals this one and it asks for an upgrade;
    // other requests to this listener go to the router.
    omr_endpoint->socket_path = "/socket.io/";
    omr_endpoint->on_websocket = [&hub](net::SslStream&& stream, net::BeastRequest&& request) {
        net::start_socket_io(std::move(stream), std::move(request), hub);
    };
    auto site_endpoint = std::make_shared<net::Endpoint>();
    site_endpoint->name = "site";
    // A limit of zero refuses a request with a non-empty body before the file handler sees it. No
    // work pool is set here, so files are read on the I/O threads.
    site_endpoint->body_limit = [](std::string_view, std::string_view) { return std::size_t{0}; };
    site_endpoint->handle = [root = options.site_root](const http::Request& request) {
        return site::serve_file(root, request);
    };

    net::Server server{tls};
    // Each listener gets the full limit for itself: with 100, the three together can hold 300. It
    // is set before listen(), which hands the endpoint on as const.
    for (const auto& endpoint : {main_endpoint, omr_endpoint, site_endpoint})
        endpoint->max_connections = static_cast<std::size_t>(options.max_connections);
    server.listen(options.api_port, main_endpoint);
    server.listen(options.omr_port, omr_endpoint);
    server.listen(options.site_port, site_endpoint);

    boost::asio::signal_set signals{server.context(), SIGINT, SIGTERM};
    // Runs on one of the server's threads. The hub is closed before server.stop(), because work
    // queued on a stopped io_context is not run.
    signals.async_wait([&](const boost::system::error_code& error, int) {
        if (error) return;
        std::cout << "Kapatılıyor..." << std::endl;
        hub.close_all();
        server.stop();
    });

    print_addresses(options, tls, accounts_file, invitation);
    // The ports are already bound here, so a client that reacts to this line can connect; it waits
    // in the listen queue until run() starts. endl flushes the line even into a pipe.
    std::cout << "ready" << std::endl;
    server.run(service_threads());
    // Handlers still on the pool may use the context and the job runner, so they finish before the
    // runner is stopped and unregistered.
    work_pool.join();
    omr_jobs.stop();
    api::set_omr_job_runner(nullptr);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = app::parse_options(args);
    // Help is tested first, so it exits with 0 and prints to standard output even when no usable
    // options came back. Bad arguments exit with 2.
    if (parsed.help) {
        std::cout << app::usage_text();
        return 0;
    }
    if (!parsed.options) {
        std::cerr << "kelvora-services: " << parsed.error << "\n" << app::usage_text();
        return 2;
    }
    // Exceptions from start-up, such as a busy port or an unreadable certificate, end here as one
    // line and exit code 1.
    try {
        return run(*parsed.options);
    } catch (const std::exception& error) {
        std::cerr << "kelvora-services başlatılamadı: " << error.what() << "\n";
        return 1;
    }
}
