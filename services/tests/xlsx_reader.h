/*
 * Lets tests inspect a generated workbook by running a Python script on it and parsing the JSON
 * that it prints. The bytes go to a randomly named temporary file, which is removed once the
 * script has finished. Failures are reported as non-fatal expectations, so the caller still gets a
 * value back.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace kelvora::testing {

// Reads a workbook back with openpyxl, an independent reader, and returns
// what it saw: per sheet its title, frozen cell, merged ranges and values,
// the look of every non-empty cell, and the zip's compression per entry.
inline nlohmann::json read_workbook(const std::string& data) {
    auto file = std::filesystem::temp_directory_path() /
                ("kelvora-read-" + std::to_string(std::random_device{}()) + ".xlsx");
    {
        // The inner block closes the stream, so the file is complete before Python opens it.
        std::ofstream out(file, std::ios::binary);
        out << data;
    }
    // Colours keep their last six digits, without the alpha part, and default=str turns dates into
    // text that JSON can hold.
    static const char* script = R"(
import json, sys, zipfile, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
def colour(c):
    return c.rgb[-6:] if c is not None and c.type == 'rgb' and isinstance(c.rgb, str) else None
sheets = []
for ws in book.worksheets:
    looks = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is None and not c.has_style: continue
            looks[c.coordinate] = {'bold': bool(c.font.b), 'italic': bool(c.font.i),
                'color': colour(c.font.color),
                'fill': colour(c.fill.fgColor) if c.fill.fill_type == 'solid' else None,
                'format': c.number_format, 'align': c.alignment.horizontal,
                'wrap': bool(c.alignment.wrap_text), 'border': c.border.left.style}
    sheets.append({'title': ws.title, 'freeze': ws.freeze_panes,
        'merged': sorted(str(r) for r in ws.merged_cells.ranges),
        'values': [list(r) for r in ws.iter_rows(values_only=True)], 'looks': looks})
compression = sorted({i.compress_type for i in zipfile.ZipFile(sys.argv[1]).infolist()})
print(json.dumps({'sheets': sheets, 'compression': compression}, default=str))
)";
    // The script travels in an environment variable, because the shell does not interpret quotes
    // or newlines inside an expanded value.
    std::string command = "/usr/bin/python3 -c \"$KELVORA_XLSX_SCRIPT\" " + file.string();
    ::setenv("KELVORA_XLSX_SCRIPT", script, 1);
    std::string output;
    // Stays -1 if the pipe cannot be opened, so the status check fails then too.
    int status = -1;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (auto n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        status = ::pclose(pipe);
    }
    std::filesystem::remove(file);
    EXPECT_EQ(status, 0) << output;
    // Without exceptions, bad output gives a discarded value, and the check below can show the raw
    // text.
    auto parsed = nlohmann::json::parse(output, nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << output;
    return parsed;
}

}  // namespace kelvora::testing
