/*
 * Plays both sides of a card reader: the panel, signed in with a company, and the device, known by
 * its x-device-key header. SetUp() picks a seeded device and obtains its key; tap() then reads a
 * card as that device and history() shows what the panel sees of it. The first test follows one
 * card from definition through readings to deletion, the second checks which devices and people a
 * company may not reach.
 */
#include "api/signed_in.h"

namespace kelvora::api {
namespace {

using Json = nlohmann::json;

// Card readers: the device list, card definition from the panel's request to
// the device's reading, readings in the grouped history, and scoping.
class DevicesTest : public testing::SignedIn {
protected:
    void SetUp() override {
        // The base class has to set up first, since the requests below need its session.
        SignedIn::SetUp();
        auto list = get(scoped("/v1/products/devices/list?page=1&limit=10"));
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on
        // `device` and its key.
        ASSERT_EQ(list["totalResults"], 2);
        device = list["results"][0];
        auto key = post("/_local/devices/provision", {{"chip_id", device["product"]["unique_key"]}});
        device_headers = {{"x-device-key", key["device_key"].get<std::string>()}};
    }

    Json tap(const std::string& card, int status = 200) {
        return post("/v1/esp8266/device/card-read", {{"card", card}}, status, device_headers);
    }

    // The filter is appended as it is, so it has to start with "&". Sorting is descending, which
    // puts the newest reading at records[0].
    Json history(const std::string& filter = {}) {
        return get(scoped("/v1/products/devices/detail/list?page=1&limit=10&sortBy=desc&id=" +
                          std::to_string(device["product_id"].get<std::int64_t>()) + "&chip_id=" +
                          device["product"]["unique_key"].get<std::string>() + filter))["results"];
    }

    Json device;
    std::map<std::string, std::string> device_headers;
};

TEST_F(DevicesTest, DefinesACardThroughTheDeviceAndRecordsItsReadings) {
    post("/v1/esp8266/device/announce",
         {{"mdns_name", "kelvora-kapi-1.local:18093"}, {"local_ip", "127.0.0.1"}}, 200, device_headers);
    // A device names itself by its multicast-DNS name only; the panel builds addresses from it.
    for (const char* name : {"evil.example", "kapi.local/../x", "kapi.local:99999", "kapi.local:", ".local",
                             "kapi.local#x", "http://kapi.local"}) {
        // These names carry a foreign domain, a path, a port above 65535, an empty port, an empty
        // host, a fragment or a scheme. None may replace the name announced above, which the
        // identification below still returns.
        post("/v1/esp8266/device/announce", {{"mdns_name", name}}, 400, device_headers);
    }
    auto student = get(scoped("/v1/esp8266/company/registration/list"))[5];
    auto id = student["id"].get<std::int64_t>();
    // Puts the device into definition mode for this student: the next card it reads is assigned
    // instead of being recorded as a reading.
    auto answer = post("/v1/products/card-identification", {{"product_id", device["product_id"]},
                                                            {"registration_id", id},
                                                            {"name_lastname", student["name_lastname"]},
                                                            {"company_id", company}});
    EXPECT_EQ(answer["mdns_name"], "kelvora-kapi-1.local:18093");

    // Sent in lower case with colons, but stored as 04C15E9A, the form in which the card list and
    // the history show it.
    auto defined = tap("04:c1:5e:9a");
    EXPECT_EQ(defined["mode"], "defined");
    EXPECT_EQ(defined["name_lastname"], student["name_lastname"]);
    auto cards = get(
        scoped("/v1/products/card/list?page=1&limit=10&sortBy=desc&registration_id=" + std::to_string(id)));
    ASSERT_EQ(cards["results"]["students"]["totalResults"], 1);
    EXPECT_EQ(cards["results"]["students"]["cards"][0]["card_info"]["unique_key"], "04C15E9A");

    // The same card written by a decimal reader is the same card: a reading now.
    auto before = history()["students"]["count"].get<std::int64_t>();
    auto reading = tap("0079781530");  // 0x04C15E9A, as a ten-digit decimal reader writes it
    EXPECT_EQ(reading["mode"], "reading");
    auto tabs = history();
    EXPECT_EQ(tabs["students"]["count"], before + 1);
    EXPECT_EQ(tabs["students"]["records"][0]["registration"]["name_lastname"], student["name_lastname"]);
    EXPECT_EQ(tabs["students"]["records"][0]["card_info"]["unique_key"], "04C15E9A");
    auto mine = history("&registration_id=" + std::to_string(id));
    // Two taps so far but one reading: the tap that defined the card is not counted.
    EXPECT_EQ(mine["students"]["count"], 1);
    EXPECT_EQ(mine["students"]["totalPages"], 1);
    EXPECT_TRUE(tabs["employees"]["records"].is_array());

    // Definition mode is over; an unknown card is no reading.
    tap("04FFFFFF", 404);
    // Text that is no card number gives 400, while a well-formed but unknown card gives 404.
    tap("kart?", 400);
    post("/v1/esp8266/device/card-read", {{"card", "04C15E9A"}}, 401, {{"x-device-key", "yanlis"}});
    // Without a device key the reading is refused just as with a wrong one.
    post("/v1/esp8266/device/card-read", {{"card", "04C15E9A"}}, 401);

    auto card_id = cards["results"]["students"]["cards"][0]["id"];
    // Deleting under a company the caller does not belong to gives 403 and leaves the card, which
    // the next call then deletes. A second delete finds nothing.
    post("/v1/products/card/delete", {{"id", card_id}, {"company_id", other}}, 403);
    post("/v1/products/card/delete", {{"id", card_id}, {"company_id", company}});
    post("/v1/products/card/delete", {{"id", card_id}, {"company_id", company}}, 404);
    tap("04C15E9A", 404);
    EXPECT_EQ(history("&registration_id=" + std::to_string(id))["students"]["count"], 1)
        << "readings outlive the card";
}

TEST_F(DevicesTest, RefusesIdentificationsOutsideTheInstitution) {
    struct Case {
        const char* what;
        Json body;
        int status;
        const char* message;
    };
    // A missing, zero or non-numeric product id gets the same message. Another branch's device
    // answers 404, as if it did not exist. A null message means only the status is checked.
    const Case cases[] = {
        {"no product id", {{"registration_id", 1}}, 400, "Tanımlanamayan cihaz bilgisi."},
        {"product id 0", {{"product_id", 0}}, 400, "Tanımlanamayan cihaz bilgisi."},
        {"product id text", {{"product_id", "abc"}}, 400, "Tanımlanamayan cihaz bilgisi."},
        {"another branch's device", {{"product_id", 3}}, 404, nullptr},
        {"a person of no branch of ours",
         {{"product_id", 1}, {"registration_id", 999999}},
         400,
         "Öğrenci seçin."},
        {"a staff member of no branch of ours",
         {{"product_id", 1}, {"employee_id", 999999}},
         400,
         "Personel seçin."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto body = c.body;
        // Added to a copy of the body, so that the company is valid in every case and only the
        // stated field can cause the refusal.
        body["company_id"] = company;
        auto answer = post("/v1/products/card-identification", body, c.status);
        if (c.message) {
            EXPECT_EQ(answer["message"], c.message);
        }
    }
    // The other branch's device list and history are its own.
    get(scoped("/v1/products/devices/list", other), 403);
    get(scoped("/v1/products/devices/detail/list?page=1&limit=10&id=3&chip_id=84F3EB1C0A31"), 404);
    get(scoped("/v1/products/devices/detail/list?page=1&limit=10&id=" +
               std::to_string(device["product_id"].get<std::int64_t>()) + "&chip_id=ANDERS"),
        404);
}

}  // namespace
}  // namespace kelvora::api
