/*
 * Turns a file name proposed by the page into one fit to suggest for saving.
 * decode_file_name_header unpacks a percent-encoded header value and gives nothing if it is
 * unusable. clean_file_name accepts that optional result, works on code points and not bytes, and
 * falls back to default_file_name when nothing usable remains. Its steps run in a fixed order:
 * drop characters, strip the front, apply the Windows rules, cut to length, encode again.
 */
#include "file_name.h"

#include "assets.h"

#include <vector>

namespace kelvora::host {

namespace {

// Expects valid UTF-8, which clean_file_name checks first; the lead byte is not verified here.
// Each further byte adds six bits: E2 82 AC gives 2, then 82 hex, then 20AC, the euro sign.
std::vector<char32_t> decode_utf8(std::string_view text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t value = length == 1   ? lead
                         : length == 2 ? (lead & 0x1F)
                         : length == 3 ? (lead & 0x0F)
                                       : (lead & 0x07);
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
            value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(value);
        i += length;
    }
    return out;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool is_control(char32_t c) {
    // Covers the ASCII controls, DEL and the range 80 to 9F hex.
    return c <= 31 || (c >= 127 && c <= 159);
}

// The set applies on every platform, not just Windows. These characters are dropped, not replaced,
// so "a/b:c.txt" becomes "abc.txt" and no path separator is left.
bool is_forbidden(char32_t c) {
    switch (c) {
        case '"':
        case '*':
        case '/':
        case ':':
        case '<':
        case '>':
        case '?':
        case '\\':
        case '|':
            return true;
        default:
            return false;
    }
}

// Unicode's White_Space property.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

void trim_white_space(std::vector<char32_t>& text) {
    std::size_t begin = 0;
    while (begin < text.size() && is_white_space(text[begin])) ++begin;
    std::size_t end = text.size();
    while (end > begin && is_white_space(text[end - 1])) --end;
    text = std::vector<char32_t>(text.begin() + static_cast<std::ptrdiff_t>(begin),
                                 text.begin() + static_cast<std::ptrdiff_t>(end));
}

#if defined(_WIN32)
char32_t ascii_upper(char32_t c) {
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

// Windows gives these names to devices in every folder, with any extension
// and with spaces before it: "nul .txt" is the null device, not a file.
bool is_reserved_on_windows(const std::vector<char32_t>& name) {
    // The stem ends at the first dot, not the last, so "nul.tar.gz" is caught too. Spaces before
    // that dot are then ignored.
    std::size_t stem_end = 0;
    while (stem_end < name.size() && name[stem_end] != '.') ++stem_end;
    while (stem_end > 0 && name[stem_end - 1] == ' ') --stem_end;
    std::u32string stem;
    for (std::size_t i = 0; i < stem_end; ++i) stem.push_back(ascii_upper(name[i]));
    if (stem == U"CON" || stem == U"PRN" || stem == U"AUX" || stem == U"NUL" || stem == U"CONIN$" ||
        stem == U"CONOUT$")
        return true;
    if (stem.size() != 4 || !(stem.starts_with(U"COM") || stem.starts_with(U"LPT"))) return false;
    char32_t digit = stem[3];
    // The superscript digits one, two and three count as device numbers as well, so "COM" followed
    // by one of them is reserved.
    return (digit >= '0' && digit <= '9') || digit == U'\u00B9' || digit == U'\u00B2' || digit == U'\u00B3';
}

// Windows drops dots and spaces at the end of a name, so "rapor." would be
// saved as "rapor"; the suggestion shows the name the file will really get.
void trim_trailing_dots_and_spaces(std::vector<char32_t>& name) {
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
}
#endif

}  // namespace

std::optional<std::string> decode_file_name_header(std::optional<std::string_view> header_value) {
    if (!header_value) return std::nullopt;
    for (char c : *header_value) {
        auto byte = static_cast<unsigned char>(c);
        // Raw bytes outside printable ASCII and tab make the whole value unusable; other
        // characters have to arrive percent-encoded.
        if (byte != '\t' && (byte < 32 || byte > 126)) return std::nullopt;
    }
    std::string decoded = percent_decode(*header_value);
    // Escapes can still form broken text: "rapor%FF" passes the check above but is rejected here.
    if (!is_valid_utf8(decoded)) return std::nullopt;
    return decoded;
}

std::string clean_file_name(std::optional<std::string_view> proposed) {
    if (!proposed || !is_valid_utf8(*proposed)) return std::string(default_file_name);

    std::vector<char32_t> name;
    for (char32_t c : decode_utf8(*proposed)) {
        // Dropping comes before trimming, because a removed character may have hidden a leading
        // dot: "/../x" becomes "..x" here and "x" below.
        if (!is_control(c) && !is_forbidden(c)) name.push_back(c);
    }
    // Dots and white space are taken off the front until neither leads, so
    // that a name of only dots and spaces (".." among them) is no name.
    for (;;) {
        // Each round can expose more. ". .. a.txt" loses one dot, then a space, then two dots,
        // then a space, and ends as "a.txt". An empty name has no dots and leaves the loop.
        trim_white_space(name);
        std::size_t dots = 0;
        while (dots < name.size() && name[dots] == '.') ++dots;
        if (dots == 0) break;
        name.erase(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(dots));
    }
#if defined(_WIN32)
    trim_trailing_dots_and_spaces(name);
    // The prefix changes the stem, so "nul .txt" becomes "_nul .txt" and no longer names a device.
    if (!name.empty() && is_reserved_on_windows(name)) name.insert(name.begin(), '_');
#endif
    if (name.empty()) return std::string(default_file_name);
    // Cutting code points before encoding cannot split a UTF-8 sequence, but the encoded name may
    // take up to four bytes for each. The end is what goes, extension included.
    if (name.size() > max_file_name_code_points) name.resize(max_file_name_code_points);
#if defined(_WIN32)
    // The cut may leave a dot or a space at the end.
    trim_trailing_dots_and_spaces(name);
    if (name.empty()) return std::string(default_file_name);
#endif

    std::string out;
    for (char32_t c : name) append_utf8(out, c);
    return out;
}

}  // namespace kelvora::host
