// The command-line tool as other tools call it: a real process, real files.

#include "tool_run.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace {

// The arguments reach the shell unquoted, which is what makes < and 2> work here. It also means
// that a path containing a space would be split into two arguments.
kelvora::engine::testing::ToolRun run(std::string const& arguments) {
    return kelvora::engine::testing::run_command(std::string(KELVORA_TIMETABLE_TOOL) + " " + arguments);
}

std::filesystem::path write_temp(std::string const& name, std::string const& contents) {
    // The process id keeps test processes running at the same time apart. Within one process,
    // reusing a name overwrites the earlier file.
    auto const path =
        std::filesystem::temp_directory_path() / ("kelvora-check-" + std::to_string(getpid()) + "-" + name);
    // The temporary stream is destroyed at the end of this statement, so the contents are flushed
    // and the file closed before the tool opens it.
    std::ofstream(path) << contents;
    return path;
}

TEST(CheckCommand, PrintsNotesAndFindingsOfAFileAndOfStandardInput) {
    std::ifstream file(std::string(KELVORA_ENGINE_CASES_DIR) + "/shared-lesson-three-branches.json");
    auto const c = nlohmann::json::parse(file);
    auto const document = write_temp("document.json", c["request"]["document"].dump());
    auto const directory = write_temp("directory.json", c["request"]["directory"].dump());

    auto const checked = run("check " + document.string() + " --directory " + directory.string());
    ASSERT_EQ(checked.status, 0);
    auto const answer = nlohmann::json::parse(checked.out, nullptr, false);
    ASSERT_TRUE(answer.is_object());
    EXPECT_EQ(answer["notes"], nlohmann::json::array());
    ASSERT_EQ(answer["schedule"].size(), 1u);
    EXPECT_EQ(answer["schedule"][0]["code"], "teacher-clash");
    EXPECT_EQ(answer["schedule"][0]["severity"], "error");
    // The expected text is read from the case file, so the tool must word the finding just as that
    // case expects.
    EXPECT_EQ(answer["schedule"][0]["message"], c["expect"]["schedule"][0]["message"]);

    auto const piped = run("check - < " + document.string());
    ASSERT_EQ(piped.status, 0);
    auto const without_directory = nlohmann::json::parse(piped.out, nullptr, false);
    // Without a directory every teacher is unknown to the staff list.
    EXPECT_EQ(without_directory["plan"][0]["code"], "plan-teacher-missing");
    std::filesystem::remove(document);
    std::filesystem::remove(directory);
}

TEST(CheckCommand, ExitsTwoWithATurkishMessageWhenTheFileIsNotJson) {
    auto const broken = write_temp("broken.json", "{\"settings\": ");
    // Only standard output is captured, so 2>&1 is needed to see a message written to standard
    // error. The runs below that check the status alone discard it.
    auto const result = run("check " + broken.string() + " 2>&1");
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.out.find("JSON olarak okunamadı"), std::string::npos) << result.out;
    EXPECT_EQ(run("check /yok/böyle-bir-dosya.json 2>/dev/null").status, 2);
    EXPECT_EQ(run("check - < /dev/null 2>/dev/null").status, 2);
    // The brackets balance, so this is well-formed JSON and status 2 means that its depth was
    // refused. A crash from exhausting the stack would give a different status.
    auto const deep =
        write_temp("deep.json", "{\"settings\":" + std::string(100000, '[') + std::string(100000, ']') + "}");
    EXPECT_EQ(run("check " + deep.string() + " 2>/dev/null").status, 2);
    std::filesystem::remove(deep);
    // Valid JSON whose top level is not an object still counts as readable: the status is 0, not
    // 2.
    auto const not_an_object = write_temp("array.json", "[1, 2]");
    auto const empty = run("check " + not_an_object.string());
    EXPECT_EQ(empty.status, 0);
    std::filesystem::remove(broken);
    std::filesystem::remove(not_an_object);
}

}  // namespace
