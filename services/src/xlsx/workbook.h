#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kelvora::xlsx {

using Value = std::variant<std::monostate, std::string, double>;

// How a cell looks. Colours are 0xRRGGBB.
struct Style {
    enum class Align { General, Left, Center, Right };

    bool bold = false;
    bool italic = false;
    double font_size = 0;  // 0: the default (11)
    std::optional<std::uint32_t> color;
    std::optional<std::uint32_t> fill;
    Align align = Align::General;
    bool vertical_center = false;
    bool wrap = false;
    bool border = false;  // a thin border on all four sides
    // An Excel number format such as "#,##0.00" or "dd.mm.yyyy"; empty: General.
    std::string number_format;

    bool operator==(const Style&) const = default;
};

// One cell: a value, optionally with one of the sheet's styles (1-based
// index into Sheet::styles; 0 is the plain style).
struct Cell {
    Value value;
    std::size_t style = 0;

    Cell() = default;
    Cell(std::monostate) {}
    Cell(std::string text) : value(std::move(text)) {}
    Cell(const char* text) : value(std::string{text}) {}
    Cell(double number) : value(number) {}
    Cell(Value v, std::size_t s = 0) : value(std::move(v)), style(s) {}
};

// Cells from (first_row, first_column) to (last_row, last_column), 0-based
// and counted in the sheet as written (the header, when there is one, is row
// 0), shown as one; the value and style come from the first cell.
struct Merge {
    std::size_t first_row = 0;
    std::size_t first_column = 0;
    std::size_t last_row = 0;
    std::size_t last_column = 0;
};

struct Sheet {
    std::string name;
    // A bold header row frozen at the top; no header row when empty.
    std::vector<std::string> header;
    std::vector<double> widths;  // column widths, one per column (0: default)
    std::vector<std::vector<Cell>> rows;
    std::vector<Style> styles;
    std::vector<Merge> merges;
};

// An Office Open XML workbook (.xlsx), compressed, with one worksheet per
// sheet in order: texts as texts, numbers as numbers. Sheet names are made
// acceptable to Excel (at most 31 characters, none of []:*?/\) and unique.
// Throws std::runtime_error when the workbook cannot be made.
std::string workbook(const std::vector<Sheet>& sheets);
std::string workbook(const Sheet& sheet);

// The name Excel accepts for a sheet, as workbook() uses it.
std::string sheet_name(std::string_view wanted);

}  // namespace kelvora::xlsx
