/*
 * Runs the timetable tool as a separate process and checks how it behaves from outside: JSON and
 * status 0 for a good request, status 2 and no output for a bad one. For each test SetUp() writes
 * a generated document and its directory to temporary files, the test passes their paths to
 * run_tool(), and TearDown() removes them.
 */
#include "document.h"
#include "generator/instance_builder.h"
#include "instances.h"
#include "tool_run.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace kelvora::engine::generator {
namespace {

engine::testing::ToolRun run_tool(std::string const& arguments) {
    return engine::testing::run_command(std::string(KELVORA_TIMETABLE_TOOL) + " " + arguments +
                                        " 2>/dev/null");
}

class GenerateCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstanceShape shape;
        shape.sections = 4;
        shape.teachers = 8;
        shape.hours_per_section = 24;
        shape.shared_pairs = 1;
        auto const instance = build_instance(shape);
        // The process id keeps test processes that run side by side from overwriting each other's
        // files.
        std::string const base = ::testing::TempDir() + "generate-" + std::to_string(getpid());
        m_document = base + "-document.json";
        m_directory = base + "-directory.json";
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the tool opens it.
        std::ofstream(m_document) << write_document(instance.model).dump();
        std::ofstream(m_directory) << engine::testing::directory_json(instance.directory).dump();
    }
    void TearDown() override {
        std::remove(m_document.c_str());
        std::remove(m_directory.c_str());
    }

    std::string m_document;
    std::string m_directory;
};

TEST_F(GenerateCommandTest, PrintsGridsUnplacedScoreAndStats) {
    auto const run = run_tool("generate " + m_document + " --directory " + m_directory +
                              " --seed 9 --sections c1-1,c1-2 --max-improve-steps 5000");
    ASSERT_EQ(run.status, 0);
    // With exceptions turned off, output that is not JSON gives a discarded value; the next check
    // then fails and prints the raw text.
    auto const out = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(out.is_object()) << run.out;
    ASSERT_TRUE(out["grids"].is_object());
    EXPECT_EQ(out["grids"].size(), 2u);
    auto const& rows = out["grids"]["c1-1"];
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0].size(), 8u);
    EXPECT_TRUE(rows[0][0].contains("subject"));
    EXPECT_TRUE(rows[0][0].contains("teacher"));
    EXPECT_TRUE(out["unplaced"].is_array());
    for (char const* key : {"total", "sectionGaps", "lateStarts", "dailyImbalance", "blockSplits", "scatter",
                            "adjacentDays", "teacherGaps", "consecutiveOver"})
        EXPECT_TRUE(out["score"].contains(key)) << key;
    auto const& stats = out["stats"];
    EXPECT_EQ(stats["seed"], 9);
    // The instance has four sections, but only the two named by --sections are counted.
    EXPECT_EQ(stats["sections"], 2);
    EXPECT_LE(stats["improveSteps"].get<int>(), 5000);
    for (char const* key : {"totalHours", "placedHours", "unplacedHours", "fixedHours", "constructSteps",
                            "repairSteps", "steps", "complete", "cancelled"})
        EXPECT_TRUE(stats.contains(key)) << key;
    // The output must repeat byte for byte, so nothing that varies between runs, such as elapsed
    // time, may be printed.
    EXPECT_EQ(run_tool("generate " + m_document + " --directory " + m_directory +
                       " --seed 9 --sections c1-1,c1-2 --max-improve-steps 5000")
                  .out,
              run.out);
}

TEST_F(GenerateCommandTest, RefusesBadArguments) {
    // Nested deep enough that copying it would exhaust the stack.
    std::string const deep = m_document + "-deep.json";
    std::ofstream(deep) << "{\"settings\":{\"x\":" + std::string(1000000, '[') + std::string(1000000, ']') +
                               "}}";
    for (std::string const& arguments :
         {std::string(""), m_document + " --mode sometimes", m_document + " --seed x",
          m_document + " --max-repair-steps -1", m_document + " --sections c9-9",
          std::string("/nonexistent/document.json"), m_document + " --colour", deep}) {
        auto const run = run_tool("generate " + arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        // A refused request leaves standard output empty, so a caller cannot mistake part of a
        // result for a timetable.
        EXPECT_TRUE(run.out.empty()) << arguments;
    }
    // TearDown() knows only the two files from SetUp(), so this one is removed here.
    std::remove(deep.c_str());
}

}  // namespace
}  // namespace kelvora::engine::generator
