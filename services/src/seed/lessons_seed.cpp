/*
 * Adds teaching data on top of people who are already seeded: lessons and majors per institution,
 * then duties for the employees found there, then application data for definite students. It reads
 * employees and registrations back from the database, so it must run after they are inserted. The
 * list of institutions must not be empty, and its first entry decides whose students get accounts.
 */
#include "seed/lessons_seed.h"

#include "auth/passwords.h"
#include "db/record_store.h"

#include <array>
#include <string_view>
#include <utility>

namespace kelvora::seed {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 9> k_lessons{{
    {"Matematik", "MAT"},
    {"Türk Dili ve Edebiyatı", "TDE"},
    {"Fizik", "FIZ"},
    {"Kimya", "KIM"},
    {"Biyoloji", "BIY"},
    {"Tarih", "TAR"},
    {"Coğrafya", "COG"},
    {"İngilizce", "ING"},
    {"Beden Eğitimi", "BED"},
}};

}  // namespace

std::string seed_lessons_and_staff(db::Session& s, const std::vector<std::int64_t>& companies) {
    for (auto company : companies) {
        // Keeps the inserted records, because the employees below need the ids given to the
        // majors.
        std::vector<nlohmann::json> majors;
        for (auto [name, code] : k_lessons) {
            db::records::insert(s, "lessons", company, {{"name", name}, {"shortcode", code}});
            majors.push_back(db::records::insert(s, "majors", company, {{"name", name}}));
        }
        std::size_t index = 0;
        for (const auto& employee : db::records::all(s, "employees", company)) {
            auto id = employee["id"].get<std::int64_t>();
            // In each run of five employees the last is administrative: positions 4, 9 and 14.
            // Majors rotate by the same position, so position 13 teaches majors[13 % 9], the fifth
            // one.
            bool teacher = index % 5 != 4;
            const auto& major = majors[index % majors.size()];
            db::records::update(s, "employees", company, id,
                                {{"unique_id", "PRS" + std::to_string(id)},
                                 {"job_id", teacher ? 1 : 4},
                                 {"job_name", teacher ? "Öğretmen" : "İdari Personel"},
                                 {"major_id", teacher ? major["id"] : nlohmann::json(nullptr)},
                                 {"major_name", teacher ? major["name"] : nlohmann::json("")},
                                 {"email", ""}});
            ++index;
        }
    }
    // Every third definite student's parent uses the mobile application.
    auto students = s.prepare(
        "SELECT id, company_id, json_extract(data, '$.identity') FROM records WHERE collection = "
        "'registrations' AND "
        "json_extract(data, '$.state') = 'certain' ORDER BY id");
    // The rows are copied out first, so the updates below do not change records while the query is
    // still walking them.
    std::vector<std::tuple<std::int64_t, std::int64_t, std::string>> definite;
    while (students.step()) definite.emplace_back(students.int64(0), students.int64(1), students.text(2));
    for (const auto& [id, company, identity] : definite) {
        // The record id decides, not the place in the list: 12 gets a token, 13 does not.
        if (id % 3 == 0)
            db::records::update(
                s, "registrations", company, id,
                {{"parent_notification_token", "ExponentPushToken[kelvora-" + std::to_string(id) + "]"}});
    }
    auto password = auth::random_password();
    // Hashed once before the loop, so the accounts share one hash as well as one password.
    auto hash = auth::hash_password(password);
    for (const auto& [id, company, identity] : definite) {
        if (company != companies.front()) continue;
        s.prepare(
             "INSERT INTO student_accounts (registration_id, company_id, identity, password_hash) VALUES (?, "
             "?, ?, ?)")
            .bind_all(id, company, identity, hash)
            .run();
    }
    return password;
}

}  // namespace kelvora::seed
