/*
 * Wraps SQLite in connections that are locked while in use and keep prepared statements for reuse.
 * A Database opens one writing connection, migrates the schema through it and then opens up to
 * four read-only ones. A Session holds its connection's mutex while it lives, and a Transaction is
 * a Session on the writer with BEGIN, COMMIT and ROLLBACK added. Failures to prepare, bind, step
 * or execute surface as DatabaseError.
 */
#include "db/database.h"

#include "db/migrations.h"
#include "db/turkish_fold.h"

namespace kelvora::db {

namespace {

constexpr int k_readers = 4;

// SQL NULL stays NULL. SQLITE_TRANSIENT makes SQLite copy the result, since folded is gone when
// this returns.
void fold_function(sqlite3_context* context, int, sqlite3_value** arguments) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    if (!text) {
        sqlite3_result_null(context);
        return;
    }
    auto folded =
        turkish_fold(std::string_view{text, static_cast<std::size_t>(sqlite3_value_bytes(arguments[0]))});
    sqlite3_result_text(context, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// kelvora_fold(text): Turkish lower case, for searches.
void add_functions(sqlite3* db) {
    sqlite3_create_function(db, "kelvora_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, fold_function,
                            nullptr, nullptr);
}

}  // namespace

namespace {

DbErrorKind kind_of(int extended_code) {
    // The low byte of an extended code is its primary code: SQLITE_CONSTRAINT_UNIQUE is 2067, and
    // 2067 & 0xff is 19, SQLITE_CONSTRAINT.
    switch (extended_code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return DbErrorKind::Busy;
        case SQLITE_CONSTRAINT:
            return DbErrorKind::Constraint;
        default:
            return DbErrorKind::Failure;
    }
}

}  // namespace

DatabaseError::DatabaseError(std::string message, int extended_code)
    : std::runtime_error(std::move(message)),
      m_kind(kind_of(extended_code)),
      m_extended_code(extended_code) {}

DatabaseError::DatabaseError(DbErrorKind kind, std::string message)
    : std::runtime_error(std::move(message)), m_kind(kind), m_extended_code(SQLITE_OK) {}

void throw_sqlite(sqlite3* db, std::string_view what) {
    throw DatabaseError(std::string{what} + ": " + sqlite3_errmsg(db), sqlite3_extended_errcode(db));
}

// Statements go first, because sqlite3_close refuses to close a connection that still has
// unfinalised ones.
Connection::~Connection() {
    for (auto& [sql, statements] : idle_statements) {
        for (auto* statement : statements) sqlite3_finalize(statement);
    }
    if (db) sqlite3_close(db);
}

// A cached statement is taken out of the cache while in use, so two live Statements with the same
// text get separate handles.
Statement::Statement(Connection& connection, std::string_view sql) : m_connection(&connection), m_sql(sql) {
    auto cached = connection.idle_statements.find(m_sql);
    if (cached != connection.idle_statements.end() && !cached->second.empty()) {
        m_statement = cached->second.back();
        cached->second.pop_back();
        return;
    }
    if (sqlite3_prepare_v3(connection.db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &m_statement, nullptr) != SQLITE_OK)
        throw_sqlite(connection.db, "SQL hazırlanamadı");
}

Statement::Statement(Statement&& other) noexcept
    : m_connection(other.m_connection), m_sql(std::move(other.m_sql)), m_statement(other.m_statement) {
    // The null handle tells the moved-from object's destructor to return nothing to the cache.
    other.m_statement = nullptr;
}

Statement::~Statement() {
    if (!m_statement) return;
    // Reset ends a query that was not stepped to its end, which would otherwise hold its read
    // snapshot open. Clearing the bindings keeps old values from reaching the next user of this
    // text.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    // Statements are kept per SQL text; list queries build a bounded number
    // of texts, and anything beyond the cap is simply finalised.
    auto& idle = m_connection->idle_statements;
    // The cap counts distinct SQL texts, not statements: with 256 texts cached, a known text is
    // still kept and a new one is finalised.
    if (idle.size() < 256 || idle.contains(m_sql))
        idle[m_sql].push_back(m_statement);
    else
        sqlite3_finalize(m_statement);
}

// Indexes start at 1, as in SQLite. Text is copied by SQLite, so the value may go away before
// step().
Statement& Statement::bind(int index, const Value& value) {
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::nullptr_t>(value))
        rc = sqlite3_bind_null(m_statement, index);
    else if (auto* i = std::get_if<std::int64_t>(&value))
        rc = sqlite3_bind_int64(m_statement, index, *i);
    else if (auto* d = std::get_if<double>(&value))
        rc = sqlite3_bind_double(m_statement, index, *d);
    else {
        const auto& s = std::get<std::string>(value);
        rc = sqlite3_bind_text(m_statement, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) throw_sqlite(m_connection->db, "SQL değeri bağlanamadı");
    return *this;
}

bool Statement::step() {
    int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw_sqlite(m_connection->db, "SQL çalıştırılamadı");
}

void Statement::run() {
    while (step()) {
    }
}

bool Statement::is_null(int column) const {
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}
std::int64_t Statement::int64(int column) const {
    return sqlite3_column_int64(m_statement, column);
}
double Statement::real(int column) const {
    return sqlite3_column_double(m_statement, column);
}

// The bytes are copied because SQLite's pointer lasts only until the next step or reset. NULL
// reads as an empty string here; optional_text keeps the two apart.
std::string Statement::text(int column) const {
    auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)))
                : std::string{};
}

std::optional<std::string> Statement::optional_text(int column) const {
    if (is_null(column)) return std::nullopt;
    return text(column);
}

// Blocks until the connection is free. The mutex is not recursive, so a thread must not open a
// second Session on a connection it already holds.
Session::Session(Connection& connection) : m_lock(connection.mutex), m_connection(&connection) {}

Session Database::reader() {
    if (m_readers.empty()) return session();
    // Take a free connection when there is one, else wait for the next in turn.
    for (auto& reader : m_readers) {
        if (reader->mutex.try_lock()) {
            reader->mutex.unlock();
            return Session{*reader};
        }
    }
    // With four readers, counter values 3, 4 and 5 pick readers 3, 0 and 1.
    return Session{*m_readers[m_next_reader++ % m_readers.size()]};
}

Statement Session::prepare(std::string_view sql) {
    return Statement{*m_connection, sql};
}

void Session::exec(std::string_view sql) {
    // sqlite3_exec needs a terminating zero, which a string_view does not promise.
    std::string copy{sql};
    char* error = nullptr;
    if (sqlite3_exec(m_connection->db, copy.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "bilinmeyen hata";
        sqlite3_free(error);
        throw DatabaseError("SQL çalıştırılamadı: " + message, sqlite3_extended_errcode(m_connection->db));
    }
}

std::int64_t Session::last_insert_id() const {
    return sqlite3_last_insert_rowid(m_connection->db);
}
int Session::changes() const {
    return sqlite3_changes(m_connection->db);
}

Transaction::Transaction(Database& database) : Session(database.m_writer) {
    // IMMEDIATE takes the write lock now, so a busy database is reported here and not at the first
    // change.
    exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    // Calls SQLite directly because exec() could throw out of a destructor. The mutex is still
    // held, as the Session base is destroyed afterwards.
    if (m_open && handle()) sqlite3_exec(handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    exec("COMMIT");
    // Reached only when COMMIT succeeded; after a failed one the destructor still rolls back.
    m_open = false;
}

// The writer comes first: it creates the file and brings the schema up to date, which the
// read-only connections cannot do. NOMUTEX leaves locking within a connection to
// Connection::mutex.
Database::Database(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &m_writer.db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually leaves a handle even when opening fails, and the message is read from it;
        // a null handle means it could not be allocated.
        std::string message = m_writer.db ? sqlite3_errmsg(m_writer.db) : "bellek yetersiz";
        throw DatabaseError("Veritabanı açılamadı: " + message, SQLITE_CANTOPEN);
    }
    sqlite3_busy_timeout(m_writer.db, 5000);
    add_functions(m_writer.db);
    {
        auto s = session();
        s.exec("PRAGMA journal_mode=WAL");
        // A commit is in the WAL file before the answer leaves, so a killed
        // process loses nothing it answered; only a power cut could.
        s.exec("PRAGMA synchronous=NORMAL");
        // SQLite applies this setting per connection, and the schema's ON DELETE CASCADE clauses
        // depend on it.
        s.exec("PRAGMA foreign_keys=ON");
        run_migrations(s);
    }
    for (int i = 0; i < k_readers; ++i) {
        auto reader = std::make_unique<Connection>();
        // On failure the Connection destructor closes the handle, and the readers opened so far
        // stay in use.
        if (sqlite3_open_v2(file.c_str(), &reader->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK)
            break;  // reads fall back to the writing connection
        sqlite3_busy_timeout(reader->db, 5000);
        add_functions(reader->db);
        m_readers.push_back(std::move(reader));
    }
}

}  // namespace kelvora::db
