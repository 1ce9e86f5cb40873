/*
 * Drives a Hub by hand, with recording peers in place of real sockets, and checks which frames
 * each side receives. A client attaches, sends a connect packet and learns its socket id; a panel
 * then announces itself with socket_info, and a reader names that panel in listenWebQrCode before
 * its progress and sheets are relayed. That order matters, because events sent before pairing
 * reach no panel. Frames are handed to the hub without the leading engine digit but are recorded
 * with it, so the helpers cut one character on the way in. The last test exercises the packet
 * codec alone.
 */
#include "realtime/hub.h"

#include "realtime/socket_io.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kelvora::realtime {
namespace {

// Frames stay in arrival order, so frames.back() is the hub's latest answer as long as the hub
// replies within the call that the test makes.
struct RecordingPeer : Peer {
    void send(std::string frame) override { frames.push_back(std::move(frame)); }
    void close() override { closed = true; }
    // Events received, as [name, payload].
    std::vector<nlohmann::json> events() const {
        std::vector<nlohmann::json> out;
        for (const auto& frame : frames) {
            // Cutting "42" must leave plain JSON, so this handles events in the default namespace
            // without an ack id. Connect replies ("40") and acks ("43") are passed over, which
            // lets the tests compare events().size() with exact counts.
            if (frame.starts_with("42")) out.push_back(nlohmann::json::parse(frame.substr(2)));
        }
        return out;
    }
    std::vector<std::string> frames;
    bool closed = false;
};

class HubTest : public ::testing::Test {
protected:
    // The two ids are not interchangeable: engine_sid addresses calls into the hub, while
    // socket_sid is the id a reader quotes in webQrSocketId. Sharing the peer keeps its frames
    // readable after the hub has detached the client.
    struct Client {
        std::shared_ptr<RecordingPeer> peer = std::make_shared<RecordingPeer>();
        std::string engine_sid;
        std::string socket_sid;
    };

    Client join() {
        Client client;
        client.engine_sid = hub.attach(client.peer);
        // The connect packet has to come before any event. Its reply has the form 40{"sid":...},
        // so cutting two characters below leaves the JSON that holds the socket id.
        hub.on_message(client.engine_sid, "0");
        auto connected = nlohmann::json::parse(client.peer->frames.back().substr(2));
        client.socket_sid = connected["sid"];
        return client;
    }
    void emit(const Client& from, const std::string& name, const nlohmann::json& payload = nullptr) {
        // encode_event returns a frame starting with "42"; the hub expects only what follows the
        // engine digit, just as join passes a bare "0".
        hub.on_message(from.engine_sid, encode_event(name, payload).substr(1));
    }

    // Institution 1 has one stored sheet.
    Hub hub{[](const nlohmann::json& reference, std::int64_t company_id) -> std::optional<nlohmann::json> {
        // The result is built here rather than copied from the reference, so a uri supplied by the
        // reader does not survive. Another company or path gives nullopt, and the hub leaves that
        // sheet out.
        if (company_id == 1 && reference.value("path", "") == "1/stored.png")
            return nlohmann::json{{"uri", "/uploads/1/stored.png"}, {"path", "1/stored.png"}};
        return std::nullopt;
    }};
};

TEST_F(HubTest, HandshakeAndConnectFollowTheProtocol) {
    auto peer = std::make_shared<RecordingPeer>();
    auto sid = hub.attach(peer);
    ASSERT_EQ(peer->frames.size(), 1u);
    ASSERT_TRUE(peer->frames[0].starts_with("0"));
    auto open = nlohmann::json::parse(peer->frames[0].substr(1));
    EXPECT_EQ(open["sid"], sid);
    EXPECT_EQ(open["pingInterval"], 25000);
    EXPECT_EQ(open["pingTimeout"], 20000);
    hub.on_message(sid, "0");
    EXPECT_TRUE(peer->frames.back().starts_with("40{\"sid\":"));
    // A namespace other than the default gets a connect error ("44") and the connection goes on. A
    // packet that cannot be decoded, as below, closes the peer instead.
    hub.on_message(sid, "0/admin,");
    EXPECT_TRUE(peer->frames.back().starts_with("44/admin,"));
    hub.on_message(sid, "2not json");
    EXPECT_TRUE(peer->closed);
}

TEST_F(HubTest, ReaderEventsReachOnlyThePairedPanel) {
    auto panel = join();
    auto other_panel = join();
    auto reader = join();
    emit(panel, "socket_info");
    emit(other_panel, "socket_info");
    // connect_app hands the panel its own socket id, which is the value a reader must later send
    // back to pair with it.
    ASSERT_EQ(panel.peer->events().back(), (nlohmann::json{"connect_app", panel.socket_sid}));

    // Sending before pairing reaches nobody.
    emit(reader, "loadingWeb", {{"loading", true}, {"percent", 10}});
    EXPECT_EQ(panel.peer->events().size(), 1u);

    // The QR code names the panel's institution; only its images are relayed.
    emit(reader, "listenWebQrCode",
         {{"webQrSocketId", panel.socket_sid}, {"uniqueKey", "token_1766280000000"}, {"company_id", 1}});
    emit(reader, "loadingWeb", {{"loading", true}, {"percent", 40}});
    emit(reader, "loadingWeb", {{"loading", false}});
    emit(reader, "webDocumentScannerImages",
         nlohmann::json::array({{{"path", "1/stored.png"}, {"uri", "/x"}},
                                {{"path", "../../etc/passwd"}, {"uri", "javascript:alert(1)"}}}));

    // The five events are connect_app, the pairing notice, two progress reports and the sheets.
    // The 10 percent report from before the pairing is absent, a missing percent arrives as 0, and
    // of the two sheets only the one that the resolver knows is passed on, with the resolver's uri
    // in place of "/x".
    auto events = panel.peer->events();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[1], (nlohmann::json{"listenWebQrCode", {{"uniqueKey", "token_1766280000000"}}}));
    EXPECT_EQ(events[2], (nlohmann::json{"loadingWeb", {{"loading", true}, {"percent", 40}}}));
    EXPECT_EQ(events[3], (nlohmann::json{"loadingWeb", {{"loading", false}, {"percent", 0}}}));
    EXPECT_EQ(events[4], (nlohmann::json{"webDocumentScannerImages",
                                         {{{"uri", "/uploads/1/stored.png"}, {"path", "1/stored.png"}}}}));
    EXPECT_EQ(other_panel.peer->events().size(), 1u);  // only its own connect_app
}

TEST_F(HubTest, PairingNeedsAnAnnouncedPanel) {
    auto panel = join();
    auto reader = join();
    // Acknowledged events get an answer saying why nothing happened.
    hub.on_message(reader.engine_sid, "27[\"listenWebQrCode\",{\"webQrSocketId\":\"" + panel.socket_sid +
                                          "\",\"uniqueKey\":\"k\"}]");
    auto ack = reader.peer->frames.back();
    // In "27[" the 2 marks an event and the 7 is the ack id; the answer repeats that id after
    // "43", so three characters come off before the JSON array.
    ASSERT_TRUE(ack.starts_with("437[")) << ack;
    EXPECT_EQ(nlohmann::json::parse(ack.substr(3))[0]["ok"], false);
    EXPECT_TRUE(panel.peer->events().empty());

    emit(panel, "socket_info");
    // Detaching ends the announcement as well, so the old socket id no longer pairs. The one event
    // left on the panel is its earlier connect_app.
    hub.detach(panel.engine_sid);
    emit(reader, "listenWebQrCode",
         {{"webQrSocketId", panel.socket_sid}, {"uniqueKey", "k"}, {"company_id", 1}});
    EXPECT_EQ(panel.peer->events().size(), 1u);
}

// A frame whose fields have the wrong types is refused with an answer; the
// connection stays and works, and nothing reaches the panel.
TEST_F(HubTest, WronglyTypedFieldsAreRefusedAndTheConnectionStays) {
    auto panel = join();
    auto reader = join();
    emit(panel, "socket_info");
    const nlohmann::json good{{"webQrSocketId", panel.socket_sid}, {"uniqueKey", "k"}, {"company_id", 1}};
    struct Case {
        const char* name;
        bool paired_first;
        std::string event;
        nlohmann::json payload;
    };
    // Changes one field of a valid pairing at a time, so a refusal can only come from that field.
    auto with = [&](const char* key, nlohmann::json value) {
        auto payload = good;
        payload[key] = std::move(value);
        return payload;
    };
    // The order of the rows counts: the pairing cases run before the reader has been paired at
    // all. The braces decide the JSON type: {{"a", 1}} becomes an object, because its element is a
    // pair that starts with a string, while {1, 2} and {true, 10} become arrays.
    const std::vector<Case> cases{
        {"panel id as a number", false, "listenWebQrCode", with("webQrSocketId", 12345)},
        {"key as an object", false, "listenWebQrCode", with("uniqueKey", {{"a", 1}})},
        {"key as a list", false, "listenWebQrCode", with("uniqueKey", {1, 2})},
        {"institution as text", false, "listenWebQrCode", with("company_id", "bir")},
        {"institution negative", false, "listenWebQrCode", with("company_id", -3)},
        {"institution fractional", false, "listenWebQrCode", with("company_id", 1.5)},
        {"pairing not an object", false, "listenWebQrCode", "QR"},
        {"loading as text", true, "loadingWeb", {{"loading", "true"}, {"percent", 10}}},
        {"percent as text", true, "loadingWeb", {{"loading", true}, {"percent", "10"}}},
        {"progress as a list", true, "loadingWeb", {true, 10}},
        {"sheets as an object", true, "webDocumentScannerImages", {{"path", "1/stored.png"}}},
    };
    std::int64_t ack = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.paired_first) {
            emit(reader, "listenWebQrCode", good);
            ASSERT_EQ(panel.peer->events().back()[0], "listenWebQrCode");
        }
        // Taken after the optional pairing, whose own notice to the panel would otherwise look
        // like a leak from the refused frame.
        auto seen = panel.peer->events().size();
        Packet frame{SocketPacket::Event, "/", ++ack, nlohmann::json::array({c.event, c.payload})};
        hub.on_message(reader.engine_sid, encode_packet(frame).substr(1));
        auto answer = reader.peer->frames.back();
        ASSERT_TRUE(answer.starts_with("43" + std::to_string(ack) + "[")) << answer;
        // The prefix is "43" plus the digits of the id: the first case uses 101, so five
        // characters are cut.
        auto body = nlohmann::json::parse(answer.substr(2 + std::to_string(ack).size()))[0];
        EXPECT_EQ(body["ok"], false);
        EXPECT_TRUE(body["message"].is_string() && !body["message"].get<std::string>().empty());
        EXPECT_FALSE(reader.peer->closed);
        EXPECT_EQ(panel.peer->events().size(), seen) << "nothing reached the panel";
    }
    // Panel and reader are both still attached after all the refusals.
    EXPECT_EQ(hub.size(), 2u);
    // Still usable: a well-formed frame goes through.
    emit(reader, "listenWebQrCode", good);
    emit(reader, "loadingWeb", {{"loading", true}, {"percent", 55}});
    EXPECT_EQ(panel.peer->events().back(),
              (nlohmann::json{"loadingWeb", {{"loading", true}, {"percent", 55}}}));
}

TEST_F(HubTest, SheetsAreCheckedAgainstTheInstitutionOfThePairing) {
    auto panel = join();
    auto reader = join();
    emit(panel, "socket_info");
    const auto sheets = nlohmann::json::array({{{"path", "1/stored.png"}}});
    struct Case {
        nlohmann::json company;
        std::size_t passed;
    };
    // Each round pairs the same reader again, and the latest company decides. For company 2 the
    // resolver finds nothing, yet the event still arrives with an empty list; the text "1" is
    // accepted like the number 1.
    for (const auto& c : std::vector<Case>{{2, 0}, {"1", 1}, {1, 1}}) {
        emit(reader, "listenWebQrCode",
             {{"webQrSocketId", panel.socket_sid}, {"uniqueKey", "k"}, {"company_id", c.company}});
        emit(reader, "webDocumentScannerImages", sheets);
        auto last = panel.peer->events().back();
        ASSERT_EQ(last[0], "webDocumentScannerImages");
        EXPECT_EQ(last[1].size(), c.passed) << c.company;
    }
}

TEST(SocketIoCodecTest, RoundTripsAndRejectsMalformedPackets) {
    // Type 2, namespace /omr, ack id 12, then the array. Encoding puts the engine digit 4 in
    // front, so the round trip gives "42/omr,12..." and not the input itself.
    auto packet = decode_packet("2/omr,12[\"event\",{\"a\":1}]");
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->nsp, "/omr");
    EXPECT_EQ(packet->ack_id, 12);
    EXPECT_EQ(packet->data[1]["a"], 1);
    EXPECT_EQ(encode_packet(*packet), "42/omr,12[\"event\",{\"a\":1}]");
    // In order: no type digit, an unknown type, an event whose body is not an array, an event
    // whose name is not a string, a binary event, and JSON that is cut short.
    for (const char* bad : {"", "9", "2{\"not\":\"array\"}", "2[1,2]",
                            "51-[\"bin\",{\"_placeholder\":true,\"num\":0}]", "2[\"x\""})
        EXPECT_FALSE(decode_packet(bad)) << bad;
}

}  // namespace
}  // namespace kelvora::realtime
