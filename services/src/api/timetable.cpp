// The institution's weekly timetable (one current document with its revision,
// the earlier versions it replaced) and the uploaded timetable documents per
// class and branch.

#include "api/homework_files.h"
#include "api/lessons_common.h"
#include "api/notices.h"
#include "api/registrations_common.h"
#include "api/registry.h"
#include "app/app_context.h"
#include "auth/passwords.h"

#include "document.h"

#include <map>
#include <set>

namespace kelvora::api {

namespace {

using http::Access;
using http::Action;
using http::needs;
using http::needs_any;

// One record per institution: make_current inserts it on the first save and from then on updates
// the same record in place.
constexpr std::string_view k_current = "timetable_current";
constexpr std::string_view k_versions = "timetable_versions";
constexpr std::string_view k_documents = "timetable_documents";
// Bounds only what the history route lists. make_current deletes nothing from k_versions, so a
// version beyond the first 30 can still be restored by its id.
constexpr std::int64_t k_history_size = 30;
constexpr const char* k_conflict = "Ders programı siz düzenlerken başka biri tarafından kaydedildi.";
constexpr const char* k_changed_text = "Ders programı güncellendi";

// Gives nullopt for an institution that has not saved a timetable yet. Code that goes on to write
// must pass its transaction here, not a reader, so that the state it decides on is the state it
// replaces.
std::optional<nlohmann::json> current_of(db::Session& session, std::int64_t company_id) {
    auto rows = db::records::all(session, k_current, company_id);
    if (rows.empty()) return std::nullopt;
    return rows[0];
}

// The name is copied into the saved record as text, so the history shows it without looking the
// user up again. An unknown id gives an empty name, and trim removes the joining space when one
// half is empty.
std::string user_name(db::Session& session, std::int64_t user_id) {
    auto row = session.prepare("SELECT name, surname FROM users WHERE id = ?");
    row.bind_all(user_id);
    if (!row.step()) return "";
    return trim(row.text(0) + " " + row.text(1));
}

// The answer of a load: the stored document with its revision.
nlohmann::json loaded(const nlohmann::json& current) {
    // The revision is laid over the document's own top-level keys. The client has to send it back
    // as base_revision for its next save to be accepted.
    auto out = current.value("document", nlohmann::json::object());
    out["revision"] = current.value("revision", "");
    return out;
}

// The document a save sends, checked with the engine's own reader: its parts
// must have their stored shapes, and nothing in it may be dropped on reading.
nlohmann::json checked_document(const nlohmann::json& body, engine::ReadResult& read) {
    // The body must already be known to be an object, because value() throws on anything else.
    // Missing settings or timetables become null and fail the checks below, while missing
    // teacher_settings become an empty object.
    auto settings = body.value("settings", nlohmann::json());
    auto timetables = body.value("timetables", nlohmann::json());
    auto teachers = body.value("teacher_settings", nlohmann::json::object());
    if (!settings.is_object()) bad_request("Ders programının ayarları okunamadı.");
    if (!timetables.is_array()) bad_request("Ders programının şube programları okunamadı.");
    // The default above covers only a missing key; a key sent as null arrives here as null and is
    // treated the same way.
    if (teachers.is_null()) teachers = nlohmann::json::object();
    if (!teachers.is_object()) bad_request("Ders programının öğretmen ayarları okunamadı.");
    // Built from these three keys alone, so base_revision, notify_changes and whatever else the
    // body carries are not stored with the timetable.
    nlohmann::json document{
        {"settings", settings}, {"timetables", timetables}, {"teacher_settings", teachers}};
    // The reading goes back to the caller through the parameter, so save can compare weeks without
    // reading the new document a second time.
    read = engine::read_document(document);
    for (const auto& note : read.notes) {
        // Only these two codes mean that an entry would be lost. Other notes are let through, and
        // the document is stored as it was sent, not as the engine's model of it.
        if (note.code == "entry-dropped" || note.code == "entry-duplicate") bad_request(note.message);
    }
    return document;
}

// Brings a revision to text for the comparison in save: "abc" stays "abc" and the number 17
// becomes "17". Null, a missing value and other types become empty, which stands for having
// started without a stored timetable.
std::string revision_text(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return value.dump();
    return "";
}

// Makes the document the current one; the one it replaces goes into the history.
nlohmann::json make_current(http::Call& call, db::Session& tx, std::int64_t company_id,
                            const std::optional<nlohmann::json>& current, nlohmann::json document) {
    // Does not commit. Both writes below belong to the caller's transaction, so the old version
    // enters the history only together with the new one becoming current.
    auto by = call.identity().user_id;
    // The revision is drawn at random and not derived from the content. Restoring an old document
    // therefore also gives a new revision, and an editor still holding an earlier one gets a
    // conflict even if the two documents are equal.
    nlohmann::json record{{"document", std::move(document)},
                          {"revision", auth::random_token().substr(0, 22)},
                          {"saved_at", db::now_iso()},
                          {"saved_by", by},
                          {"saved_by_name", user_name(tx, by)}};
    // On the first save nothing is replaced, so no history entry is made.
    if (!current) return db::records::insert(tx, k_current, company_id, record);
    // The date and name copied here are those of the version being replaced, not of the person
    // replacing it; the new record carries the latter.
    db::records::insert(tx, k_versions, company_id,
                        {{"document", current->value("document", nlohmann::json::object())},
                         {"revision", current->value("revision", "")},
                         {"saved_at", current->value("saved_at", nlohmann::json())},
                         {"saved_by_name", current->value("saved_by_name", nlohmann::json())}});
    // The id comes from current, so current must have been read in this same transaction for its
    // record to be there still.
    return *db::records::update(tx, k_current, company_id, (*current)["id"].get<std::int64_t>(), record);
}

// The branch ids whose week differs between two readings.
std::set<std::string> changed_branches(const engine::Model& before, const engine::Model& after) {
    // Holds pointers into before.sections, so that model must stay alive and unchanged throughout.
    // Sections are matched by key, but the result collects section_id, and the set keeps an id
    // once even if several of its sections changed.
    std::map<std::string, const engine::Section*> old_sections;
    for (const auto& section : before.sections) old_sections[section.key] = &section;
    std::set<std::string> changed;
    for (const auto& section : after.sections) {
        auto found = old_sections.find(section.key);
        bool empty = section.grid.empty();
        // A section without a counterpart counts only if it has lessons: a newly added branch with
        // an empty grid is no change. A section found in both readings counts when the two grids
        // differ, including when one of them has become empty.
        if (found == old_sections.end() ? !empty : !(found->second->grid == section.grid))
            changed.insert(section.section_id);
        // Erasing each match leaves only the sections missing from the new reading for the loop
        // below. It has to follow the comparison, since it invalidates found.
        if (found != old_sections.end()) old_sections.erase(found);
    }
    for (const auto& [key, section] : old_sections) {
        // A branch that was removed counts as changed only if it had lessons to lose.
        if (!section->grid.empty()) changed.insert(section->section_id);
    }
    return changed;
}

// "Ders programı güncellendi" to the students and parents of the branches:
// the parent's application when its token is known, else SMS; the student by
// SMS.
void notify_branches(db::Session& tx, std::int64_t company_id, const std::set<std::string>& branches,
                     Notices& notices) {
    for (const auto& branch : branches) {
        for (const auto& student : records_where(tx, k_registrations, company_id, "class_branch", branch)) {
            // Only registrations in the state "certain" are told. A missing
            // notification_permission counts as given; a stored false leaves out the parent and
            // the student alike.
            if (student.value("state", "") != "certain" ||
                student.value("notification_permission", true) == false)
                continue;
            // Read as JSON and not with a text default, because value() would throw on a stored
            // null. A null, missing or empty token leads to the SMS branch instead.
            auto token = student.value("parent_notification_token", nlohmann::json());
            if (token.is_string() && !token.get<std::string>().empty())
                notices.push(token.get<std::string>(), k_changed_text);
            else if (auto phone = student.value("parent_phone", ""); !phone.empty())
                notices.sms(phone, k_changed_text);
            // Stands outside the choice above, so the student gets an SMS whether or not the
            // parent could be reached.
            if (auto phone = student.value("phone", ""); !phone.empty()) notices.sms(phone, k_changed_text);
        }
    }
}

http::Response load(http::Call& call) {
    auto company_id = call.company_id();
    auto session = call.app.db().reader();
    auto current = current_of(session, company_id);
    // No timetable is a normal state, answered with 200 and null, not with 404.
    return http::Response::json(200, current ? loaded(*current) : nlohmann::json(nullptr));
}

// A compare-and-swap on the revision the editor started from: the write
// happens only when the stored timetable is still that one.
http::Response save(http::Call& call) {
    auto company_id = call.company_id();
    const auto& body = call.body();
    if (!body.is_object()) bad_request("Ders programı okunamadı.");
    engine::ReadResult read;
    // Checked before the transaction is opened, so a malformed document is refused without
    // starting a write.
    auto document = checked_document(body, read);
    auto base = revision_text(body.value("base_revision", nlohmann::json()));
    bool notify = body.value("notify_changes", false) == true;
    // The current revision is read inside the transaction that writes. Read earlier, it could be
    // outdated by another save between the comparison and the write.
    auto tx = call.app.db().transaction();
    auto current = current_of(tx, company_id);
    // Without a stored timetable this is empty, so a first save passes when it sends no
    // base_revision. With "abc" stored, an empty or different base is a conflict.
    auto stored = current ? current->value("revision", "") : std::string{};
    if (base != stored) throw http::ApiError(http::ApiErrorCode::Conflict, k_conflict);
    std::set<std::string> changed;
    if (notify) {
        // A first save is compared with a fresh model, so each branch that has lessons in the new
        // document counts as changed.
        auto before = current
                          ? engine::read_document(current->value("document", nlohmann::json::object())).model
                          : engine::new_model();
        changed = changed_branches(before, read.model);
    }
    // The document is moved from here on. The comparison is not affected, because it worked on
    // read.model.
    auto saved = make_current(call, tx, company_id, current, std::move(document));
    nlohmann::json answer{{"revision", saved["revision"]}};
    if (notify) {
        Notices notices("Ders programı bildirimi");
        notify_branches(tx, company_id, changed, notices);
        // Taken before send runs, so it does not say how many messages were delivered.
        answer["notified"] = notices.count();
        // A warning from sending is only reported in the answer; the timetable is committed all
        // the same.
        if (auto warning = notices.send(tx, call.app, company_id); !warning.empty())
            answer["notice_warning"] = warning;
    }
    tx.commit();
    return http::Response::json(200, answer);
}

http::Response history(http::Call& call) {
    auto company_id = call.company_id();
    auto session = call.app.db().reader();
    db::ListQuery query;
    query.limit = k_history_size;
    query.order = db::SortOrder::Descending;
    auto list = nlohmann::json::array();
    // The documents themselves are left out of the list; the client picks a version by its id and
    // receives the content from restore.
    for (const auto& row : db::records::list(session, k_versions, company_id, query).results)
        list.push_back({{"id", row["id"]},
                        {"saved_at", row.value("saved_at", nlohmann::json())},
                        {"saved_by_name", row.value("saved_by_name", nlohmann::json())}});
    return http::Response::json(200, list);
}

http::Response restore(http::Call& call) {
    auto company_id = call.company_id();
    auto id = positive_id(call.body(), "id");
    auto tx = call.app.db().transaction();
    // A missing id and an id this institution has no version for end in the same 404.
    auto version = id ? db::records::find(tx, k_versions, company_id, *id) : std::nullopt;
    if (!version)
        throw http::ApiError(http::ApiErrorCode::NotFound, "Ders programının bu sürümü bulunamadı.");
    // The chosen version stays in the history and the replaced one joins it, so a restore can
    // itself be undone. With C current, restoring A files C and makes A's content current under a
    // new revision. Unlike save, this compares no base_revision and notifies nobody.
    auto saved = make_current(call, tx, company_id, current_of(tx, company_id),
                              version->value("document", nlohmann::json::object()));
    tx.commit();
    return http::Response::json(200, loaded(saved));
}

// Everyone the timetable may name, for showing teacher names.
http::Response people(http::Call& call) {
    auto company_id = call.company_id();
    auto session = call.app.db().reader();
    auto list = nlohmann::json::array();
    // Copies four fields only, so the rest of the employee record does not reach callers who hold
    // just a timetable or examination permission.
    for (const auto& row : db::records::all(session, "employees", company_id))
        list.push_back({{"id", row["id"]},
                        {"name", row.value("name", "")},
                        {"surname", row.value("surname", "")},
                        {"job_id", row.value("job_id", nlohmann::json())}});
    return http::Response::json(200, list);
}

// --- documents ---

std::string form_field(const http::Call& call, std::string_view key) {
    // Lets documents_update treat a multipart form and a JSON body alike: the JSON number 12 comes
    // out as the text "12". A missing field and a null both give empty text.
    if (call.request.header("content-type").starts_with("multipart/"))
        return call.multipart().field(key).value_or("");
    const auto& body = call.body();
    // The contains test must come before the lookup, because operator[] on a const JSON object is
    // undefined for a missing key.
    if (!body.is_object() || !body.contains(key) || body[key].is_null()) return "";
    return body[key].is_string() ? body[key].get<std::string>() : body[key].dump();
}

http::Response documents_list(http::Call& call) {
    auto company_id = call.company_id();
    auto session = call.app.db().reader();
    db::ListQuery query;
    // Values outside the range are ignored rather than refused, so the query keeps its default. A
    // limit of 5000 is lowered to 1000, while 0 or a negative limit leaves the default in place.
    if (auto page = call.query.integer("page"); page && *page > 0 && *page < 1'000'000) query.page = *page;
    if (auto limit = call.query.integer("limit"); limit && *limit > 0)
        query.limit = std::min<std::int64_t>(*limit, 1000);
    query.order =
        call.query.get("sortBy").value_or("") == "asc" ? db::SortOrder::Ascending : db::SortOrder::Descending;
    return http::Response::json(200, db::records::list(session, k_documents, company_id, query).envelope());
}

// Adds a document (no id) or changes one: class, branch and the file (a new
// PDF or Word file, the current address unchanged, or empty text to remove it).
http::Response documents_update(http::Call& call) {
    auto company_id = call.company_id();
    // Text that is no positive number counts as no id, so "0" adds a document. A positive id that
    // is not found is a 404 and does not fall back to adding.
    auto id = http::parse_integer(trim(form_field(call, "id")));
    auto tx = call.app.db().transaction();
    std::optional<nlohmann::json> current;
    if (id && *id > 0) {
        current = db::records::find(tx, k_documents, company_id, *id);
        if (!current) throw http::ApiError(http::ApiErrorCode::NotFound, "Ders programı bulunamadı.");
    }
    auto class_id = http::parse_integer(trim(form_field(call, "classes_id")));
    // Looked up within the caller's institution, so a class of another one is refused like a class
    // that does not exist. The branch below is handled the same way.
    auto cls = class_id ? db::records::find(tx, k_classes, company_id, *class_id) : std::nullopt;
    if (!cls) bad_request("Sınıf belirtin.");
    auto branch_id = http::parse_integer(trim(form_field(call, "classes_branch_id")));
    auto branch = branch_id ? db::records::find(tx, k_class_branches, company_id, *branch_id) : std::nullopt;
    if (!branch) bad_request("Şube belirtin.");
    // The names are copied in beside the ids, as they stand at this save.
    nlohmann::json fields{{"classes_id", *class_id},
                          {"classes", {{"id", *class_id}, {"name", cls->value("name", "")}}},
                          {"classes_branch_id", *branch_id},
                          {"classes_branch", {{"id", *branch_id}, {"name", branch->value("name", "")}}},
                          {"updated_at", db::now_iso()}};
    std::vector<const http::MultipartPart*> files;
    // A JSON request has no parts to ask for; files stays empty and the address rules below
    // decide.
    if (call.request.header("content-type").starts_with("multipart/"))
        files = call.multipart().files("document");
    if (files.size() > 1) bad_request("Tek bir doküman yükleyin.");
    if (!files.empty()) {
        fields["document"] =
            homework_files::store(call, company_id, files, homework_files::Kinds::Documents).front();
    } else {
        // With "a.pdf" stored, sending "a.pdf" keeps it, empty text removes it and "b.pdf" is
        // refused. A field left out also reads as empty, so an edit that changes only the class
        // must send the current address along. A new document has nothing to keep, so it accepts
        // no address at all.
        auto address = trim(form_field(call, "document"));
        auto kept = current ? current->value("document", nlohmann::json()) : nlohmann::json();
        if (address.empty())
            fields["document"] = nullptr;
        else if (kept.is_string() && kept.get<std::string>() == address)
            fields["document"] = address;
        else
            bad_request("Doküman adresi bu ders programına ait değil.");
    }
    nlohmann::json saved;
    if (current) {
        saved =
            *db::records::update(tx, k_documents, company_id, (*current)["id"].get<std::int64_t>(), fields);
    } else {
        // Set only when adding, and equal to updated_at at that moment.
        fields["created_at"] = fields["updated_at"];
        saved = db::records::insert(tx, k_documents, company_id, fields);
    }
    tx.commit();
    return http::Response::json(200, saved);
}

http::Response documents_delete(http::Call& call) {
    auto company_id = call.company_id();
    auto id = positive_id(call.body(), "id");
    auto tx = call.app.db().transaction();
    // The id is tested first so that an empty optional is not dereferenced; a missing id and a
    // record that was not there give the same answer.
    if (!id || !db::records::remove(tx, k_documents, company_id, *id))
        throw http::ApiError(http::ApiErrorCode::NotFound, "Ders programı bulunamadı.");
    tx.commit();
    return http::Response::json(200, {{"success", true}});
}

}  // namespace

// Tells callers where a branch is still used: in the stored week and in the uploaded documents.
// The engine keeps section ids as text, so branch 42 is compared as "42". A section counts even
// when its grid is empty, unlike in changed_branches.
TimetableUse timetable_use_of_branch(db::Session& session, std::int64_t company_id, std::int64_t branch_id) {
    TimetableUse use;
    if (auto current = current_of(session, company_id)) {
        auto read = engine::read_document(current->value("document", nlohmann::json::object()));
        auto id = std::to_string(branch_id);
        for (const auto& section : read.model.sections) {
            if (section.section_id == id) {
                use.in_week = true;
                break;
            }
        }
    }
    use.documents = count_linked(session, k_documents, company_id, "classes_branch_id", branch_id);
    return use;
}

void register_timetable(http::Router& router) {
    constexpr std::string_view area = "ROLE_LESSONS_TIMETABLE";
    // The stored week is read by the builder and by the attendance page.
    router.get("/timetable/list-new", needs_any({area, "ROLE_LESSONS_EXAMINATION"}), load);
    router.get("/timetable/people", needs_any({area, "ROLE_LESSONS_EXAMINATION"}), people);
    // The whole timetable arrives in one body, so the route takes the larger upload limit; restore
    // sends only an id and does without it.
    router.post("/timetable/create-new",
                needs_any({"ROLE_LESSONS_TIMETABLE_CREATE", "ROLE_LESSONS_TIMETABLE_EDIT"}), save,
                http::k_upload_body_limit);
    router.get("/timetable/history", needs(area), history);
    // Restoring replaces the current timetable, so it asks for the same permissions as saving,
    // whereas viewing the history needs only the area.
    router.post("/timetable/history/restore",
                needs_any({"ROLE_LESSONS_TIMETABLE_CREATE", "ROLE_LESSONS_TIMETABLE_EDIT"}), restore);
    router.get("/timetable/list", needs(area), documents_list);
    router.post("/timetable/update", needs(area, Action::Edit), documents_update, http::k_upload_body_limit);
    router.post("/timetable/delete", needs(area, Action::Delete), documents_delete);
}

}  // namespace kelvora::api
