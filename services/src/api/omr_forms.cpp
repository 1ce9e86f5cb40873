// The optical form designer and the form lists: upload a blank form, find its
// page and bubble grids, save a design (the reading template is made from it),
// calibrate with a filled sample, publish, archive.

#include "api/omr_store.h"
#include "api/registry.h"
#include "db/record_store.h"
#include "http/api_error.h"

#include <algorithm>

namespace kelvora::api {

namespace {

namespace omr = kelvora::omr;
using omr_store::Json;
using omr_store::ordered;

// Guards the designer's list and detail routes; the wizard's read routes accept the same role
// among others.
const char* const k_forms = "ROLE_OPTICAL_FORMS";

// Every handler here that takes a JSON body goes through this, so an empty body counts as an empty
// object and each handler then reports its own missing field.
Json body_of(const http::Call& call) {
    // Designs and templates keep their member order: read the body again as ordered JSON.
    auto parsed = Json::parse(call.request.body.empty() ? "{}" : call.request.body, nullptr, false);
    // With exceptions off, the parser marks bad text as discarded instead of throwing. Arrays and
    // plain values are refused too, because the callers use value() and contains(), which need an
    // object.
    if (parsed.is_discarded() || !parsed.is_object()) throw http::ApiError(http::ApiErrorCode::InvalidJson);
    return parsed;
}

// Takes the id as a JSON integer or as text, so 12 and "12" both give 12. Null, a fraction such as
// 12.5, zero and negative numbers end in BadRequest. Callers pass a null value when the member is
// missing, which lands in the same refusal.
std::int64_t form_id_of(const Json& value) {
    std::optional<std::int64_t> id;
    if (value.is_number_integer()) id = value.get<std::int64_t>();
    if (value.is_string()) id = http::parse_integer(value.get<std::string>());
    if (!id || *id <= 0) throw http::ApiError(http::ApiErrorCode::BadRequest, "Optik form belirtilmedi.");
    return *id;
}

// A missing member, a member that is not text and a value that is not an object all give an empty
// string, so callers need to test for emptiness only.
std::string text_of(const Json& body, const char* name) {
    if (!body.is_object()) return {};
    const auto found = body.find(name);
    return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The institution's own form, for a change; built-in and archived forms cannot change.
omr_store::FormRow own_form(db::Session& session, std::int64_t company_id, std::int64_t form_id) {
    auto form = omr_store::load_form(session, company_id, form_id);
    // A row without a company id is a built-in form: load_form can return it for reading, but a
    // change has to stop here.
    if (!form.company_id)
        throw http::ApiError(http::ApiErrorCode::BadRequest,
                             "Bu form Kelvora tarafından tanımlanmış ve değiştirilemez.");
    // Archived rows stay in the table, so they have to be turned away explicitly; the answer is
    // the same as in the read handlers.
    if (form.archived) throw http::ApiError(http::ApiErrorCode::NotFound, "Optik form bulunamadı.");
    return form;
}

// Counts question_area blocks and passes over other types. Areas of 20 and 10 fields beside one
// block of another type give two lessons and a total of 30. A template that is not an object, such
// as text that failed to parse, gives an empty list and 0.
Json summary_of(const Json& template_json) {
    Json lessons = Json::array();
    std::int64_t total = 0;
    if (template_json.is_object() && template_json.contains("fieldBlocks") &&
        template_json["fieldBlocks"].is_object())
        for (const auto& [key, block] : template_json["fieldBlocks"].items()) {
            if (block.value("type", "") != "question_area") continue;
            const auto count = block.value("fieldCount", std::int64_t{0});
            const auto label = block.value("label", std::string());
            // A block without a label is listed under its key in fieldBlocks, so no lesson is left
            // nameless unless the key itself is empty.
            lessons.push_back({{"name", label.empty() ? key : label}, {"questionCount", count}});
            total += count;
        }
    return {{"lessons", lessons}, {"totalQuestions", total}};
}

// COUNT(*) yields one row even when nothing matches, so the result of step() needs no check. The
// company filter matters for built-in forms, which several institutions can use: each sees its own
// number.
std::int64_t exam_count(db::Session& session, std::int64_t company_id, std::int64_t form_id) {
    auto statement = session.prepare("SELECT COUNT(*) FROM omr_exams WHERE company_id = ? AND form_id = ?");
    statement.bind_all(company_id, form_id);
    statement.step();
    return statement.int64(0);
}

// One row of usable_forms. The members stand in the order in which that function fills them by
// position, so a member added or moved here has to be added or moved there as well.
struct ListedForm {
    std::int64_t id;
    bool builtin;
    std::string name;
    std::optional<std::string> exam_type;
    // This code writes two values: 'draft' on saving and 'calibrated' on publishing.
    std::string status;
    // Empty when the column is NULL.
    std::string form_image;
    bool has_design;
    // The raw column text; designer_list parses it, while form_list has no need of it.
    std::string template_json;
    std::string updated_at;
};

// Lists the institution's own forms first and the built-in ones after them, newest id first in
// each group: "company_id IS NULL" is 0 for own rows and 1 for built-in ones, and 0 sorts first.
std::vector<ListedForm> usable_forms(db::Session& session, std::int64_t company_id, bool published_only) {
    auto statement = session.prepare(
        "SELECT id, company_id IS NULL, name, exam_type, status, form_image, design IS NOT NULL, "
        "template_json, "
        "updated_at FROM omr_forms WHERE (company_id = ? OR company_id IS NULL) AND archived_at IS NULL "
        "AND (? = 0 OR status = 'calibrated') ORDER BY company_id IS NULL, id DESC");
    // The second value switches the status filter: false is bound as 0 and makes "? = 0" true for
    // each row, while true leaves only rows whose status is 'calibrated'.
    statement.bind_all(company_id, published_only);
    std::vector<ListedForm> out;
    while (statement.step())
        out.push_back({statement.int64(0), statement.int64(1) != 0, statement.text(2),
                       statement.optional_text(3), statement.text(4), statement.optional_text(5).value_or(""),
                       statement.int64(6) != 0, statement.text(7), statement.text(8)});
    return out;
}

// An absent text becomes JSON null, so the member is still present in the answer.
Json optional_json(const std::optional<std::string>& text) {
    return text ? Json(*text) : Json();
}

http::Response designer_list(http::Call& call) {
    auto company_id = call.company_id();
    auto session = call.app.db().reader();
    Json list = Json::array();
    // Drafts are included, since this is where they are opened and finished.
    for (const auto& form : usable_forms(session, company_id, false)) {
        // Parsed without exceptions, so one unreadable template gives an empty summary for that
        // form and does not fail the whole list.
        const auto template_json = Json::parse(form.template_json, nullptr, false);
        list.push_back({{"id", form.id},
                        {"name", form.name},
                        {"status", form.status},
                        {"has_design", form.has_design},
                        {"summary", summary_of(template_json)},
                        {"exam_type", optional_json(form.exam_type)},
                        {"exam_count", exam_count(session, company_id, form.id)},
                        {"updated_at", form.updated_at},
                        {"form_image", omr_store::upload_uri(form.form_image)}});
    }
    return ordered(200, list);
}

http::Response designer_detail(http::Call& call) {
    auto company_id = call.company_id();
    auto id = call.query.integer("form_id");
    if (!id) throw http::ApiError(http::ApiErrorCode::BadRequest, "Optik form belirtilmedi.");
    auto session = call.app.db().reader();
    // Built-in forms can be opened here too; the refusal for them sits in own_form, which only the
    // changing handlers call.
    auto form = omr_store::load_form(session, company_id, *id);
    if (form.archived) throw http::ApiError(http::ApiErrorCode::NotFound, "Optik form bulunamadı.");
    Json template_json = form.template_json;
    // The design is put into a local copy of the template for the answer only. Forms without a
    // design go out with the template alone.
    if (!form.design.is_null()) template_json["design"] = form.design;
    return ordered(200, {{"id", form.id},
                         {"name", form.name},
                         {"exam_type", optional_json(form.exam_type)},
                         {"status", form.status},
                         {"calibration", form.calibration},
                         {"form_image", omr_store::upload_uri(form.form_image)},
                         {"template_json", template_json}});
}

// Turns an uploaded blank form into a straightened page that is stored as a new upload. The answer
// carries its path as normalizedPath, the member save_form looks for inside the design.
http::Response detect_page(http::Call& call) {
    auto company_id = call.company_id();
    const auto body = body_of(call);
    auto tx = call.app.db().transaction();
    const auto image = omr_store::decode_upload(
        omr_store::read_upload(call.app, tx, company_id, text_of(body, "form_image")));
    const auto page = omr::detect_page(image);
    // PNG is lossless, so later measurements on the stored page see the same pixels that
    // detect_page produced.
    const auto path = omr_store::store_image(call.app, tx, company_id, omr::encode_png(page.page), "png");
    // Committed before the answer is built, so the client never receives a path whose transaction
    // did not go through.
    tx.commit();
    return ordered(200, {{"pageDimensions", {page.page.cols, page.page.rows}},
                         {"bubbleDimensions", {page.bubble.width, page.bubble.height}},
                         {"normalizedImage", omr_store::upload_uri(path)},
                         {"normalizedPath", path},
                         {"alignment", page.alignment},
                         {"markerPath", nullptr},
                         {"pageCropped", page.page_cropped},
                         {"warnings", page.warnings}});
}

http::Response detect_region(http::Call& call) {
    auto company_id = call.company_id();
    const auto body = body_of(call);
    const auto region = body.value("region", Json());
    // A missing region arrives as null and fails the first test, so the get<double>() calls below
    // run only on four numbers.
    if (!region.is_array() || region.size() != 4 ||
        !std::all_of(region.begin(), region.end(), [](const Json& v) { return v.is_number(); }))
        throw http::ApiError(http::ApiErrorCode::BadRequest,
                             "Alan [x, y, genişlik, yükseklik] olarak verilmeli.");
    auto session = call.app.db().reader();
    const auto image = omr_store::decode_upload(
        omr_store::read_upload(call.app, session, company_id, text_of(body, "form_image")));
    // Fractions are cut off, not rounded: 120.7 becomes 120.
    const cv::Rect rect(static_cast<int>(region[0].get<double>()), static_cast<int>(region[1].get<double>()),
                        static_cast<int>(region[2].get<double>()), static_cast<int>(region[3].get<double>()));
    // Both sides need at least 15 pixels; this also refuses negative sizes.
    if (rect.width < 15 || rect.height < 15)
        throw http::ApiError(http::ApiErrorCode::BadRequest, "Seçilen alan çok küçük.");
    // The page's own bubble size, measured again on the straightened page.
    const auto page_bubble =
        omr::median_bubble(omr::find_bubbles(image, cv::Rect(0, 0, image.cols, image.rows)));
    return ordered(200, omr::detect_region(image, rect, page_bubble).to_json());
}

// Creates a form or changes an existing one, depending on form_id. The template is derived from
// the design on each save, so the two columns are written together.
http::Response save_form(http::Call& call) {
    auto company_id = call.company_id();
    const auto body = body_of(call);
    const auto name = std::string(omr::trim(text_of(body, "name")));
    if (name.empty()) throw http::ApiError(http::ApiErrorCode::BadRequest, "Form adını yazın.");
    // A missing design becomes null and is left to template_from_design to judge.
    Json design = body.value("design", Json());
    omr::FormError error;
    // Built before the transaction opens, so a design that cannot become a template is refused
    // without touching the database.
    const auto parsed = omr::template_from_design(design, error);
    if (!parsed) throw http::ApiError(http::ApiErrorCode::BadRequest, error.message);
    // Keys the designer keeps only for itself are not part of the design.
    if (design.contains("blocks"))
        for (auto& block : design["blocks"]) {
            block.erase("key");
            block.erase("confidence");
        }
    // A blank exam type is stored as NULL, which the lists give back as JSON null.
    const auto exam_type_text = std::string(omr::trim(text_of(body, "exam_type")));
    const std::optional<std::string> exam_type =
        exam_type_text.empty() ? std::nullopt : std::optional(omr::turkish_lower(exam_type_text));
    auto tx = call.app.db().transaction();
    // The image the design names must be one of the institution's own uploads.
    auto form_image = text_of(design, "normalizedPath");
    // A design without its own page path falls back on the image named in the request.
    if (form_image.empty()) form_image = text_of(body, "form_image");
    // The bytes are dropped: the call serves as a check on the path before it is written to the
    // row.
    omr_store::read_upload(call.app, tx, company_id, form_image);
    const auto template_json = omr::template_json(*parsed).dump();
    // Taken after key and confidence were erased, so the stored text and the comparison with the
    // earlier design both work without them.
    const auto design_text = design.dump();
    const auto now = db::now_iso();
    std::int64_t id = 0;
    std::string status = "draft";
    // An absent, null or empty form_id means a new form. Any other value has to be a usable id, or
    // form_id_of refuses the request.
    if (body.contains("form_id") && !body["form_id"].is_null() && body["form_id"] != "") {
        // The route lets in users with either the create or the edit role, so the exact right is
        // checked here, once it is known which of the two is happening.
        call.require(http::needs("ROLE_OPTICAL", http::Action::Edit));
        auto form = own_form(tx, company_id, form_id_of(body["form_id"]));
        id = form.id;
        // A changed design must be calibrated again before it is read with.
        const bool same = form.design == design;
        // Saving the same design, for instance to rename a form, keeps status and calibration. A
        // different one falls back to draft and the CASE below clears the calibration, which makes
        // publish refuse the form until calibrate has run again.
        status = same ? form.status : "draft";
        // The WHERE clause can do with the id alone because own_form has checked the owner inside
        // this same transaction.
        tx.prepare(
              "UPDATE omr_forms SET name = ?, exam_type = ?, form_image = ?, design = ?, template_json = ?, "
              "status = ?, calibration = CASE WHEN ? THEN calibration ELSE NULL END, updated_at = ? WHERE id "
              "= ?")
            .bind_all(name, exam_type, form_image, design_text, template_json, status, same, now, id)
            .run();
    } else {
        call.require(http::needs("ROLE_OPTICAL", http::Action::Create));
        tx.prepare(
              "INSERT INTO omr_forms (company_id, name, exam_type, status, form_image, design, "
              "template_json, "
              "created_at, updated_at) VALUES (?, ?, ?, 'draft', ?, ?, ?, ?, ?)")
            .bind_all(company_id, name, exam_type, form_image, design_text, template_json, now, now)
            .run();
        // Has to be read right after the insert, before another insert on this session could
        // change it.
        id = tx.last_insert_id();
    }
    tx.commit();
    return ordered(200, {{"id", id}, {"status", status}});
}

// Reads a filled sample with the saved template and keeps the outcome on the form. The status is
// left alone: publish is a separate step that only asks whether a calibration exists.
http::Response calibrate(http::Call& call) {
    auto company_id = call.company_id();
    const auto body = body_of(call);
    auto tx = call.app.db().transaction();
    auto form = own_form(tx, company_id, form_id_of(body.value("form_id", Json())));
    const auto sample_path = text_of(body, "sample_image");
    const auto image =
        omr_store::decode_upload(omr_store::read_upload(call.app, tx, company_id, sample_path));
    const auto layout = omr_store::form_template(form);
    const auto read = omr::read_sheet(image, layout);
    // Thrown before the overlay is stored and the row is updated, so a sample that cannot be read
    // leaves an earlier calibration in place.
    if (!read.error.empty()) throw http::ApiError(http::ApiErrorCode::BadRequest, read.error);
    const auto overlay = omr_store::store_image(call.app, tx, company_id,
                                                omr::encode_jpeg(omr::overlay(read, layout), 80), "jpg");
    const auto reading = read.to_json();
    // Replaces any earlier calibration as a whole. The answer returns just overlay and readings;
    // sample path and quality can be seen later through designer_detail.
    Json calibration = {{"overlay", omr_store::upload_uri(overlay)},
                        {"readings", reading["readings"]},
                        {"sample_image", sample_path},
                        {"quality", reading["quality"]}};
    tx.prepare("UPDATE omr_forms SET calibration = ?, updated_at = ? WHERE id = ?")
        .bind_all(calibration.dump(), db::now_iso(), form.id)
        .run();
    tx.commit();
    return ordered(200, {{"overlay", calibration["overlay"]}, {"readings", calibration["readings"]}});
}

http::Response publish(http::Call& call) {
    auto company_id = call.company_id();
    const auto body = body_of(call);
    auto tx = call.app.db().transaction();
    auto form = own_form(tx, company_id, form_id_of(body.value("form_id", Json())));
    // The gate between draft and published: calibrate fills this column and save_form empties it
    // when the design changes.
    if (form.calibration.is_null())
        throw http::ApiError(
            http::ApiErrorCode::BadRequest,
            "Önce kalibrasyon yapın: form, doldurulmuş bir örnekle doğrulanmadan yayınlanamaz.");
    tx.prepare("UPDATE omr_forms SET status = 'calibrated', updated_at = ? WHERE id = ?")
        .bind_all(db::now_iso(), form.id)
        .run();
    tx.commit();
    return ordered(200, {{"id", form.id}, {"status", "calibrated"}});
}

// Exams keep their own copy of the template, so archiving touches no result.
http::Response archive(http::Call& call) {
    auto company_id = call.company_id();
    const auto body = body_of(call);
    auto tx = call.app.db().transaction();
    auto form = own_form(tx, company_id, form_id_of(body.value("form_id", Json())));
    const auto now = db::now_iso();
    // The row is only marked. usable_forms leaves marked rows out, and own_form and the read
    // handlers answer NotFound for them.
    tx.prepare("UPDATE omr_forms SET archived_at = ?, updated_at = ? WHERE id = ?")
        .bind_all(now, now, form.id)
        .run();
    tx.commit();
    return ordered(200, {{"success", true}});
}

// The forms the exam wizard offers: published ones and the built-in ones.
http::Response form_list(http::Call& call) {
    auto company_id = call.company_id();
    auto session = call.app.db().reader();
    Json list = Json::array();
    // The status filter applies to built-in forms as well, so they too need 'calibrated' to be
    // offered.
    for (const auto& form : usable_forms(session, company_id, true))
        list.push_back({{"id", form.id},
                        {"form_name", form.name},
                        {"name", form.name},
                        {"exam_type", optional_json(form.exam_type)},
                        {"form_image", omr_store::upload_uri(form.form_image)}});
    return ordered(200, list);
}

// Gives the template without the design that designer_detail adds. Status is not looked at, so a
// draft's template is returned as well.
http::Response form_template(http::Call& call) {
    auto company_id = call.company_id();
    auto id = call.query.integer("form_id");
    if (!id) throw http::ApiError(http::ApiErrorCode::BadRequest, "Optik form belirtilmedi.");
    auto session = call.app.db().reader();
    auto form = omr_store::load_form(session, company_id, *id);
    if (form.archived) throw http::ApiError(http::ApiErrorCode::NotFound, "Optik form bulunamadı.");
    return ordered(200, {{"id", form.id}, {"name", form.name}, {"template_json", form.template_json}});
}

}  // namespace

void register_omr_forms(http::Router& router) {
    using http::Action;
    using http::needs;
    // Either role opens the detection and saving routes; save_form then asks for the one that
    // fits.
    const auto designing = http::needs_any({"ROLE_OPTICAL_CREATE", "ROLE_OPTICAL_EDIT"}, Action::Edit);
    router.get("/omr/designer/form/list", needs(k_forms), designer_list);
    router.get("/omr/designer/form/detail", needs(k_forms), designer_detail);
    router.post("/omr/designer/detect/page", designing, detect_page);
    router.post("/omr/designer/detect/region", designing, detect_region);
    router.post("/omr/designer/form/save", designing, save_form);
    router.post("/omr/designer/calibrate", needs("ROLE_OPTICAL", Action::Edit), calibrate);
    router.post("/omr/designer/publish", needs("ROLE_OPTICAL", Action::Edit), publish);
    router.post("/omr/designer/form/archive", needs("ROLE_OPTICAL", Action::Delete), archive);
    // Users who create exams need the forms without having any right to the designer.
    const auto reading = http::needs_any({"ROLE_OPTICAL_EXAMS_CREATE", "ROLE_OPTICAL_FORMS"});
    router.get("/omr/form/list", reading, form_list);
    router.get("/omr/form/template_json", reading, form_template);
}

}  // namespace kelvora::api
