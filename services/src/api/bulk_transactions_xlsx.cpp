/*
 * Builds an .xlsx workbook entirely in memory: it writes the XML parts as strings and packs them
 * into a zip archive returned as a byte string. template_workbook assembles the sheet through
 * row_xml, which labels cells with column_name and passes their text through escaped. zip_stored
 * then frames the parts, using crc32 for checksums and put16 and put32 for the little-endian
 * header fields. The parts refer to one another by path and relationship id, so a renamed part has
 * to be changed in the content types, the relationships and the archive list together.
 */
#include "api/bulk_transactions_xlsx.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace kelvora::api::bulk {

namespace {

// Table-driven CRC-32 in the reflected form zip uses. The table is built once, on the first call.
// The register starts as all ones and is inverted at the end, so empty data gives 0.
std::uint32_t crc32(std::string_view data)
{
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data)
        crc = table[(crc ^ byte) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Low byte first, as zip requires: 0x0800 goes out as the bytes 00 08.
void put16(std::string& out, std::uint16_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

// Low half first, so the signature 0x04034b50 comes out as 50 4B 03 04, the familiar "PK" opening.
void put32(std::string& out, std::uint32_t value)
{
    put16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(value >> 16));
}

// Writes each entry's local header and data to out while collecting its matching directory record,
// then appends the directory and the end record. No ZIP64 records are written, so sizes and
// offsets must fit 32 bits, and name lengths and the entry count 16 bits.
std::string zip_stored(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string out;
    std::string directory;
    for (const auto& [name, data] : entries) {
        // Taken before the local header is written, because the directory must point at the
        // header's first byte.
        auto offset = static_cast<std::uint32_t>(out.size());
        auto crc = crc32(data);
        auto size = static_cast<std::uint32_t>(data.size());
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0x0800);  // names are UTF-8
        put16(out, 0);       // stored
        put16(out, 0);
        // Day 1 in the low five bits, month 1 in the next four, zero years after 1980. A fixed
        // date keeps the output identical for identical input.
        put16(out, 0x21);  // 1980-01-01
        put32(out, crc);
        // Compressed and uncompressed size, equal because the data is stored as it is.
        put32(out, size);
        put32(out, size);
        put16(out, static_cast<std::uint16_t>(name.size()));
        put16(out, 0);
        out += name;
        out += data;

        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, 0x0800);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0x21);
        put32(directory, crc);
        put32(directory, size);
        put32(directory, size);
        put16(directory, static_cast<std::uint16_t>(name.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory += name;
    }
    // Measured before the directory is appended, as the end record needs the position where it
    // starts.
    auto directory_offset = static_cast<std::uint32_t>(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint16_t>(entries.size()));
    put16(out, static_cast<std::uint16_t>(entries.size()));
    put32(out, static_cast<std::uint32_t>(directory.size()));
    put32(out, directory_offset);
    put16(out, 0);
    return out;
}

// Works in one pass, so the ampersands it adds are not escaped again. Multi-byte UTF-8 text goes
// through unchanged.
std::string escaped(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

// Zero-based index to column letters, counting without a zero digit: 25 is Z and 26 is AA. For 27,
// n starts at 28 and gives B, then becomes 1 and gives A, so the name is AB.
std::string column_name(std::size_t index)
{
    std::string name;
    for (std::size_t n = index + 1; n > 0; n = (n - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
    return name;
}

// number is the one-based sheet row. Cells are inline strings, which need no shared strings part
// and keep values such as 007 as text; xml:space keeps their outer spaces. style indexes cellXfs
// in the styles part, and 0, the default, is left out.
std::string row_xml(std::size_t number, const std::vector<std::string>& cells, int style)
{
    std::string xml = "<row r=\"" + std::to_string(number) + "\">";
    for (std::size_t c = 0; c < cells.size(); ++c) {
        xml += "<c r=\"" + column_name(c) + std::to_string(number) + "\" t=\"inlineStr\"";
        if (style)
            xml += " s=\"" + std::to_string(style) + "\"";
        xml += "><is><t xml:space=\"preserve\">" + escaped(cells[c]) + "</t></is></c>";
    }
    return xml + "</row>";
}

}  // namespace

std::string template_workbook(const std::string& sheet_name, const std::vector<std::string>& header,
    const std::vector<std::vector<std::string>>& rows)
{
    std::string sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><cols>";
    for (std::size_t c = 0; c < header.size(); ++c)
        sheet += "<col min=\"" + std::to_string(c + 1) + "\" max=\"" + std::to_string(c + 1) + "\" width=\"24\" customWidth=\"1\"/>";
    sheet += "</cols><sheetData>" + row_xml(1, header, 1);
    // The header holds row 1, so rows[0] becomes row 2.
    for (std::size_t r = 0; r < rows.size(); ++r)
        sheet += row_xml(r + 2, rows[r], 0);
    sheet += "</sheetData></worksheet>";

    const std::string types = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "</Types>";
    const std::string rels = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
        "</Relationships>";
    const std::string workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        "<sheet name=\"" + escaped(sheet_name) + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const std::string workbook_rels = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
        "</Relationships>";
    // Header cells use the second cellXfs entry, which selects the bold font. Spreadsheet programs
    // reserve the first two fills for none and gray125, so both are declared although no cell
    // style names them.
    const std::string styles = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Arial\"/></font><font><b/><sz val=\"11\"/><name val=\"Arial\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border/></borders><cellStyleXfs count=\"1\"><xf/></cellStyleXfs>"
        "<cellXfs count=\"2\"><xf fontId=\"0\"/><xf fontId=\"1\" applyFont=\"1\"/></cellXfs></styleSheet>";
    return zip_stored({{"[Content_Types].xml", types}, {"_rels/.rels", rels}, {"xl/workbook.xml", workbook},
        {"xl/_rels/workbook.xml.rels", workbook_rels}, {"xl/styles.xml", styles}, {"xl/worksheets/sheet1.xml", sheet}});
}

}  // namespace kelvora::api::bulk
