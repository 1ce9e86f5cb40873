#pragma once

#include "app/options.h"
#include "db/database.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kelvora::realtime {
class Hub;
}

namespace kelvora::app {

// What every handler may reach: storage, settings and the realtime hub.
struct AppContext {
    AppContext(Options options, std::shared_ptr<db::Database> database);

    Options options;
    std::shared_ptr<db::Database> database;
    std::vector<std::string> cors_origins;  // built-in ones plus --cors-origin
    std::filesystem::path uploads_dir;
    realtime::Hub* hub = nullptr;

    db::Database& db() { return *database; }
};

// Writes what the services would send by SMS or e-mail into the local outbox.
void send_to_outbox(db::Session& session, std::string_view channel, std::string_view to,
                    std::string_view text);

}  // namespace kelvora::app
