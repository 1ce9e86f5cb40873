/*
 * Turns names and folder paths given by a user into paths inside one student's folder. The text is
 * checked first, character by character and segment by segment; inside then joins it to the root
 * and compares the resolved paths, which also catches symbolic links leading out. Refusal is a
 * nullopt, and nothing here creates or changes files.
 */
#include "api/registrations_files.h"

namespace kelvora::api::files {

namespace {

// Takes an unsigned char so that UTF-8 bytes from 0x80 up are not mistaken for control characters
// and pass through.
bool refused_character(unsigned char c) {
    if (c < 0x20 || c == 0x7F) return true;
    switch (c) {
        case '/':
        case '\\':
        case ':':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
            return true;
        default:
            return false;
    }
}

}  // namespace

// Characters are replaced before the ends are trimmed: " a/b?.pdf. " becomes " a_b_.pdf. " and
// then "a_b_.pdf".
std::optional<std::string> clean_name(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (unsigned char c : name) out.push_back(refused_character(c) ? '_' : static_cast<char>(c));
    auto is_trimmed = [](char c) { return c == ' ' || c == '.' || c == '\t'; };
    // Dots are trimmed only at the end, so a name such as ".notes" keeps its first one.
    std::size_t begin = 0;
    while (begin < out.size() && (out[begin] == ' ' || out[begin] == '\t')) ++begin;
    std::size_t end = out.size();
    while (end > begin && is_trimmed(out[end - 1])) --end;
    out = out.substr(begin, end - begin);
    if (out.empty() || out == "." || out == ".." || out.find_first_not_of('_') == std::string::npos)
        return std::nullopt;
    if (out.size() > 200) out.resize(200);
    return out;
}

// An empty result is valid and means the root itself; only nullopt is a refusal.
std::optional<std::string> clean_directory(std::string_view directory) {
    if (!directory.empty() && (directory.front() == '/' || directory.front() == '\\')) return std::nullopt;
    std::string out;
    std::size_t start = 0;
    // The bound includes size() so that empty text and a trailing slash give one last empty
    // segment, which is skipped: "a//b/" yields "a/b".
    while (start <= directory.size()) {
        auto slash = directory.find('/', start);
        auto segment =
            directory.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (!segment.empty()) {
            if (segment == "." || segment == ".." || segment.find('\\') != std::string_view::npos)
                return std::nullopt;
            auto cleaned = clean_name(segment);
            // A folder segment is refused where clean_name would alter it, not repaired, so a
            // request never lands in another folder than the one it named.
            if (!cleaned || *cleaned != segment) return std::nullopt;
            out += out.empty() ? "" : "/";
            out += *cleaned;
        }
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return out;
}

std::filesystem::path student_root(const std::filesystem::path& data_dir, std::int64_t company_id,
                                   std::int64_t student_id) {
    return data_dir / "student-files" / std::to_string(company_id) / std::to_string(student_id);
}

std::optional<std::filesystem::path> inside(const std::filesystem::path& root, std::string_view directory,
                                            std::string_view name) {
    auto dir = clean_directory(directory);
    if (!dir) return std::nullopt;
    auto path = root;
    if (!dir->empty()) path /= *dir;
    if (!name.empty()) {
        auto cleaned = clean_name(name);
        if (!cleaned) return std::nullopt;
        path /= *cleaned;
    }
    std::error_code ec;
    // The weak form accepts parts that do not exist yet, such as the root before a first upload.
    auto real_root = std::filesystem::weakly_canonical(root, ec);
    if (ec) return std::nullopt;
    auto real_path = std::filesystem::weakly_canonical(path, ec);
    if (ec) return std::nullopt;
    // Compares whole path components, not characters, so a root ending in "12" does not match a
    // path through "123".
    auto [root_end, unused] =
        std::mismatch(real_root.begin(), real_root.end(), real_path.begin(), real_path.end());
    (void)unused;
    if (root_end != real_root.end()) return std::nullopt;
    // Returns the joined path and not the resolved one, so a link stays a link for the caller.
    return path;
}

}  // namespace kelvora::api::files
