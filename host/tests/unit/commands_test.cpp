/*
 * Checks the way of a page's command from the bridge to its handler, and the rules that can stop
 * it. Tables of cases cover the grant by window and command, the URLs that may be opened, the
 * page's own origin and the reading of string arguments. CommandTable is then driven directly, and
 * CommandBridge through a fixture that builds incoming calls and records what the handler
 * received. A last test runs two tasks on WorkerPool that depend on each other.
 */
#include "commands.h"
#include "bridge.h"
#include "open_url.h"

#include <gtest/gtest.h>
#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kelvora::host {
namespace {

// Both names must match exactly: a capital letter or one trailing space is enough to be refused,
// and an empty window label is refused as well.
TEST(CommandGrant, OnlyTheMainWindowAndOnlyFourCommands) {
    struct Case {
        std::string_view window;
        std::string_view command;
        bool permitted;
    };
    std::vector<Case> cases{
        {"main", "plugin:clipboard-manager|write_text", true},
        {"main", "plugin:opener|open_url", true},
        {"main", "plugin:webview|print", true},
        {"main", "save_file", true},
        {"other", "save_file", false},
        {"", "plugin:opener|open_url", false},
        {"Main", "save_file", false},
        {"main", "plugin:dialog|message", false},
        {"main", "plugin:dialog|save", false},
        {"main", "plugin:updater|check", false},
        {"main", "plugin:clipboard-manager|read_text", false},
        {"main", "plugin:opener|open_path", false},
        {"main", "save_file ", false},
        {"main", "SAVE_FILE", false},
        {"main", "", false},
    };
    for (auto const& c : cases)
        EXPECT_EQ(is_command_permitted(c.window, c.command), c.permitted) << c.window << " " << c.command;
}

TEST(OpenUrlPatterns, OpensWebMailPhoneAndMessagesOnly) {
    struct Case {
        std::string_view url;
        bool openable;
    };
    std::vector<Case> cases{
        {"https://example.com/a?b=c", true},
        {"http://192.168.1.20:8480/cihaz", true},
        {"mailto:bilgi@okul.k12.tr", true},
        {"tel:+905551112233", true},
        {"sms:+905551112233?body=Merhaba", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"ftp://example.com/", false},
        {"kelvora://app/index.html", false},
        {"data:text/html,<script>1</script>", false},
        {" https://example.com", false},
        {"https:/example.com", false},
        {"HTTPS://EXAMPLE.COM", false},
        {"", false},
    };
    for (auto const& c : cases) EXPECT_EQ(is_openable_url(c.url), c.openable) << c.url;
}

TEST(OwnOrigin, OnlyAddressesUnderThePageOrigin) {
    struct Case {
        std::string_view uri;
        bool own;
    };
    std::vector<Case> cases{
        {"kelvora://app", true},
        {"kelvora://app/", true},
        {"kelvora://app/index.html#/kayitlar", true},
        {"kelvora://app?x=1", true},
        {"kelvora://application/index.html", false},
        {"kelvora://app.example.com/", false},
        {"kelvora://app@evil/", false},
        {"kelvora://ap", false},
        {"https://app/", false},
        {"file:///tmp/kelvora://app/", false},
        {"", false},
    };
    for (auto const& c : cases) EXPECT_EQ(is_address_of_origin(c.uri, "kelvora://app"), c.own) << c.uri;
}

// Sets the window to main, so that a test has to change the label to be refused for it. The
// payload kind keeps its default here, whatever the body holds.
CommandRequest json_request(std::string command, std::string body) {
    CommandRequest request;
    request.window_label = "main";
    request.command = std::move(command);
    request.body = std::move(body);
    return request;
}

TEST(CommandTableDispatch, RefusesBeforeRunningAndTurnsFailuresIntoTexts) {
    // Counts handler runs, which lets the test tell a refusal made before the handler from one
    // made after it.
    int runs = 0;
    CommandTable table;
    table.add("plugin:opener|open_url", [&](const CommandRequest&) {
        ++runs;
        return CommandReply::ok();
    });
    // Registered on purpose although the grant does not include it: the refusal below then comes
    // from the grant, not from a missing handler.
    table.add("plugin:dialog|message", [&](const CommandRequest&) {
        ++runs;
        return CommandReply::ok();
    });
    // The return type has to be written out, because a body that only throws would be deduced as
    // void and would not fit the handler type.
    table.add("save_file", [](const CommandRequest&) -> CommandReply { throw std::runtime_error("disk"); });

    auto refused = table.dispatch(json_request("plugin:dialog|message", "{}"));
    EXPECT_EQ(refused.status, ReplyStatus::Refused);
    EXPECT_NE(refused.body.find("izin verilmiyor"), std::string::npos);
    auto other_window = json_request("plugin:opener|open_url", "{}");
    other_window.window_label = "preview";
    EXPECT_EQ(table.dispatch(other_window).status, ReplyStatus::Refused);
    EXPECT_EQ(runs, 0);

    // The exception does not leave dispatch; its what() text is appended to the Turkish message
    // that the page receives.
    auto thrown = table.dispatch(json_request("save_file", ""));
    EXPECT_EQ(thrown.status, ReplyStatus::Failed);
    EXPECT_EQ(thrown.body, "Komut tamamlanamadı: disk");

    // Granted but never registered, so it counts as a failure and not as a refusal.
    auto unregistered = table.dispatch(json_request("plugin:webview|print", "{}"));
    EXPECT_EQ(unregistered.status, ReplyStatus::Failed);
}

// Extra fields such as a null label are tolerated, but a number is not turned into a string. The
// last row repeats the valid body of the first and fails only because its payload is marked as
// raw.
TEST(CommandArguments, InvalidPayloadsRejectWithAText) {
    struct Case {
        std::string body;
        PayloadKind kind;
        bool ok;
    };
    std::vector<Case> cases{
        {R"({"text": "merhaba"})", PayloadKind::Json, true},
        {R"({"text": "merhaba", "label": null})", PayloadKind::Json, true},
        {R"({"text": 5})", PayloadKind::Json, false},
        {R"({"other": "x"})", PayloadKind::Json, false},
        {R"(["text"])", PayloadKind::Json, false},
        {R"({"text": "unterminated)", PayloadKind::Json, false},
        {"", PayloadKind::Json, false},
        {R"({"text": "merhaba"})", PayloadKind::Raw, false},
    };
    for (auto const& c : cases) {
        auto request = json_request("plugin:clipboard-manager|write_text", c.body);
        request.payload_kind = c.kind;
        std::string value, error;
        EXPECT_EQ(read_string_argument(request, "text", value, error), c.ok) << c.body;
        // Exactly one outcome is reported: the error text is empty when the read succeeds and
        // filled when it does not.
        EXPECT_EQ(error.empty(), c.ok) << c.body;
        if (c.ok) {
            EXPECT_EQ(value, "merhaba");
        }
    }
}

// Gives each test a table with two handlers and a way to build calls. The save_file handler copies
// its request into seen, where a test can inspect it after the bridge returns; the dialog handler
// is there to be refused.
class BridgeCalls : public ::testing::Test {
protected:
    BridgeCalls() {
        table.add("save_file", [this](const CommandRequest& request) {
            seen = request;
            return CommandReply::ok("true");
        });
        table.add("plugin:dialog|message", [](const CommandRequest&) { return CommandReply::ok(); });
    }

    IncomingCommand call(std::string path, std::string body, std::string origin = "kelvora://app") {
        IncomingCommand incoming;
        incoming.window_label = "main";
        incoming.origin = std::move(origin);
        incoming.path = std::move(path);
        incoming.headers = {{"content-type", "application/octet-stream"}, {"x-file-name", "rapor.xlsx"}};
        // The body comes through a function, so the bridge decides whether to read it and with
        // what limit. The reader itself reports a body above that limit as an error.
        incoming.read_body = [this, body = std::move(body)](std::size_t limit) -> Result<std::string> {
            // Counted before the size check, so a count of zero proves that the reader was never
            // called, not merely that it failed.
            ++body_reads;
            if (body.size() > limit) return Error{"body", "İstek gövdesi çok büyük"};
            return body;
        };
        return incoming;
    }

    CommandTable table;
    WorkerPool pool{1};
    CommandRequest seen;
    int body_reads = 0;
};

TEST_F(BridgeCalls, DecodesTheCommandAndPassesRawBodiesWithHeaders) {
    CommandBridge bridge(table, pool, "kelvora://app");
    // The length is needed because the first byte is NUL; without it the body would be an empty
    // string.
    auto incoming = call("/save_file", std::string("\0\1\2", 3));
    auto reply = bridge.handle(incoming);
    EXPECT_EQ(reply.status, ReplyStatus::Ok);
    EXPECT_EQ(seen.payload_kind, PayloadKind::Raw);
    EXPECT_EQ(seen.body, std::string("\0\1\2", 3));
    EXPECT_EQ(seen.headers.at("x-file-name"), "rapor.xlsx");

    // The same command with another content type: application/octet-stream arrived as a raw
    // payload, application/json must arrive as JSON.
    auto json = call("/save_file", "{}");
    json.headers["content-type"] = "application/json";
    // Only the request recorded in seen matters here, so the reply is dropped openly.
    static_cast<void>(bridge.handle(json));
    EXPECT_EQ(seen.payload_kind, PayloadKind::Json);
}

TEST_F(BridgeCalls, RefusesOtherSendersRefusedCommandsAndOversizedBodies) {
    // The limit of 8 bytes makes the 9-byte body further down just one byte too large.
    CommandBridge bridge(table, pool, "kelvora://app", 8);
    auto foreign = call("/save_file", "", "https://example.com");
    EXPECT_EQ(bridge.handle(foreign).status, ReplyStatus::Refused);
    auto no_origin = call("/save_file", "", "");
    EXPECT_EQ(bridge.handle(no_origin).status, ReplyStatus::Refused);
    // The escapes %3A and %7C stand for a colon and a bar, so this decodes to
    // plugin:dialog|message. The fixture has a handler for it, but the grant does not allow it.
    auto message = call("/plugin%3Adialog%7Cmessage", "{}");
    EXPECT_EQ(bridge.handle(message).status, ReplyStatus::Refused);
    // All three refusals have to come before the body is read, so a sender that is turned away
    // cannot make the host load its data.
    EXPECT_EQ(body_reads, 0);

    auto big = call("/save_file", std::string(9, 'x'));
    auto reply = bridge.handle(big);
    EXPECT_EQ(reply.status, ReplyStatus::Failed);
    EXPECT_NE(reply.body.find("çok büyük"), std::string::npos);

    // These bytes do not decode to UTF-8, so there is no command name to check against the grant;
    // the reply is a failure instead of a refusal.
    auto garbled = call("/%FF%FE", "");
    EXPECT_EQ(bridge.handle(garbled).status, ReplyStatus::Failed);
}

TEST(WorkerPoolTasks, AWaitingTaskDoesNotHoldUpTheNext) {
    // Two threads are the least that can pass. With one, the first task would wait for a second
    // that never gets a thread, and the test would hang instead of failing.
    WorkerPool pool(2);
    std::atomic<bool> second_ran{false};
    std::promise<void> first_done;
    pool.post([&] {
        // Waits for the second task, as save_file waits for its dialog.
        while (!second_ran.load()) std::this_thread::yield();
        first_done.set_value();
    });
    pool.post([&] { second_ran = true; });
    first_done.get_future().wait();
    EXPECT_TRUE(second_ran.load());
}

}  // namespace
}  // namespace kelvora::host
