/*
 * Takes in batches of scanned sheets, serves them back by address, and checks references to them.
 * An upload is validated as a whole before the first file is written; files and rows of the
 * uploads table are then made in one transaction, and the answer lists the addresses in the order
 * of the request. Serving and reference checks both start from that table, so an image without a
 * committed row cannot be reached through them.
 */
#include "api/registry.h"
#include "app/app_context.h"
#include "auth/passwords.h"
#include "db/record_store.h"
#include "http/api_error.h"
#include "storage/private_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kelvora::api {

namespace {

// The error text in upload_sheets repeats this number, so the two change together.
constexpr std::size_t k_max_images = 200;

// The image type by its first bytes; the declared type is not trusted.
std::optional<std::string> image_kind(std::string_view data) {
    // The signature itself is 8 bytes long; asking for more than 8 turns away a file that holds
    // nothing else.
    if (data.size() > 8 && data.substr(0, 8) == std::string_view{"\x89PNG\r\n\x1a\n", 8}) return "png";
    // The casts matter where char is signed: there the byte 0xFF reads as -1 and would not equal
    // 0xFF.
    if (data.size() > 3 && static_cast<unsigned char>(data[0]) == 0xFF &&
        static_cast<unsigned char>(data[1]) == 0xD8 && static_cast<unsigned char>(data[2]) == 0xFF)
        return "jpg";
    return std::nullopt;
}

http::Response upload_sheets(http::Call& call) {
    auto company_id = call.company_id();
    const auto& form = call.multipart();
    auto images = form.files("images");
    if (images.empty())
        throw http::ApiError(http::ApiErrorCode::BadRequest, "Yüklenecek optik form görseli seçin.");
    if (images.size() > k_max_images)
        throw http::ApiError(http::ApiErrorCode::BadRequest, "Tek seferde en fazla 200 görsel yüklenebilir.");
    // The first pass only checks and names the images. If the 150th of 200 is not a PNG or JPEG,
    // the request fails with nothing written.
    std::vector<std::pair<std::string, std::string>> accepted;  // path, kind
    for (const auto* image : images) {
        auto kind = image_kind(image->data);
        if (!kind)
            throw http::ApiError(http::ApiErrorCode::BadRequest,
                                 "Yalnızca PNG ya da JPEG biçimindeki optik form görselleri yüklenebilir: " +
                                     image->filename.value_or(""));
        // The extension comes from the detected kind, not from the client's file name, which is
        // only echoed back in the answer.
        accepted.emplace_back(std::to_string(company_id) + "/" + auth::random_token() + "." + *kind, *kind);
    }
    auto list = nlohmann::json::array();
    auto tx = call.app.db().transaction();
    for (std::size_t i = 0; i < images.size(); ++i) {
        // `accepted` was filled in the order of `images`, one entry each, so the same index names
        // the same picture in both.
        const auto& [path, kind] = accepted[i];
        auto file = call.app.uploads_dir / path;
        std::filesystem::create_directories(file.parent_path());
        storage::write_private_file(file, images[i]->data,
                                    {.mode = 0600, .existing = storage::Existing::Keep});
        tx.prepare(
              "INSERT INTO uploads (company_id, path, content_type, size, created_at) VALUES (?, ?, ?, ?, ?)")
            .bind_all(company_id, path, kind == "png" ? "image/png" : "image/jpeg",
                      static_cast<std::int64_t>(images[i]->data.size()), db::now_iso())
            .run();
        list.push_back(
            {{"uri", "/uploads/" + path}, {"path", path}, {"name", images[i]->filename.value_or("")}});
    }
    tx.commit();
    return http::Response::json(200, list);
}

// Sheet images are fetched by <img> tags, which cannot send a token; their
// names are 256-bit random values and serve as the capability.
http::Response sheet_image(http::Call& call) {
    auto company = call.path_param("company").value_or("");
    auto name = call.path_param("name").value_or("");
    auto path = company + "/" + name;
    auto session = call.app.db().reader();
    // The exact match on a recorded path comes before the path is joined to the directory, so a
    // made-up name does not reach the file system.
    auto statement = session.prepare("SELECT content_type FROM uploads WHERE path = ?");
    statement.bind_all(path);
    if (!statement.step())
        throw http::ApiError(http::ApiErrorCode::NotFound, "Optik form görseli bulunamadı.");
    std::ifstream in{call.app.uploads_dir / path, std::ios::binary};
    std::ostringstream contents;
    contents << in.rdbuf();
    http::Response response;
    response.content_type = statement.text(0);
    response.body = contents.str();
    // Only the browser itself may keep a copy, not shared caches, and for 86400 seconds, which is
    // one day.
    response.set_header("Cache-Control", "private, max-age=86400");
    return response;
}

}  // namespace

void register_omr_uploads(http::Router& router) {
    router.post("/omr/form/upload", http::Access::Authenticated, upload_sheets, http::k_upload_body_limit);
    router.on_work_pool("POST", "/omr/form/upload");  // up to 200 synced image writes
    // Registered without the API prefix because the addresses handed out above begin directly with
    // "/uploads/".
    router.add_unprefixed(
        http::Route{"GET", "/uploads/:company/:name", http::Access::Public, sheet_image, 0});
}

// A sheet reference as a reader sends it is accepted only for a stored image.
std::optional<nlohmann::json> checked_sheet_reference(db::Database& database, const nlohmann::json& reference,
                                                      std::int64_t company_id) {
    if (!reference.is_object() || !reference.contains("path") || !reference["path"].is_string())
        return std::nullopt;
    auto path = reference["path"].get<std::string>();
    auto session = database.reader();
    auto statement = session.prepare("SELECT 1 FROM uploads WHERE path = ? AND company_id = ?");
    statement.bind_all(path, company_id);
    if (!statement.step()) return std::nullopt;
    // The reference is built anew from the path; a uri or other members sent by the client are
    // dropped.
    return nlohmann::json{{"uri", "/uploads/" + path}, {"path", path}};
}

}  // namespace kelvora::api
