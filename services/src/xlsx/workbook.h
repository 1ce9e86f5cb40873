#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kelvora::xlsx {

using Cell = std::variant<std::monostate, std::string, double>;

struct Sheet {
    std::string name;
    std::vector<std::string> header;
    std::vector<double> widths;  // column widths, one per header cell (0: default)
    std::vector<std::vector<Cell>> rows;
};

// A one-sheet Office Open XML workbook (.xlsx): bold header row frozen at the
// top, texts as inline strings, numbers as numbers. Stored uncompressed in
// the zip, which every reader accepts.
std::string workbook(const Sheet& sheet);

// The zip container alone, exposed for testing: entries stored uncompressed.
std::string zip_stored(const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace kelvora::xlsx
