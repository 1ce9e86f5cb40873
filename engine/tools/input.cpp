/*
 * Turns a path from the command line into usable input in layers: bytes, then JSON, then a
 * directory. Failure travels up as nullopt, and the message is printed where the reading or
 * parsing failed, so callers need only choose an exit status.
 */
#include "input.h"
#include "api/convert.h"
#include "json_read.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace kelvora::tools {

std::optional<std::string> read_input(std::string const& path) {
    if (path == "-") {
        std::ostringstream buffer;
        buffer << std::cin.rdbuf();
        return buffer.str();
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::optional<nlohmann::json> read_json(std::string const& path, char const* what) {
    auto contents = read_input(path);
    if (!contents) {
        std::fprintf(stderr, "%s okunamadı: %s\n", what, path.c_str());
        return std::nullopt;
    }
    // A parse failure shows up as a discarded value, which must be caught before anything reads
    // from it.
    auto parsed = engine::json_read::parse(*contents);
    if (parsed.is_discarded()) {
        std::fprintf(stderr, "%s JSON olarak okunamadı: %s\n", what, path.c_str());
        return std::nullopt;
    }
    return parsed;
}

std::optional<engine::Directory> read_directory_file(std::optional<std::string> const& path) {
    // No path is a normal case and must stay distinct from nullopt, which reports a failed read.
    if (!path) return engine::Directory();
    auto stored = read_json(*path, "Rehber dosyası");
    if (!stored) return std::nullopt;
    return engine::api::read_directory(*stored);
}

}  // namespace kelvora::tools
