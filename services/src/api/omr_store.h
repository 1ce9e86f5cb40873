#pragma once

// What the OMR resources share: the caller's uploaded images (always looked up
// in the uploads table for the caller's institution, never joined from what a
// request names), form rows, and answers in ordered JSON.

#include "app/app_context.h"
#include "db/database.h"
#include "http/message.h"

#include <omr/omr.h>

#include <cstdint>
#include <optional>
#include <string>

namespace kelvora::api::omr_store {

using Json = kelvora::omr::Json;

// An answer whose members keep their order (templates, readings).
http::Response ordered(int status, const Json& body);

// The stored bytes of an upload of `company_id` named by `path`; 400 with a
// Turkish message when the path is not one of the institution's uploads.
std::string read_upload(app::AppContext& app, db::Session& session, std::int64_t company_id,
                        const std::string& path);
// Decodes an upload as a sheet image (size limits, EXIF orientation). 400 when it is no image.
cv::Mat decode_upload(const std::string& bytes);
// Stores an image the service made (straightened page, overlay) as an upload
// of the institution; returns its path ("<company>/<random>.<ext>").
std::string store_image(app::AppContext& app, db::Session& session, std::int64_t company_id,
                        const std::vector<unsigned char>& bytes, const std::string& ext);
inline std::string upload_uri(const std::string& path) {
    return path.empty() ? "" : "/uploads/" + path;
}

struct FormRow {
    std::int64_t id = 0;
    std::optional<std::int64_t> company_id;  // none: built in
    std::string name;
    std::optional<std::string> exam_type;
    std::string status;
    std::string form_image;
    Json design;  // null for built-in forms
    Json template_json;
    Json calibration;  // null until calibrated
    bool archived = false;
    std::string updated_at;
};

// A form the institution may use: its own or a built-in one; 404 otherwise.
FormRow load_form(db::Session& session, std::int64_t company_id, std::int64_t form_id);
// The form's template for reading; 400 when it cannot be read.
kelvora::omr::Template form_template(const FormRow& form);

// The definite registration ({id, name_lastname}) whose identity number a
// sheet carries; null for anything but a known 11-digit number.
Json student_by_identity(db::Session& session, std::int64_t company_id, const std::string& tc);

// Seeds the built-in forms with rendered blank images, once.
void seed_builtin_forms(app::AppContext& app);

}  // namespace kelvora::api::omr_store
