/*
 * Holds what the request handlers share, namely options, database, allowed origins and two helpers
 * created on first use, and queues outgoing messages.
 */
#include "app/app_context.h"

#include "db/record_store.h"
#include "earchive/relay.h"
#include "secrets/secret_box.h"

namespace kelvora::app {

// The paths are taken from options because opts has been moved from by then; options must
// therefore be declared before uploads_dir.
AppContext::AppContext(Options opts, std::shared_ptr<db::Database> db)
    : options(std::move(opts)),
      database(std::move(db)),
      cors_origins(built_in_origins()),
      uploads_dir(options.data_dir / "uploads") {
    cors_origins.insert(cors_origins.end(), options.cors_origins.begin(), options.cors_origins.end());
}

AppContext::~AppContext() = default;

// Simultaneous first callers wait for one creation; if it throws, the next call tries again.
secrets::SecretBox& AppContext::secret_box() {
    std::call_once(m_secret_once, [this] {
        m_secret_box = secrets::SecretBox::open_or_create(options.data_dir / "secret.key");
    });
    return *m_secret_box;
}

earchive::PortalSessions& AppContext::portal_sessions() {
    std::call_once(m_portal_once,
                   [this] { m_portal_sessions = std::make_unique<earchive::PortalSessions>(); });
    return *m_portal_sessions;
}

// Only inserts a row, so a message disappears with the caller's transaction if that is rolled
// back.
void send_to_outbox(db::Session& session, std::string_view channel, std::string_view to,
                    std::string_view text) {
    session.prepare("INSERT INTO outbox (channel, to_addr, text, created_at) VALUES (?, ?, ?, ?)")
        .bind_all(channel, to, text, db::now_iso())
        .run();
}

}  // namespace kelvora::app
