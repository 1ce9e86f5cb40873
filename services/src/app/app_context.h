#pragma once

#include "app/options.h"
#include "auth/login_guard.h"
#include "db/database.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kelvora::realtime {
class Hub;
}

namespace kelvora::secrets {
class SecretBox;
}

namespace kelvora::earchive {
class PortalSessions;
}

namespace kelvora::app {

// What every handler may reach: storage, settings and the realtime hub.
struct AppContext {
    AppContext(Options options, std::shared_ptr<db::Database> database);
    ~AppContext();

    Options options;
    std::shared_ptr<db::Database> database;
    std::vector<std::string> cors_origins;  // built-in ones plus --cors-origin
    std::filesystem::path uploads_dir;
    realtime::Hub* hub = nullptr;
    auth::LoginGuard login_guard;

    db::Database& db() { return *database; }
    // The sealing key of the data folder, opened (or made) on first use.
    secrets::SecretBox& secret_box();
    // The electronic-archive portal session of each institution.
    earchive::PortalSessions& portal_sessions();

private:
    std::once_flag m_secret_once;
    std::once_flag m_portal_once;
    std::unique_ptr<secrets::SecretBox> m_secret_box;
    std::unique_ptr<earchive::PortalSessions> m_portal_sessions;
};

// Writes what the services would send by SMS or e-mail into the local outbox.
void send_to_outbox(db::Session& session, std::string_view channel, std::string_view to,
                    std::string_view text);

}  // namespace kelvora::app
