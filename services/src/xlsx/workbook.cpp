/*
 * Builds an .xlsx workbook with libxlsxwriter and returns its bytes. The library writes to disk,
 * so workbook() opens a scratch folder, settles a unique name per sheet, lets write_sheet() fill
 * the worksheets, closes the book and only then reads the finished file back. Library errors turn
 * into std::runtime_error through check() and fail(). The scratch folder has to outlive the book,
 * because closing writes into it; the declaration order in workbook() sees to that.
 */
#include "xlsx/workbook.h"

#include <xlsxwriter.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>

namespace kelvora::xlsx {

namespace {

constexpr std::size_t k_max_text = 32767;  // characters Excel keeps in one cell

[[noreturn]] void fail(std::string_view what) {
    throw std::runtime_error("Excel dosyası oluşturulamadı: " + std::string{what});
}

void check(lxw_error error) {
    if (error != LXW_NO_ERROR) fail(lxw_strerror(error));
}

// Characters XML 1.0 cannot carry are dropped, and the text is cut at the
// length Excel keeps (on a character boundary).
std::string cell_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // NUL is among the dropped bytes, so the c_str() that write_cell() passes on does not end
        // early.
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') continue;
        // Only a byte that begins a UTF-8 character is counted. The loop stops at the first byte
        // of character 32768, after the last byte of character 32767, so no sequence is split.
        if ((c & 0xC0) != 0x80) {
            if (characters == k_max_text) break;
            ++characters;
        }
        out.push_back(static_cast<char>(c));
    }
    return out;
}

std::size_t utf8_length(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// A folder of our own for the workbook and the library's scratch files,
// removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        auto pattern = (std::filesystem::temp_directory_path() / "kelvora-xlsx-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so pattern has to be a writable string and holds
        // the real folder name only after the call.
        if (!::mkdtemp(pattern.data())) fail("geçici klasör açılamadı");
        m_path = pattern;
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        // The error_code overload reports a failed removal here instead of throwing, which matters
        // when the destructor runs while another exception unwinds.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Closes (and so discards) a workbook that was not closed on purpose.
struct WorkbookClose {
    // Runs when an exception leaves workbook() before its own close. The result is dropped because
    // the first error is already on its way to the caller.
    void operator()(lxw_workbook* book) const { workbook_close(book); }
};
using Book = std::unique_ptr<lxw_workbook, WorkbookClose>;

// The returned format belongs to the workbook and is freed with it, so callers keep the plain
// pointer and never release it. Options left at their defaults are not passed on.
lxw_format* make_format(lxw_workbook* book, const Style& style) {
    auto* format = workbook_add_format(book);
    if (!format) fail("biçim eklenemedi");
    if (style.bold) format_set_bold(format);
    if (style.italic) format_set_italic(format);
    if (style.font_size > 0) format_set_font_size(format, style.font_size);
    if (style.color) format_set_font_color(format, *style.color);
    if (style.fill) {
        format_set_pattern(format, LXW_PATTERN_SOLID);
        format_set_bg_color(format, *style.fill);
    }
    switch (style.align) {
        case Style::Align::General:
            break;
        case Style::Align::Left:
            format_set_align(format, LXW_ALIGN_LEFT);
            break;
        case Style::Align::Center:
            format_set_align(format, LXW_ALIGN_CENTER);
            break;
        case Style::Align::Right:
            format_set_align(format, LXW_ALIGN_RIGHT);
            break;
    }
    // The library keeps horizontal and vertical alignment apart, so this second call does not undo
    // the one made in the switch.
    if (style.vertical_center) format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
    if (style.wrap) format_set_text_wrap(format);
    if (style.border) format_set_border(format, LXW_BORDER_THIN);
    if (!style.number_format.empty()) format_set_num_format(format, style.number_format.c_str());
    return format;
}

void write_cell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const Cell& cell, lxw_format* format) {
    if (const auto* text = std::get_if<std::string>(&cell.value)) {
        auto clean = cell_text(*text);
        check(worksheet_write_string(sheet, row, column, clean.c_str(), format));
    } else if (const auto* number = std::get_if<double>(&cell.value)) {
        check(worksheet_write_number(sheet, row, column, *number, format));
    } else if (format) {
        // An empty cell is written only when it has a format to show, such as a fill or border;
        // without one nothing is written.
        check(worksheet_write_blank(sheet, row, column, format));
    }
}

void write_sheet(lxw_workbook* book, const Sheet& sheet, const std::string& name, lxw_format* bold) {
    auto* out = workbook_add_worksheet(book, name.c_str());
    if (!out) fail("sayfa eklenemedi");
    // Slot 0 is the plain style, so Cell::style can be used directly as an index: style 1 is
    // sheet.styles[0]. With two styles there are three slots, and style 3 fails in format_of().
    std::vector<lxw_format*> formats{nullptr};
    for (const auto& style : sheet.styles) formats.push_back(make_format(book, style));
    auto format_of = [&](const Cell& cell) {
        if (cell.style >= formats.size()) fail("tanımsız biçim");
        return formats[cell.style];
    };

    for (std::size_t c = 0; c < sheet.widths.size(); ++c) {
        // A width of zero or less leaves the column at the library's default.
        if (sheet.widths[c] > 0)
            check(worksheet_set_column(out, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                       sheet.widths[c], nullptr));
    }
    lxw_row_t row = 0;
    if (!sheet.header.empty()) {
        for (std::size_t c = 0; c < sheet.header.size(); ++c)
            write_cell(out, 0, static_cast<lxw_col_t>(c), Cell{sheet.header[c]}, bold);
        // Freezing at row 1, column 0 keeps row 0 in view while scrolling and leaves the columns
        // free.
        worksheet_freeze_panes(out, 1, 0);
        row = 1;
    }
    for (const auto& cells : sheet.rows) {
        for (std::size_t c = 0; c < cells.size(); ++c)
            write_cell(out, row, static_cast<lxw_col_t>(c), cells[c], format_of(cells[c]));
        ++row;
    }
    // Merge rows count the header and sheet.rows does not, so the header is subtracted below: with
    // a header, merge row 3 is rows[2]. The subtraction cannot wrap, since rows before header_rows
    // take the first branch.
    std::size_t header_rows = sheet.header.empty() ? 0 : 1;
    for (const auto& merge : sheet.merges) {
        if (merge.last_row < merge.first_row || merge.last_column < merge.first_column)
            fail("geçersiz birleştirme");
        // merge_range writes a text into the first cell, so the range is merged
        // blank and the first cell's own value written again.
        std::optional<Cell> first;
        // Stays null when the range starts outside the given data; the cells are then merged
        // without a format and nothing is written back.
        lxw_format* format = nullptr;
        if (merge.first_row < header_rows) {
            if (merge.first_column < sheet.header.size()) first = Cell{sheet.header[merge.first_column]};
            format = bold;
        } else if (auto r = merge.first_row - header_rows;
                   r < sheet.rows.size() && merge.first_column < sheet.rows[r].size()) {
            first = sheet.rows[r][merge.first_column];
            format = format_of(*first);
        }
        check(worksheet_merge_range(
            out, static_cast<lxw_row_t>(merge.first_row), static_cast<lxw_col_t>(merge.first_column),
            static_cast<lxw_row_t>(merge.last_row), static_cast<lxw_col_t>(merge.last_column), "", format));
        if (first)
            write_cell(out, static_cast<lxw_row_t>(merge.first_row),
                       static_cast<lxw_col_t>(merge.first_column), *first, format);
    }
}

}  // namespace

std::string sheet_name(std::string_view wanted) {
    std::string name;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        auto c = static_cast<unsigned char>(wanted[i]);
        if ((c & 0xC0) != 0x80) {
            if (characters == LXW_SHEETNAME_MAX) break;
            ++characters;
        }
        // The refused characters are all single ASCII bytes, so replacing one never touches part
        // of a longer character and keeps the length: "A/B" becomes "A_B".
        bool refused =
            c < 0x20 || c == '[' || c == ']' || c == ':' || c == '*' || c == '?' || c == '/' || c == '\\';
        name.push_back(refused ? '_' : static_cast<char>(c));
    }
    // Excel refuses a name that starts or ends with an apostrophe.
    if (!name.empty() && name.front() == '\'') name.front() = '_';
    // Checked after the cut above, since cutting can leave an apostrophe as the last character.
    if (!name.empty() && name.back() == '\'') name.back() = '_';
    if (name.empty()) name = "Sayfa";
    return name;
}

std::string workbook(const std::vector<Sheet>& sheets) {
    ScratchFolder scratch;
    auto file = scratch.path() / "kitap.xlsx";
    auto folder = scratch.path().string();
    lxw_workbook_options options{};
    options.tmpdir = folder.data();
    Book book{workbook_new_opt(file.c_str(), &options)};
    if (!book) fail("çalışma kitabı açılamadı");
    auto* bold = workbook_add_format(book.get());
    if (!bold) fail("biçim eklenemedi");
    format_set_bold(bold);

    std::set<std::string> used;  // Excel compares sheet names without case; ASCII is enough here
    auto lower = [](std::string text) {
        for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return text;
    };
    // With no sheets at all the loop still runs once with an empty Sheet, whose name becomes
    // "Sayfa", so the workbook gets one worksheet.
    for (std::size_t i = 0; i < (sheets.empty() ? 1 : sheets.size()); ++i) {
        Sheet empty;
        const Sheet& sheet = sheets.empty() ? empty : sheets[i];
        auto name = sheet_name(sheet.name);
        // A clash is numbered from 2 and compared in lower case: "Rapor" and "RAPOR" become
        // "Rapor" and "RAPOR (2)". The base is built anew in each round because a longer number
        // leaves less room for it.
        for (int n = 2; used.contains(lower(name)); ++n) {
            auto suffix = " (" + std::to_string(n) + ")";
            auto base = sheet_name(sheet.name);
            // The suffix is ASCII, so its size is its character count; " (2)" leaves 27 of the 31
            // characters. Each pass removes one whole character: first its continuation bytes,
            // then its leading byte.
            while (utf8_length(base) + suffix.size() > LXW_SHEETNAME_MAX) {
                while (!base.empty() && (static_cast<unsigned char>(base.back()) & 0xC0) == 0x80)
                    base.pop_back();
                if (!base.empty()) base.pop_back();
            }
            name = base + suffix;
        }
        used.insert(lower(name));
        write_sheet(book.get(), sheet, name, bold);
    }
    // release() comes first because workbook_close frees the book even when it fails, and the
    // deleter must not close it again. The library assembles the file during this call, so reading
    // has to wait for it.
    auto closed = workbook_close(book.release());
    check(closed);

    std::ifstream in{file, std::ios::binary};
    if (!in) fail("çalışma kitabı okunamadı");
    std::ostringstream data;
    data << in.rdbuf();
    return data.str();
}

std::string workbook(const Sheet& sheet) {
    return workbook(std::vector<Sheet>{sheet});
}

}  // namespace kelvora::xlsx
