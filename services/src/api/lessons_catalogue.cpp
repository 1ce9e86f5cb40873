/*
 * Serves the list, create, update and delete requests for an institution's classes, class branches
 * and lessons. A write takes the company id from the call, does its lookups and changes on one
 * transaction and commits last, so an exception on the way skips the commit. Renaming a class or
 * branch also rewrites the name copied into student registrations, and a delete is refused while
 * counted uses remain. The handlers sit in the unnamed namespace, while the functions after it
 * have external linkage, and register_lessons_catalogue binds the handlers to their routes.
 */
#include "api/lessons_common.h"
#include "api/registrations_common.h"
#include "app/app_context.h"

#include <vector>

namespace kelvora::api {

namespace {

// Both limits are compared with utf8_length, not with the byte size of the string. The refusal
// messages spell out 15 and 100 as literal text, so changing a limit means changing its message
// too.
constexpr std::size_t k_shortcode_limit = 15;
constexpr std::size_t k_name_limit = 100;

http::Response ok() {
    return http::Response::json(200, {{"success", true}});
}

// Trims before both checks, so a value of spaces alone is refused with the caller's message, and
// surrounding spaces neither count towards the limit nor reach the stored record.
std::string required_text(const nlohmann::json& body, std::string_view key, const char* missing) {
    auto text = trim(text_field(body, key).value_or(""));
    if (text.empty()) bad_request(missing);
    if (utf8_length(text) > k_name_limit) bad_request("En fazla 100 karakter belirtebilirsiniz.");
    return text;
}

// Looks the record up by the body's "id" within the given company. A missing or unusable id and an
// id that matches nothing end in the same NotFound error, so callers can read the returned record
// without a check.
nlohmann::json record_or_404(db::Session& session, std::string_view collection, std::int64_t company_id,
                             const nlohmann::json& body, const char* missing) {
    auto id = positive_id(body, "id");
    auto record = id ? db::records::find(session, collection, company_id, *id) : std::nullopt;
    if (!record) throw http::ApiError(http::ApiErrorCode::NotFound, missing);
    return *record;
}

// "12 öğrenci, 2 ödev ve 5 yoklama" from the non-zero counts.
std::string usage_list(const std::vector<std::pair<std::int64_t, const char*>>& uses) {
    // Zero counts are dropped first, so the separators depend only on what is left. When nothing
    // is left the result is an empty string, which the delete handlers take as permission to go
    // on.
    std::vector<std::string> parts;
    for (const auto& [count, noun] : uses) {
        if (count > 0) parts.push_back(std::to_string(count) + " " + noun);
    }
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The last part is joined with " ve " and the earlier ones with a comma. With three parts,
        // i = 1 adds ", " and i = 2 adds " ve "; with two parts, i = 1 is already the last and
        // adds " ve ".
        if (i) out += i + 1 == parts.size() ? " ve " : ", ";
        out += parts[i];
    }
    return out;
}

// Leaves by exception, so in the delete handlers neither the remove nor the commit after the call
// is reached.
[[noreturn]] void refuse_delete(const std::string& what, const std::string& uses, const std::string& advice) {
    throw http::ApiError(http::ApiErrorCode::BadRequest, what + " silinemez: " + uses + " bağlı. " + advice);
}

std::int64_t roll_calls_of_branch(db::Session& session, std::int64_t company_id, std::int64_t branch_id) {
    // Roll calls are counted from a table of their own, which count_linked does not read. There is
    // no state filter here, so each matching row counts.
    auto rows =
        session.prepare("SELECT COUNT(*) FROM roll_calls WHERE company_id = ? AND classes_branch_id = ?");
    rows.bind_all(company_id, branch_id);
    rows.step();
    return rows.int64(0);
}

// --- classes: the institution travels as classes_id ---

http::Response classes_list(http::Call& call) {
    auto company_id = call.company_id();
    auto session = call.app.db().reader();
    return http::Response::json(200, db::records::all(session, k_classes, company_id));
}

http::Response class_create(http::Call& call) {
    // In the class writes "classes_id" names the institution; the class itself is identified by
    // "id" in the body.
    auto company_id = call.company_id("classes_id");
    auto name = required_text(call.body(), "name", "Sınıf adı belirtin.");
    auto tx = call.app.db().transaction();
    auto created = db::records::insert(tx, k_classes, company_id, {{"name", name}});
    tx.commit();
    return http::Response::json(200, created);
}

http::Response class_update(http::Call& call) {
    auto company_id = call.company_id("classes_id");
    const auto& body = call.body();
    auto name = required_text(body, "name", "Sınıf adı belirtin.");
    auto tx = call.app.db().transaction();
    // Finding the class on the same transaction comes first: it turns an unknown id into a 404
    // before anything is written, and it is what lets the result of update be dereferenced at the
    // end.
    auto current = record_or_404(tx, k_classes, company_id, body, "Sınıf bulunamadı.");
    auto id = current["id"].get<std::int64_t>();
    auto updated = db::records::update(tx, k_classes, company_id, id, {{"name", name}});
    // Students and applications keep the class name beside its id for their lists.
    for (auto& student : records_where(tx, k_registrations, company_id, "class", std::to_string(id)))
        db::records::update(tx, k_registrations, company_id, student["id"].get<std::int64_t>(),
                            {{"classes", {{"id", id}, {"name", name}}}});
    tx.commit();
    return http::Response::json(200, *updated);
}

http::Response class_delete(http::Call& call) {
    auto company_id = call.company_id("classes_id");
    auto tx = call.app.db().transaction();
    auto current = record_or_404(tx, k_classes, company_id, call.body(), "Sınıf bulunamadı.");
    auto id = current["id"].get<std::int64_t>();
    // Exam and other applications are added into one figure because the user sees both as
    // "başvuru": 2 of one and 3 of the other read "5 başvuru". The counts run on the transaction
    // that later removes the class.
    auto uses = usage_list({{count_linked(tx, k_class_branches, company_id, "classes_id", id), "şube"},
                            {count_linked(tx, k_registrations, company_id, "class", id), "öğrenci"},
                            {count_linked(tx, k_homeworks, company_id, "classes_id", id), "ödev"},
                            {count_linked(tx, "exam_applications", company_id, "classes_id", id) +
                                 count_linked(tx, "other_applications", company_id, "classes_id", id),
                             "başvuru"}});
    if (!uses.empty())
        refuse_delete("\"" + current.value("name", "") + "\" sınıfı", uses,
                      "Önce bunları silin ya da başka bir sınıfa taşıyın.");
    db::records::remove(tx, k_classes, company_id, id);
    tx.commit();
    return ok();
}

// --- branches: the institution travels as classes_branch_id ---

http::Response branches_list(http::Call& call) {
    auto company_id = call.company_id();
    auto session = call.app.db().reader();
    auto classes = db::records::all(session, k_classes, company_id);
    auto branches = db::records::all(session, k_class_branches, company_id);
    for (auto& branch : branches) {
        // The stored class id is read through json_integer, and a branch without a usable one
        // matches no class. Its "class" then stays null, as it does when the id is not among the
        // company's classes, so the key is present in either case.
        auto class_id = http::json_integer(branch.value("classes_id", nlohmann::json()));
        branch["class"] = nullptr;
        for (const auto& cls : classes) {
            if (class_id && cls["id"] == *class_id)
                branch["class"] = {{"id", cls["id"]}, {"name", cls["name"]}};
        }
    }
    return http::Response::json(200, branches);
}

// Builds the stored fields for both create and update. The class is looked up under the same
// company, so a branch cannot be attached to another institution's class. The class is checked
// before the name, which decides the message when both are wrong.
nlohmann::json branch_fields(db::Session& session, std::int64_t company_id, const nlohmann::json& body) {
    auto class_id = positive_id(body, "classes_id");
    // A class can only be found when class_id holds a value, so the check on cls also covers the
    // later dereference of class_id.
    auto cls = class_id ? db::records::find(session, k_classes, company_id, *class_id) : std::nullopt;
    if (!cls) bad_request("Sınıf belirtin.");
    auto name = required_text(body, "name", "Şube adı belirtin.");
    return {{"name", name}, {"classes_id", *class_id}};
}

// Here "classes_branch_id" carries the institution, while "classes_id" in the body is the real
// parent class read by branch_fields. The class check and the insert share one transaction.
http::Response branch_create(http::Call& call) {
    auto company_id = call.company_id("classes_branch_id");
    auto tx = call.app.db().transaction();
    auto created =
        db::records::insert(tx, k_class_branches, company_id, branch_fields(tx, company_id, call.body()));
    tx.commit();
    return http::Response::json(200, created);
}

http::Response branch_update(http::Call& call) {
    auto company_id = call.company_id("classes_branch_id");
    const auto& body = call.body();
    auto tx = call.app.db().transaction();
    auto current = record_or_404(tx, k_class_branches, company_id, body, "Şube bulunamadı.");
    auto id = current["id"].get<std::int64_t>();
    auto fields = branch_fields(tx, company_id, body);
    // Fetched once for two purposes: to count the students who block a change of class, and to
    // receive the new branch name further down.
    auto students = records_where(tx, k_registrations, company_id, "class_branch", std::to_string(id));
    // A stored branch with no readable class id compares as 0. Since branch_fields yields only
    // positive ids, such a branch counts as changing class and goes through the student check.
    if (fields["classes_id"] !=
        http::json_integer(current.value("classes_id", nlohmann::json())).value_or(0)) {
        std::int64_t live = 0;
        // A registration without a "state" counts as live. With three students of whom one is
        // deleted, live is 2 and the move is refused; if all three are deleted, it goes ahead.
        for (const auto& student : students) live += student.value("state", "") != "deleted";
        if (live > 0)
            bad_request("Şubede kayıtlı " + std::to_string(live) +
                        " öğrenci var; sınıfı değiştirmeden önce öğrencileri başka bir şubeye taşıyın.");
    }
    auto updated = db::records::update(tx, k_class_branches, company_id, id, fields);
    // Deleted registrations are not skipped here, so they receive the new branch name as well.
    for (auto& student : students)
        db::records::update(tx, k_registrations, company_id, student["id"].get<std::int64_t>(),
                            {{"classes_branch", {{"id", id}, {"name", fields["name"]}}}});
    tx.commit();
    return http::Response::json(200, *updated);
}

http::Response branch_delete(http::Call& call) {
    auto company_id = call.company_id("classes_branch_id");
    auto tx = call.app.db().transaction();
    auto current = record_or_404(tx, k_class_branches, company_id, call.body(), "Şube bulunamadı.");
    auto id = current["id"].get<std::int64_t>();
    // Timetable use comes in two forms: in_week is a yes or no and is turned into a count of 1 or
    // 0 so that usage_list can print or drop it, while documents is already a number.
    auto timetable = timetable_use_of_branch(tx, company_id, id);
    auto uses = usage_list({{count_linked(tx, k_registrations, company_id, "class_branch", id), "öğrenci"},
                            {count_linked(tx, k_homeworks, company_id, "classes_branch_id", id), "ödev"},
                            {roll_calls_of_branch(tx, company_id, id), "yoklama"},
                            {timetable.in_week ? 1 : 0, "haftalık ders programı"},
                            {timetable.documents, "ders programı dokümanı"}});
    if (!uses.empty()) {
        std::string advice = "Önce öğrencileri başka bir şubeye taşıyın, ödevleri ve yoklamaları silin.";
        // The timetable advice is added only when the timetable is among the reasons, so a branch
        // blocked by students alone is not told to change it.
        if (timetable.in_week || timetable.documents > 0)
            advice += " Şubeyi ders programından çıkarın ve şubenin ders programı dokümanlarını silin.";
        refuse_delete("\"" + current.value("name", "") + "\" şubesi", uses, advice);
    }
    db::records::remove(tx, k_class_branches, company_id, id);
    tx.commit();
    return ok();
}

// --- lessons: the institution travels as company_id ---

nlohmann::json lesson_fields(const nlohmann::json& body) {
    // The short code is checked before the name, so a body lacking both is answered with the short
    // code message. Trimming comes before the empty and length checks, as in required_text.
    auto shortcode = trim(text_field(body, "shortcode").value_or(""));
    if (shortcode.empty()) bad_request("Ders kısa kodu belirtin.");
    if (utf8_length(shortcode) > k_shortcode_limit) bad_request("En fazla 15 karakter belirtebilirsiniz.");
    auto name = required_text(body, "name", "Ders adı belirtin.");
    return {{"name", name}, {"shortcode", shortcode}};
}

http::Response lessons_list(http::Call& call) {
    auto company_id = call.company_id();
    auto session = call.app.db().reader();
    return http::Response::json(200, db::records::all(session, k_lessons, company_id));
}

http::Response lesson_create(http::Call& call) {
    auto company_id = call.company_id();
    auto fields = lesson_fields(call.body());
    auto tx = call.app.db().transaction();
    auto created = db::records::insert(tx, k_lessons, company_id, fields);
    tx.commit();
    return http::Response::json(200, created);
}

http::Response lesson_update(http::Call& call) {
    auto company_id = call.company_id();
    const auto& body = call.body();
    // The text fields need no database, so they are checked before the transaction opens. An
    // invalid body is therefore reported ahead of an unknown lesson id.
    auto fields = lesson_fields(body);
    auto tx = call.app.db().transaction();
    auto current = record_or_404(tx, k_lessons, company_id, body, "Ders bulunamadı.");
    auto updated = db::records::update(tx, k_lessons, company_id, current["id"].get<std::int64_t>(), fields);
    tx.commit();
    return http::Response::json(200, *updated);
}

http::Response lesson_delete(http::Call& call) {
    auto company_id = call.company_id();
    auto tx = call.app.db().transaction();
    auto current = record_or_404(tx, k_lessons, company_id, call.body(), "Ders bulunamadı.");
    auto id = current["id"].get<std::int64_t>();
    // Homework is the only use that blocks deleting a lesson. Homework marked deleted is left out
    // by count_linked and does not hold the lesson back.
    auto uses = usage_list({{count_linked(tx, k_homeworks, company_id, "lessons_id", id), "ödev"}});
    if (!uses.empty())
        refuse_delete("\"" + current.value("name", "") + "\" dersi", uses,
                      "Önce bu dersin ödevlerini silin.");
    db::records::remove(tx, k_lessons, company_id, id);
    tx.commit();
    return ok();
}

}  // namespace

// Gives an id only when it is an integer above zero. A body that is not an object, an absent key,
// zero and a negative number all come back as nullopt, leaving the choice of error to the caller.
std::optional<std::int64_t> positive_id(const nlohmann::json& body, std::string_view key) {
    if (!body.is_object()) return std::nullopt;
    auto it = body.find(key);
    if (it == body.end()) return std::nullopt;
    // A reference may be sent bare or as an object with an id: {"classes_id": 5} and
    // {"classes_id": {"id": 5}} both give 5.
    auto id =
        it->is_object() && it->contains("id") ? http::json_integer((*it)["id"]) : http::json_integer(*it);
    if (!id || *id <= 0) return std::nullopt;
    return id;
}

// Resolves a branch named under any body key, limited to the given company. Unlike record_or_404,
// it reports a missing branch through bad_request, since here the branch is a field of the request
// and not its target.
nlohmann::json branch_of(db::Session& session, std::int64_t company_id, const nlohmann::json& body,
                         std::string_view key) {
    auto id = positive_id(body, key);
    auto branch = id ? db::records::find(session, k_class_branches, company_id, *id) : std::nullopt;
    if (!branch) bad_request("Şube bulunamadı.");
    return *branch;
}

// Counts a company's records in one collection whose field holds the given id, leaving out those
// marked deleted. The delete checks rest on this, so a wrong collection or field name would count
// 0 and let the delete through.
std::int64_t count_linked(db::Session& session, std::string_view collection, std::int64_t company_id,
                          std::string_view field, std::int64_t value) {
    // Fields are stored one per row, so the state sits in a sibling row with the same record_id.
    // NOT EXISTS also keeps records that have no state row: of five matches with two marked
    // deleted, the result is 3.
    auto rows = session.prepare(
        "SELECT COUNT(*) FROM record_fields f WHERE f.collection = ? AND f.company_id = ? AND f.name = ? AND "
        "f.value = ? AND NOT EXISTS (SELECT 1 FROM record_fields s WHERE s.record_id = f.record_id AND "
        "s.name = 'state' AND s.value = 'deleted')");
    // The value column is compared as text, so the id is bound as its decimal string.
    rows.bind_all(collection, company_id, field, std::to_string(value));
    rows.step();
    return rows.int64(0);
}

// Reading the lists takes only a signed-in user, because those routes ask for no role. Each write
// asks for the role of its own area together with the matching action, so rights to create, edit
// and delete can be given separately.
void register_lessons_catalogue(http::Router& router) {
    using http::Access;
    using http::Action;
    using http::needs;
    router.get("/classes/list", Access::Authenticated, classes_list);
    router.post("/classes/create", needs("ROLE_LESSONS_CLASSES", Action::Create), class_create);
    router.post("/classes/update", needs("ROLE_LESSONS_CLASSES", Action::Edit), class_update);
    router.post("/classes/delete", needs("ROLE_LESSONS_CLASSES", Action::Delete), class_delete);
    router.get("/classesBranch/list", Access::Authenticated, branches_list);
    router.post("/classesBranch/create", needs("ROLE_LESSONS_BRANCH", Action::Create), branch_create);
    router.post("/classesBranch/update", needs("ROLE_LESSONS_BRANCH", Action::Edit), branch_update);
    router.post("/classesBranch/delete", needs("ROLE_LESSONS_BRANCH", Action::Delete), branch_delete);
    router.get("/lessons-management/list", Access::Authenticated, lessons_list);
    router.post("/lessons-management/create", needs("ROLE_LESSONS_MANAGEMENT", Action::Create),
                lesson_create);
    router.post("/lessons-management/update", needs("ROLE_LESSONS_MANAGEMENT", Action::Edit), lesson_update);
    router.post("/lessons-management/delete", needs("ROLE_LESSONS_MANAGEMENT", Action::Delete),
                lesson_delete);
}

}  // namespace kelvora::api
