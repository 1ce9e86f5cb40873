/*
 * Serves a student's file store over HTTP: listing, new folders, uploads, deletion and downloads,
 * all done directly on the disk. Each handler takes the company and student ids, has checked_root
 * confirm the student against the database and give the root folder, then turns the caller's text
 * into a path through resolved, which refuses whatever would leave that root. A failed check does
 * not return, so the code after it can count on it. The handlers share no state in memory; what
 * one request leaves for the next is on the disk.
 */
#include "api/registrations_common.h"
#include "api/registrations_files.h"
#include "app/app_context.h"
#include "storage/private_file.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>

namespace kelvora::api {

namespace {

namespace fs = std::filesystem;

// The refusal text in upload_files spells out 50 as well, so the two must change together.
constexpr std::size_t k_max_files = 50;

// Lets one handler take its fields from a query string, a multipart form or another kind of body.
// A missing field reads as "", the same as an empty one, so callers test for emptiness where a
// field is required.
std::string field_text(const http::Call& call, std::string_view key) {
    if (call.request.method == "GET") return call.query.get(key).value_or("");
    if (call.request.header("content-type").starts_with("multipart/"))
        return call.multipart().field(key).value_or("");
    return text_field(call.body(), key).value_or("");
}

// The student's folder after checking that the student is the institution's.
fs::path checked_root(http::Call& call, std::int64_t company_id, std::int64_t student_id) {
    // The reader session is local, so it ends here and is not held while files are read or
    // written.
    auto session = call.app.db().reader();
    (void)live_registration(session, company_id, student_id);
    return files::student_root(call.app.options.data_dir, company_id, student_id);
}

// Without a name the result is the folder itself, and root when the directory is empty too.
// Handlers that need a name must therefore test for it first. The dereference relies on
// bad_request not returning.
fs::path resolved(const fs::path& root, std::string_view directory, std::string_view name = {}) {
    auto path = files::inside(root, directory, name);
    if (!path) bad_request("Geçersiz klasör ya da dosya adı.");
    return *path;
}

// UTC time of the last change. A time that cannot be read gives "" so that one entry does not fail
// the whole listing.
std::string modified_text(const fs::path& path) {
    std::error_code ec;
    auto when = fs::last_write_time(path, ec);
    if (ec) return {};
    // The file clock may have another epoch and tick length than the system clock, so the time is
    // converted and cast before it becomes a time_t.
    auto seconds = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            std::chrono::file_clock::to_sys(when)));
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// Works byte by byte, so a UTF-8 letter becomes several escapes: "ş" (C5 9F) gives "%C5%9F". A "/"
// is escaped too, as "%2F".
std::string percent_encoded(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // The byte must be unsigned: as a negative char, c >> 4 would index in front of hex.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

http::Response list_files(http::Call& call) {
    auto company_id = call.company_id();
    auto student_id = student_id_of(call);
    auto root = checked_root(call, company_id, student_id);
    auto directory = field_text(call, "directory");
    auto folder = resolved(root, directory);
    auto search = ascii_lower(trim(field_text(call, "search")));
    // Cannot be empty here, since resolved has already put the same text through clean_directory.
    // The cleaned form goes into the links, so "a//b/" appears there as "a/b".
    auto clean_dir = *files::clean_directory(directory);
    auto host = call.request.header("host");
    auto list = nlohmann::json::array();
    std::error_code ec;
    // A student's folder exists only after the first upload or created folder, so a missing one is
    // an empty list and not an error.
    if (!fs::is_directory(folder, ec)) return http::Response::json(200, list);
    std::vector<fs::directory_entry> entries;
    for (const auto& entry : fs::directory_iterator(folder, ec)) entries.push_back(entry);
    // Directory order is unspecified, so the entries are collected and sorted: folders first, then
    // by name in byte order, which puts "B" before "a".
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        if (a.is_directory() != b.is_directory()) return a.is_directory();
        return a.path().filename() < b.path().filename();
    });
    for (const auto& entry : entries) {
        auto name = entry.path().filename().string();
        // Only ASCII letters are folded: "ODEV" finds "odev.pdf", but "Ö" does not find "ö".
        if (!search.empty() && ascii_lower(name).find(search) == std::string::npos) continue;
        nlohmann::json row{{"name", name},
                           {"isDirectory", entry.is_directory()},
                           {"lastModified", modified_text(entry.path())}};
        if (!entry.is_directory()) {
            row["size"] = static_cast<std::int64_t>(entry.file_size(ec));
            auto relative = clean_dir.empty() ? name : clean_dir + "/" + name;
            // The path is relative to the student's root and escaped, so that a "&" or "#" in a
            // file name does not end the parameter. The route and parameter names must match what
            // download reads.
            row["url"] = "https://" + std::string{host} +
                         "/v1/file-manager/download?company_id=" + std::to_string(company_id) +
                         "&student_id=" + std::to_string(student_id) + "&path=" + percent_encoded(relative);
        }
        list.push_back(std::move(row));
    }
    return http::Response::json(200, list);
}

http::Response create_folder(http::Call& call) {
    auto company_id = call.company_id();
    auto student_id = student_id_of(call);
    auto root = checked_root(call, company_id, student_id);
    auto name = field_text(call, "folder_name");
    // With an empty name, resolved would return the parent folder instead of a new one.
    if (trim(name).empty()) bad_request("Lütfen klasör adını belirtin.");
    auto parent = resolved(root, field_text(call, "directory"));
    std::error_code ec;
    // The root is exempt because it may not exist yet; create_directories below then makes it
    // along with the new folder. The comparison works because files::inside returns root unchanged
    // for an empty directory.
    if (!fs::is_directory(parent, ec) && parent != root)
        throw http::ApiError(http::ApiErrorCode::NotFound, "Klasör bulunamadı.");
    auto folder = resolved(root, field_text(call, "directory"), name);
    // create_directories reports no error for a folder that already exists, so the clash needs its
    // own test. It is made on the cleaned name: "a/b" is looked up and created as "a_b".
    if (fs::exists(folder, ec))
        throw http::ApiError(http::ApiErrorCode::Conflict, "Bu adla bir klasör ya da dosya zaten var.");
    fs::create_directories(folder, ec);
    if (ec) throw http::ApiError(http::ApiErrorCode::Internal);
    return http::Response::json(200, {{"success", true}});
}

http::Response upload_files(http::Call& call) {
    auto company_id = call.company_id();
    auto student_id = student_id_of(call);
    auto root = checked_root(call, company_id, student_id);
    auto form = call.multipart();
    auto documents = form.files("documents");
    if (documents.empty()) bad_request("Doküman ekleyin.");
    if (documents.size() > k_max_files) bad_request("Tek seferde en fazla 50 dosya yüklenebilir.");
    auto directory = form.field("directory").value_or("");
    auto folder = resolved(root, directory);
    // Every name is checked before anything is written.
    std::vector<fs::path> targets;
    for (const auto* document : documents) {
        auto name = files::clean_name(document->filename.value_or(""));
        if (!name) bad_request("Geçersiz dosya adı: " + document->filename.value_or(""));
        targets.push_back(resolved(root, directory, *name));
    }
    std::error_code ec;
    // Makes all missing levels, root included, so unlike create_folder an upload may name a folder
    // that does not exist yet.
    fs::create_directories(folder, ec);
    for (std::size_t i = 0; i < documents.size(); ++i) {
        // targets was filled in the order of documents, so the same index pairs a path with its
        // data.
        if (fs::is_directory(targets[i], ec))
            throw http::ApiError(http::ApiErrorCode::Conflict,
                                 "Bu adla bir klasör zaten var: " + targets[i].filename().string());
        storage::write_private_file(targets[i], documents[i]->data);
    }
    return http::Response::json(200, {{"success", true}});
}

http::Response delete_entry(http::Call& call) {
    auto company_id = call.company_id();
    auto student_id = student_id_of(call);
    auto root = checked_root(call, company_id, student_id);
    // Must come before resolved: an empty name would make the target the directory itself, or the
    // student's whole root.
    if (trim(field_text(call, "folder_name")).empty())
        bad_request("Silinecek klasör ya da dosyayı belirtin.");
    auto target = resolved(root, field_text(call, "directory"), field_text(call, "folder_name"));
    std::error_code ec;
    // symlink_status looks at a link and not at what it points to, so a link with a missing target
    // still counts as existing.
    if (!fs::exists(fs::symlink_status(target, ec)))
        throw http::ApiError(http::ApiErrorCode::NotFound, "Klasör veya dosya bulunamadı.");
    // Takes a folder with everything in it; a symbolic link is removed without following it.
    fs::remove_all(target, ec);
    if (ec) throw http::ApiError(http::ApiErrorCode::Internal);
    return http::Response::json(200, {{"success", true}});
}

http::Response download(http::Call& call) {
    auto company_id = call.company_id();
    auto student_id = student_id_of(call);
    auto root = checked_root(call, company_id, student_id);
    auto path = call.query.get("path").value_or("");
    // Splits at the last slash: "a/b/c.pdf" gives directory "a/b" and name "c.pdf"; without a
    // slash the whole text is the name.
    auto slash = path.rfind('/');
    auto directory = slash == std::string::npos ? std::string{} : path.substr(0, slash);
    auto name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto file = resolved(root, directory, name);
    std::error_code ec;
    // Also answers an empty path or one ending in "/", which resolve to a folder.
    if (!fs::is_regular_file(file, ec))
        throw http::ApiError(http::ApiErrorCode::NotFound, "Dosya bulunamadı.");
    std::ifstream in(file, std::ios::binary);
    std::ostringstream data;
    // The whole file is held in memory before the response goes out.
    data << in.rdbuf();
    http::Response response;
    response.content_type = "application/octet-stream";
    response.body = data.str();
    // The filename* form takes percent-encoded UTF-8, which keeps Turkish letters while the header
    // stays ASCII.
    response.set_header("content-disposition", "attachment; filename*=UTF-8''" + percent_encoded(name));
    return response;
}

}  // namespace

// The routes check the right to the area and action; whether the student belongs to the company is
// checked later, in checked_root.
void register_registration_files(http::Router& router) {
    router.get("/file-manager/list", http::needs(k_registrations_area), list_files);
    router.post("/file-manager/create", http::needs(k_registrations_area, http::Action::Create),
                create_folder);
    router.post("/file-manager/files-create", http::needs(k_registrations_area, http::Action::Create),
                upload_files, http::k_upload_body_limit);
    // Must repeat the method and path of the route above exactly.
    router.on_work_pool("POST", "/file-manager/files-create");  // up to 50 synced file writes
    router.post("/file-manager/files-delete", http::needs(k_registrations_area, http::Action::Delete),
                delete_entry);
    router.get("/file-manager/download", http::needs(k_registrations_area), download);
}

}  // namespace kelvora::api
