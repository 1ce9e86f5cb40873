/*
 * Moves sheet images between memory, the uploads directory and the uploads table, and turns
 * omr_forms rows into form values and parsed templates. An incoming image goes from read_upload to
 * decode_upload, which yields a grayscale matrix; store_image takes encoded bytes the other way
 * and returns the path that a form row keeps as its image. form_template works on the JSON that
 * load_form has already parsed, so the row is loaded first. Seeding joins both halves: it renders
 * each known built-in form, stores the picture and inserts the row.
 */
#include "api/omr_store.h"

#include "auth/passwords.h"
#include "db/record_store.h"
#include "http/api_error.h"
#include "storage/private_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kelvora::api::omr_store {

namespace omr = kelvora::omr;

http::Response ordered(int status, const Json& body) {
    http::Response response;
    response.status = status;
    // Text with invalid UTF-8 would make a strict dump throw; with replace, the bad bytes become
    // U+FFFD and the answer still goes out. The -1 keeps the JSON on one line.
    response.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
    return response;
}

std::string read_upload(app::AppContext& app, db::Session& session, std::int64_t company_id,
                        const std::string& path) {
    auto statement = session.prepare("SELECT path FROM uploads WHERE company_id = ? AND path = ?");
    statement.bind_all(company_id, path);
    // A path recorded for another company ends in the same 400 as an unknown one, so the answer
    // does not tell them apart.
    if (path.empty() || !statement.step())
        throw http::ApiError(http::ApiErrorCode::BadRequest, "Görsel bulunamadı. Görseli yeniden yükleyin.");
    // The stored path is one this service made: "<company>/<random>.<ext>".
    std::ifstream in{app.uploads_dir / statement.text(0), std::ios::binary};
    if (!in)
        throw http::ApiError(http::ApiErrorCode::BadRequest, "Görsel bulunamadı. Görseli yeniden yükleyin.");
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

cv::Mat decode_upload(const std::string& bytes) {
    omr::DecodeLimits limits;
    limits.prefer_side = 1600;
    auto decoded = omr::decode_image(bytes, limits);
    // An empty matrix is how a failed decode shows itself, and the decoder's own error text
    // becomes the client's message.
    if (decoded.gray.empty()) throw http::ApiError(http::ApiErrorCode::BadRequest, decoded.error);
    return omr::limit_side(decoded.gray, 2400);
}

std::string store_image(app::AppContext& app, db::Session& session, std::int64_t company_id,
                        const std::vector<unsigned char>& bytes, const std::string& ext) {
    if (bytes.empty()) throw http::ApiError(http::ApiErrorCode::Internal, "Görsel kaydedilemedi.");
    auto path = std::to_string(company_id) + "/" + auth::random_token() + "." + ext;
    auto file = app.uploads_dir / path;
    std::filesystem::create_directories(file.parent_path());
    // The file goes first and the row second, so a write that throws leaves no row naming a file
    // that was not written.
    storage::write_private_file(file, std::string(bytes.begin(), bytes.end()),
                                {.mode = 0600, .existing = storage::Existing::Keep});
    // Every extension but "png" is recorded as image/jpeg, so callers pass "png" or a JPEG
    // extension.
    session
        .prepare(
            "INSERT INTO uploads (company_id, path, content_type, size, created_at) VALUES (?, ?, ?, ?, ?)")
        .bind_all(company_id, path, ext == "png" ? "image/png" : "image/jpeg",
                  static_cast<std::int64_t>(bytes.size()), db::now_iso())
        .run();
    return path;
}

namespace {

// A NULL column, an empty string and broken JSON all come back as a null value. Parsing runs with
// exceptions off, so one damaged column does not keep the rest of the row from loading.
Json parse_or_null(const std::optional<std::string>& text) {
    if (!text || text->empty()) return nullptr;
    auto parsed = Json::parse(*text, nullptr, false);
    return parsed.is_discarded() ? Json() : parsed;
}

}  // namespace

FormRow load_form(db::Session& session, std::int64_t company_id, std::int64_t form_id) {
    // Built-in forms have a NULL company_id, which `= ?` can never match, hence the separate IS
    // NULL branch.
    auto statement = session.prepare(
        "SELECT id, company_id, name, exam_type, status, form_image, design, template_json, calibration, "
        "archived_at, updated_at FROM omr_forms WHERE id = ? AND (company_id = ? OR company_id IS NULL)");
    statement.bind_all(form_id, company_id);
    if (!statement.step()) throw http::ApiError(http::ApiErrorCode::NotFound, "Optik form bulunamadı.");
    FormRow row;
    row.id = statement.int64(0);
    if (!statement.is_null(1)) row.company_id = statement.int64(1);
    row.name = statement.text(2);
    row.exam_type = statement.optional_text(3);
    row.status = statement.text(4);
    row.form_image = statement.optional_text(5).value_or("");
    row.design = parse_or_null(statement.optional_text(6));
    row.template_json = parse_or_null(statement.optional_text(7));
    row.calibration = parse_or_null(statement.optional_text(8));
    // Only the fact of archiving is kept: a non-NULL archived_at means archived, whatever its
    // value.
    row.archived = !statement.is_null(9);
    row.updated_at = statement.text(10);
    return row;
}

omr::Template form_template(const FormRow& form) {
    omr::FormError error;
    auto parsed = omr::template_from_json(form.template_json, error);
    if (!parsed) throw http::ApiError(http::ApiErrorCode::BadRequest, error.message);
    return *parsed;
}

Json student_by_identity(db::Session& session, std::int64_t company_id, const std::string& tc) {
    // Counts bytes and spares the query for a partly read number, such as one with 9 characters.
    if (tc.size() != 11) return nullptr;
    // If several definite registrations share the number, the one with the highest id wins.
    auto statement = session.prepare(
        "SELECT id, json_extract(data, '$.name_lastname') FROM records WHERE collection = 'registrations' "
        "AND company_id = ? AND json_extract(data, '$.state') = 'certain' AND json_extract(data, "
        "'$.identity') = ? "
        "ORDER BY id DESC LIMIT 1");
    statement.bind_all(company_id, tc);
    if (!statement.step()) return nullptr;
    return {{"id", statement.int64(0)}, {"name_lastname", statement.optional_text(1).value_or("")}};
}

void seed_builtin_forms(app::AppContext& app) {
    struct Builtin {
        std::string_view slug;
        const char* name;
        const char* exam_type;
    };
    const Builtin known[] = {{"lgs-90", "LGS-90", "lgs"}, {"tyt-120", "TYT-120", "yks"}};
    // One transaction covers all the forms, so a design that fails to parse leaves none of the new
    // rows committed.
    auto tx = app.db().transaction();
    for (const auto& form : omr::builtin_forms()) {
        const Builtin* info = nullptr;
        for (const auto& k : known)
            if (k.slug == form.slug) info = &k;
        // A library form without an entry in `known` is skipped; it needs a slug, name and exam
        // type there to be seeded.
        if (info == nullptr) continue;
        // The name is the key that makes a second run skip the form. Changing a name in `known`
        // would therefore insert a new row beside the old one.
        auto exists = tx.prepare("SELECT 1 FROM omr_forms WHERE company_id IS NULL AND name = ?");
        exists.bind_all(std::string(info->name));
        if (exists.step()) continue;
        const auto design = Json::parse(form.design);
        omr::FormError error;
        const auto parsed = omr::template_from_design(design, error);
        if (!parsed)
            throw std::runtime_error("built-in form " + std::string(form.slug) + ": " + error.message);
        // Forms the maker defines carry no design: the designer shows them read-only.
        const auto template_json = omr::template_json(*parsed);
        // Company 0 owns these images, so their paths start with "0/".
        const auto image = store_image(app, tx, 0, omr::encode_png(omr::render_sheet(*parsed)), "png");
        const auto now = db::now_iso();
        tx.prepare(
              "INSERT INTO omr_forms (company_id, name, exam_type, status, form_image, design, "
              "template_json, "
              "created_at, updated_at) VALUES (NULL, ?, ?, 'calibrated', ?, NULL, ?, ?, ?)")
            .bind_all(std::string(info->name), std::string(info->exam_type), image, template_json.dump(), now,
                      now)
            .run();
    }
    tx.commit();
}

}  // namespace kelvora::api::omr_store
