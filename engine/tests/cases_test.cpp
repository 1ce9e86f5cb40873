// Runs every engine/tests/cases/*.json through the JSON entry point: the
// answer must contain what the case expects (objects by their listed members,
// arrays element by element). The panel runs the same files through the
// WebAssembly module.

#include "api/api.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>

namespace kelvora::engine {
namespace {

using nlohmann::json;

// Empty when `answer` contains `expected`, else the path where it differs.
std::string first_difference(json const& expected, json const& answer, std::string const& path) {
    // The comparison runs one way: only expected members are looked up, so {"ok": true} matches an
    // answer that also carries other members. The recursion stops at the first difference and
    // hands its path up unchanged.
    if (expected.is_object()) {
        if (!answer.is_object()) return path;
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            if (!answer.contains(it.key())) return path + "/" + it.key() + " (missing)";
            if (auto inner = first_difference(it.value(), answer[it.key()], path + "/" + it.key());
                !inner.empty())
                return inner;
        }
        return "";
    }
    if (expected.is_array()) {
        // Arrays must agree in length before their elements are compared, so an expected []
        // demands an empty array. A value that is not an array is reported as length 0.
        if (!answer.is_array() || answer.size() != expected.size())
            return path + " (length " + std::to_string(answer.is_array() ? answer.size() : 0) + ")";
        for (size_t i = 0; i < expected.size(); ++i) {
            if (auto inner = first_difference(expected[i], answer[i], path + "/" + std::to_string(i));
                !inner.empty())
                return inner;
        }
        return "";
    }
    // Scalars use the JSON library's equality, which compares numbers by value: 1 and 1.0 match, 1
    // and "1" do not.
    return expected == answer ? "" : path + ": " + answer.dump();
}

TEST(Cases, EveryCaseFileAnswersAsExpected) {
    int count = 0;
    for (auto const& entry : std::filesystem::directory_iterator(KELVORA_ENGINE_CASES_DIR)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream file(entry.path());
        // The false turns parse exceptions off. A malformed file becomes a discarded value, which
        // the assertion reports together with the file's path.
        json const c = json::parse(file, nullptr, false);
        ASSERT_FALSE(c.is_discarded()) << entry.path();
        // c is const, and operator[] on a const object needs the key to exist, so a case file must
        // have both "request" and "expect".
        json const answer = api::call(c["request"]);
        EXPECT_EQ(answer["ok"], true) << entry.path();
        EXPECT_EQ(first_difference(c["expect"], answer, ""), "") << c["name"];
        ++count;
    }
    // Without a minimum count, a directory holding no case files would pass, because the loop
    // would check nothing.
    EXPECT_GE(count, 8);
}

// A request that is not an object and an op that is not a string share one code, while a string
// naming no operation gets its own. The last request has no document, yet the answer must still
// name the action as the problem.
TEST(EntryPoint, RefusesMalformedRequests) {
    EXPECT_EQ(api::call(json::array())["error"]["code"], "bad-request");
    EXPECT_EQ(api::call({{"op", 3}})["error"]["code"], "bad-request");
    EXPECT_EQ(api::call({{"op", "yok"}})["error"]["code"], "unknown-op");
    EXPECT_EQ(api::call({{"op", "place"}, {"document", "x"}})["ok"], false);
    EXPECT_EQ(api::call({{"op", "edit"}, {"action", "uçur"}})["error"]["code"], "unknown-action");
}

// Each edit is given the document from the previous answer, so the order matters: the branch is
// added first, then its plan row, and the placement refers to that row by id.
TEST(EntryPoint, EditsAnswerTheChangedDocument) {
    json document = api::call({{"op", "newModel"}})["document"];
    document = api::call({{"op", "edit"},
                          {"action", "addSection"},
                          {"classId", "5"},
                          {"sectionId", "A"},
                          {"document", document}})["document"];
    document = api::call({{"op", "edit"},
                          {"action", "addPlanRow"},
                          {"section", "5-A"},
                          {"row", {{"subject", "Tarih"}, {"teacherId", "t1"}}},
                          {"document", document}})["document"];
    // The row was sent without an id, so p1 was assigned by the engine. The requests below depend
    // on exactly this id.
    EXPECT_EQ(document["settings"]["plans"]["5-A"][0]["id"], "p1");
    auto const placed = api::call({{"op", "place"},
                                   {"section", "5-A"},
                                   {"day", 0},
                                   {"period", 0},
                                   {"rowId", "p1"},
                                   {"document", document}});
    ASSERT_EQ(placed["applied"], true);
    // The request named only the row id; the subject and teacher in the cell come from the plan
    // row.
    EXPECT_EQ(placed["document"]["timetables"][0]["schedule"][0][0],
              (json{{"subject", "Tarih"}, {"teacher", "t1"}}));
    auto const map = api::call(
        {{"op", "feasibility"}, {"section", "5-A"}, {"rowId", "p1"}, {"document", placed["document"]}});
    // The lesson was just placed at day 0, period 0. Index 1 must still accept a drop and index 40
    // must refuse one, so a map giving the same answer everywhere cannot pass.
    EXPECT_EQ(map["slots"].size(), 56u);
    EXPECT_EQ(map["slots"][1]["drop"], "allowed");
    EXPECT_EQ(map["slots"][40]["drop"], "refused");
    // In Turkish, Ç is a separate letter after C, so Çağla follows Can. Treating Ç as a plain C
    // would reverse the two.
    EXPECT_EQ(api::call({{"op", "text"}, {"sort", {"Şule", "Can", "Çağla"}}})["sorted"],
              (json{"Can", "Çağla", "Şule"}));
}

TEST(EntryPoint, OpenModelsAnswerLikeTheirDocuments) {
    json document = api::call({{"op", "newModel"}})["document"];
    document = api::call({{"op", "edit"},
                          {"action", "addSection"},
                          {"classId", "5"},
                          {"sectionId", "A"},
                          {"document", document}})["document"];
    document = api::call({{"op", "edit"},
                          {"action", "addPlanRow"},
                          {"section", "5-A"},
                          {"row", {{"subject", "Tarih"}}},
                          {"document", document}})["document"];
    auto const opened = api::call({{"op", "open"}, {"document", document}});
    ASSERT_TRUE(opened["handle"].is_number_integer());
    // The two requests differ only in how they name the model, by handle or by document. The
    // answers are compared whole, so neither may carry anything that depends on that choice.
    json const by_handle = {
        {"op", "feasibility"}, {"section", "5-A"}, {"rowId", "p1"}, {"handle", opened["handle"]}};
    json const by_document = {
        {"op", "feasibility"}, {"section", "5-A"}, {"rowId", "p1"}, {"document", document}};
    EXPECT_EQ(api::call(by_handle), api::call(by_document));
    // Closing reports whether the handle was still open: the first call ends it, and repeating the
    // call answers false.
    EXPECT_EQ(api::call({{"op", "close"}, {"handle", opened["handle"]}})["closed"], true);
    EXPECT_EQ(api::call({{"op", "close"}, {"handle", opened["handle"]}})["closed"], false);
}

}  // namespace
}  // namespace kelvora::engine
