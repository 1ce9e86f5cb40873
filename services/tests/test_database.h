/*
 * Gives each test its own database file in a randomly named folder, which lives as long as the
 * object and can also hold other files of the test.
 */
#pragma once

#include "db/database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace kelvora::testing {

// A database in a fresh temporary folder (WAL mode needs a real file).
class TempDatabase {
public:
    TempDatabase() {
        std::random_device random;
        m_dir = std::filesystem::temp_directory_path() /
                ("kelvora-test-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(m_dir);
        database = std::make_shared<db::Database>(m_dir / "test.db");
    }
    ~TempDatabase() {
        // Releases this handle before the folder goes; a copy of the pointer held elsewhere would
        // keep the database open during the removal.
        database.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    [[nodiscard]] const std::filesystem::path& dir() const { return m_dir; }

    std::shared_ptr<db::Database> database;

private:
    std::filesystem::path m_dir;
};

}  // namespace kelvora::testing
