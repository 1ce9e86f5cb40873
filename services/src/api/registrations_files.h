#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kelvora::api::files {

// A name for one folder or file as the user gave it, made safe to store:
// control characters and the characters Windows refuses become "_", leading
// and trailing blanks and dots go. nullopt when nothing usable is left or the
// name is "." or "..". A name never contains "/".
std::optional<std::string> clean_name(std::string_view name);

// The folder path inside a student's store ("a/b"), each segment checked
// like a name; empty segments are dropped, "." and ".." refused, an absolute
// path refused. nullopt when refused.
std::optional<std::string> clean_directory(std::string_view directory);

// The student's own folder under the data folder.
std::filesystem::path student_root(const std::filesystem::path& data_dir, std::int64_t company_id,
                                   std::int64_t student_id);

// root / directory / name, after the checks above, and only when the result
// (symbolic links resolved as far as they exist) stays inside root.
std::optional<std::filesystem::path> inside(const std::filesystem::path& root, std::string_view directory,
                                            std::string_view name = {});

}  // namespace kelvora::api::files
