#pragma once

#include "db/database.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace kelvora::seed {

struct SeedAccount {
    std::string email;
    std::string password;
    std::string role;
};

struct SeedResult {
    std::vector<SeedAccount> accounts;
    std::string invitation_code;
    // The student application's password of every seeded definite student
    // of the first institution (they sign in with their identity number).
    std::string student_password;
};

// Fills an empty database with the demo institution group: three branches
// (one in maintenance), roles, the four demo accounts with fresh passwords,
// lookups and students and staff. Records are the same on every run; only
// passwords and the invitation code are new.
SeedResult seed_demo_data(db::Database& database, int main_branch_students);

// A valid Turkish identity number (11 digits with both check digits) and a
// valid Turkish IBAN, made from a deterministic counter.
std::string identity_number(std::uint64_t n);
std::string turkish_iban(std::string_view bank_code, std::uint64_t account);

nlohmann::json accounts_json(const std::vector<SeedAccount>& accounts);

}  // namespace kelvora::seed
