#include "db/database.h"

#include "db/migrations.h"

namespace kelvora::db {

namespace {
constexpr int k_readers = 4;
}

void throw_sqlite(sqlite3* db, std::string_view what)
{
    throw DatabaseError(std::string{what} + ": " + sqlite3_errmsg(db), sqlite3_extended_errcode(db));
}

Statement::Statement(sqlite3* db, std::string_view sql)
    : m_db(db)
{
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_statement, nullptr) != SQLITE_OK)
        throw_sqlite(db, "SQL hazırlanamadı");
}

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db)
    , m_statement(other.m_statement)
{
    other.m_statement = nullptr;
}

Statement::~Statement()
{
    if (m_statement)
        sqlite3_finalize(m_statement);
}

Statement& Statement::bind(int index, const Value& value)
{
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
    if (rc != SQLITE_OK)
        throw_sqlite(m_db, "SQL değeri bağlanamadı");
    return *this;
}

bool Statement::step()
{
    int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw_sqlite(m_db, "SQL çalıştırılamadı");
}

void Statement::run()
{
    while (step()) {
    }
}

bool Statement::is_null(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
std::int64_t Statement::int64(int column) const { return sqlite3_column_int64(m_statement, column); }
double Statement::real(int column) const { return sqlite3_column_double(m_statement, column); }

std::string Statement::text(int column) const
{
    auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column))) : std::string{};
}

std::optional<std::string> Statement::optional_text(int column) const
{
    if (is_null(column))
        return std::nullopt;
    return text(column);
}

Session::Session(Database& database)
    : m_lock(database.m_mutex)
    , m_db(database.m_db)
{
}

Session::Session(std::mutex& mutex, sqlite3* db)
    : m_lock(mutex)
    , m_db(db)
{
}

Session Database::reader()
{
    if (m_readers.empty())
        return session();
    // Take a free connection when there is one, else wait for the next in turn.
    for (auto& reader : m_readers) {
        if (reader->mutex.try_lock()) {
            reader->mutex.unlock();
            return Session{reader->mutex, reader->db};
        }
    }
    auto& reader = *m_readers[m_next_reader++ % m_readers.size()];
    return Session{reader.mutex, reader.db};
}

Statement Session::prepare(std::string_view sql) { return Statement{m_db, sql}; }

void Session::exec(std::string_view sql)
{
    std::string copy{sql};
    char* error = nullptr;
    if (sqlite3_exec(m_db, copy.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "bilinmeyen hata";
        sqlite3_free(error);
        throw DatabaseError("SQL çalıştırılamadı: " + message, sqlite3_extended_errcode(m_db));
    }
}

std::int64_t Session::last_insert_id() const { return sqlite3_last_insert_rowid(m_db); }
int Session::changes() const { return sqlite3_changes(m_db); }

Transaction::Transaction(Database& database)
    : Session(database)
{
    exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    if (m_open && handle())
        sqlite3_exec(handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    exec("COMMIT");
    m_open = false;
}

Database::Database(const std::filesystem::path& file)
{
    if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        std::string message = m_db ? sqlite3_errmsg(m_db) : "bellek yetersiz";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DatabaseError("Veritabanı açılamadı: " + message, SQLITE_CANTOPEN);
    }
    sqlite3_busy_timeout(m_db, 5000);
    auto s = session();
    s.exec("PRAGMA journal_mode=WAL");
    // A commit is in the WAL file before the answer leaves, so a killed process
    // loses nothing it answered; only a power cut could.
    s.exec("PRAGMA synchronous=NORMAL");
    s.exec("PRAGMA foreign_keys=ON");
    run_migrations(s);
    for (int i = 0; i < k_readers; ++i) {
        auto reader = std::make_unique<ReadConnection>();
        if (sqlite3_open_v2(file.c_str(), &reader->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            sqlite3_close(reader->db);
            break;  // reads fall back to the writing connection
        }
        sqlite3_busy_timeout(reader->db, 5000);
        m_readers.push_back(std::move(reader));
    }
}

Database::~Database()
{
    for (auto& reader : m_readers)
        sqlite3_close(reader->db);
    if (m_db)
        sqlite3_close(m_db);
}

}  // namespace kelvora::db
