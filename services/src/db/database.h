#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace kelvora::db {

// What went wrong in the database layer, as its callers need to tell it apart.
enum class DbErrorKind {
    /** The caller asked for something the store refuses (a field name that is not one, a page
        beyond any list); the message is meant for the user. */
    BadQuery,
    /** The database stayed locked by another writer past the wait. */
    Busy,
    /** A uniqueness, foreign-key or other constraint refused the change. */
    Constraint,
    /** Anything else: SQL that does not prepare, a full disk, a damaged file. */
    Failure,
};

// Every failure of the database layer. It knows nothing of HTTP: the router
// turns it into an answer.
class DatabaseError : public std::runtime_error {
public:
    // A failure SQLite reported; the kind follows from its extended code.
    DatabaseError(std::string message, int extended_code);
    DatabaseError(DbErrorKind kind, std::string message);
    [[nodiscard]] DbErrorKind kind() const { return m_kind; }
    [[nodiscard]] int extended_code() const { return m_extended_code; }

private:
    DbErrorKind m_kind;
    int m_extended_code;
};

using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

// One SQLite connection with the prepared statements it keeps for reuse.
// Only the holder of `mutex` may touch the rest.
struct Connection {
    ~Connection();

    std::mutex mutex;
    sqlite3* db = nullptr;
    std::unordered_map<std::string, std::vector<sqlite3_stmt*>> idle_statements;
};

// A prepared statement; values are always bound, never spliced into SQL.
// It goes back to its connection's cache when destroyed, so it must not
// outlive the Session it came from.
class Statement {
public:
    Statement(Connection& connection, std::string_view sql);
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) = delete;
    ~Statement();

    Statement& bind(int index, const Value& value);
    template <typename... Args>
    Statement& bind_all(const Args&... args) {
        int index = 1;
        (bind(index++, to_value(args)), ...);
        return *this;
    }
    // Steps once; true while a row is available.
    bool step();
    // Steps to the end, for statements without rows.
    void run();

    [[nodiscard]] bool is_null(int column) const;
    [[nodiscard]] std::int64_t int64(int column) const;
    [[nodiscard]] double real(int column) const;
    [[nodiscard]] std::string text(int column) const;
    [[nodiscard]] std::optional<std::string> optional_text(int column) const;

private:
    static Value to_value(std::int64_t v) { return v; }
    static Value to_value(int v) { return static_cast<std::int64_t>(v); }
    static Value to_value(bool v) { return static_cast<std::int64_t>(v ? 1 : 0); }
    static Value to_value(double v) { return v; }
    static Value to_value(const std::string& v) { return v; }
    static Value to_value(std::string_view v) { return std::string{v}; }
    static Value to_value(const char* v) { return std::string{v}; }
    static Value to_value(std::nullptr_t) { return nullptr; }
    static Value to_value(const Value& v) { return v; }
    template <typename T>
    static Value to_value(const std::optional<T>& v) {
        return v ? to_value(*v) : Value{nullptr};
    }

    Connection* m_connection;
    std::string m_sql;
    sqlite3_stmt* m_statement = nullptr;
};

class Database;

// Exclusive use of one connection for as long as it lives. Every query runs
// inside one, so handlers on different threads never interleave statements.
class Session {
public:
    explicit Session(Connection& connection);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Statement prepare(std::string_view sql);
    void exec(std::string_view sql);
    [[nodiscard]] std::int64_t last_insert_id() const;
    [[nodiscard]] int changes() const;
    [[nodiscard]] sqlite3* handle() const { return m_connection->db; }

private:
    std::unique_lock<std::mutex> m_lock;
    Connection* m_connection;
};

// Begins in the constructor and is rolled back in the destructor unless
// committed before.
class Transaction : public Session {
public:
    explicit Transaction(Database& database);
    ~Transaction();
    void commit();

private:
    bool m_open = true;
};

class Database {
public:
    // Opens (creating when needed) a WAL-mode database and runs migrations.
    explicit Database(const std::filesystem::path& file);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The writing connection; every change goes through it.
    Session session() { return Session{m_writer}; }
    Transaction transaction() { return Transaction{*this}; }
    // One of the read-only connections, so reads run side by side (WAL lets
    // readers proceed while the writer commits).
    Session reader();

private:
    friend class Transaction;
    Connection m_writer;
    std::vector<std::unique_ptr<Connection>> m_readers;
    std::atomic<unsigned> m_next_reader{0};
};

[[noreturn]] void throw_sqlite(sqlite3* db, std::string_view what);

}  // namespace kelvora::db
