/*
 * Writes card readers, cards and readings to SQLite and supplies the clock and time text they are
 * stamped with. seed_devices adds devices, then cards, then readings, because a reading needs the
 * ids of both a device and a card. Its cards are drawn from student and staff entries in records,
 * so those must be stored first; without them it adds the devices alone.
 */
#include "devices/devices.h"

#include "auth/passwords.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace kelvora::devices {

std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Whole seconds go through gmtime_r and the remainder becomes the milliseconds: 1500 gives
// 1970-01-01T00:00:01.500Z.
std::string iso_from_ms(std::int64_t epoch_ms) {
    std::time_t seconds = static_cast<std::time_t>(epoch_ms / 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  static_cast<int>(epoch_ms % 1000));
    return text;
}

// The row is copied from the card by INSERT with SELECT, so a reading keeps the name and purpose
// the card had at that moment even if the card changes later. The card must exist and belong to
// company_id, because the new row comes from that match.
std::int64_t record_reading(db::Session& s, std::int64_t company_id, std::int64_t device_id,
                            std::int64_t card_id, std::int64_t epoch_ms) {
    s.prepare(R"sql(
INSERT INTO device_readings (company_id, device_id, card_id, serial, purpose_of_usage, record_type, person_id,
                             name_lastname, person_name, person_surname, created_ms, created_at)
SELECT company_id, ?, id, serial, purpose_of_usage, user_type, person_id, name_lastname, person_name,
       person_surname, ?, ? FROM device_cards WHERE id = ? AND company_id = ?)sql")
        .bind_all(device_id, epoch_ms, iso_from_ms(epoch_ms), card_id, company_id)
        .run();
    return s.last_insert_id();
}

namespace {

// Only the hash of a random token is stored and the token itself is dropped. The 40 days put the
// device before the seeded cards, 20 days old, and the readings, at most 7; the LL matters, as 40
// days in milliseconds exceed a 32-bit int.
std::int64_t insert_device(db::Session& s, std::int64_t company_id, const char* name, const char* usage,
                           const char* chip, const char* ip, const char* mdns) {
    // The device key is issued when a device is provisioned; until then no key opens it.
    s.prepare(
         "INSERT INTO devices (company_id, name, purpose_of_usage, unique_key, device_key_hash, local_ip, "
         "mdns_name, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
        .bind_all(company_id, name, usage, chip, auth::sha256_hex(auth::random_token()), ip, mdns,
                  iso_from_ms(now_ms() - 40LL * 24 * 3600 * 1000))
        .run();
    return s.last_insert_id();
}

}  // namespace

void seed_devices(db::Session& s, std::int64_t main_id, std::int64_t second_id) {
    // The id is kept because all seeded readings are made on this device.
    auto gate = insert_device(s, main_id, "Kelvora Kart Okuyucu K1", "Ana giriş kapısı", "3C71BF4A2D10",
                              "192.168.1.41", "kelvora-kapi-1.local");
    insert_device(s, main_id, "Kelvora Kart Okuyucu K1", "Yemekhane girişi", "3C71BF4A2D22", "192.168.1.42",
                  "kelvora-kapi-2.local");
    insert_device(s, second_id, "Kelvora Kart Okuyucu K1", "Şube girişi", "84F3EB1C0A31", "192.168.2.41",
                  "kelvora-sube-1.local");
    // Cards for the first three definite students and the first staff member, with a week of readings.
    auto students = s.prepare(
        "SELECT id, json_extract(data, '$.name_lastname') FROM records WHERE collection = 'registrations' "
        "AND company_id = ? AND json_extract(data, '$.state') = 'certain' ORDER BY id LIMIT 3");
    students.bind_all(main_id);
    struct Person {
        std::int64_t id;
        std::string name;
    };
    std::vector<Person> people;
    while (students.step()) people.push_back({students.int64(0), students.text(1)});
    // One serial for each student the LIMIT 3 above can return; a higher limit needs more serials,
    // or the loop below reads past the array.
    const char* serials[] = {"04A31B2C", "04B7720E", "0491C3D5"};
    // Values are bound by position, so callers must keep the order of the column list.
    auto insert_card = [&s](auto&&... values) {
        s.prepare(
             "INSERT INTO device_cards (company_id, serial, user_type, person_id, name_lastname, "
             "person_name, "
             "person_surname, purpose_of_usage, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .bind_all(values...)
            .run();
        return s.last_insert_id();
    };
    std::vector<std::int64_t> cards;
    for (std::size_t i = 0; i < people.size(); ++i) {
        cards.push_back(insert_card(main_id, serials[i], "registration", people[i].id, people[i].name,
                                    nullptr, nullptr, "Öğrenci kartı",
                                    iso_from_ms(now_ms() - 20LL * 24 * 3600 * 1000)));
    }
    auto staff = s.prepare(
        "SELECT id, json_extract(data, '$.name'), json_extract(data, '$.surname') FROM records "
        "WHERE collection = 'employees' AND company_id = ? ORDER BY id LIMIT 1");
    staff.bind_all(main_id);
    if (staff.step()) {
        auto name = staff.text(1), surname = staff.text(2);
        cards.push_back(insert_card(main_id, "04E2115A", "employee", staff.int64(0), name + " " + surname,
                                    name, surname, "Personel kartı",
                                    iso_from_ms(now_ms() - 20LL * 24 * 3600 * 1000)));
    }
    auto start = now_ms() - 7LL * 24 * 3600 * 1000;
    // Each card is read once a day, 97 seconds after the card before it: the third card on the
    // fourth day falls at start + 3 days + 194 s. The last day begins one day ago, so no seeded
    // reading lies in the future.
    for (int day = 0; day < 7; ++day) {
        for (std::size_t c = 0; c < cards.size(); ++c) {
            auto at = start + day * 24LL * 3600 * 1000 + static_cast<std::int64_t>(c) * 97 * 1000;
            record_reading(s, main_id, gate, cards[c], at);
        }
    }
}

}  // namespace kelvora::devices
