/*
 * Takes, lists, changes, deletes and reports on the daily roll calls of a school branch, and
 * queues notices to parents about the marks. Each handler validates the body first, with dates
 * brought to one ISO text form by date_of, because later code compares, sorts and slices days as
 * plain text. roll_call_students decides who belongs to a day, and lesson_rights adds the lesson
 * count for specialised academies. Handlers that write do their lookups, marks and notice sending
 * in one transaction and commit last, so a refusal thrown halfway does not reach the commit.
 * Readers use a reader session instead.
 */
#include "api/lessons_common.h"
#include "api/notices.h"
#include "api/registrations_common.h"
#include "app/app_context.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>

namespace kelvora::api {

namespace {

// Record collection read through db::records; each row links a student_id to a days array of
// weekday numbers.
constexpr std::string_view k_participation = "participation_days";
constexpr std::string_view k_packages = "lesson_packages";

// Reads a day from the body and returns it rewritten by format_date, so two spellings of one day
// compare equal afterwards. `missing` is the message for an absent or blank value; text that does
// not parse gets its own message.
std::string date_of(const nlohmann::json& body, std::string_view key, const char* missing) {
    auto text = trim(text_field(body, key).value_or(""));
    if (text.empty()) bad_request(missing);
    auto date = plan::parse_date(text);
    if (!date) bad_request("Geçerli bir tarih belirtin.");
    return plan::format_date(*date);
}

// "2026-12-21" as "21.12.2026" for messages to parents.
std::string display_date(const std::string& iso) {
    // Cuts by fixed positions, so the argument must have the full yyyy-mm-dd form that date_of
    // returns; a text shorter than eight characters makes substr throw.
    return iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(0, 4);
}

// 1 for Monday to 7 for Sunday, as participation days are kept.
int iso_weekday(const std::string& iso) {
    // Dereferenced without a check: callers must pass a day that has already been through date_of.
    auto date = *plan::parse_date(iso);
    std::chrono::year_month_day ymd{std::chrono::year{date.year},
                                    std::chrono::month{static_cast<unsigned>(date.month)},
                                    std::chrono::day{static_cast<unsigned>(date.day)}};
    // iso_encoding counts Sunday as 7, where c_encoding would give 0 and miss Sunday participation
    // days. 2026-12-21 gives 1, a Monday.
    return static_cast<int>(std::chrono::weekday{std::chrono::sys_days{ymd}}.iso_encoding());
}

// Tells whether lesson rights are counted for this company. A company without a row counts as not
// an academy, so its students carry no rights and no attendance is refused for lack of them.
bool is_specialised_academy(db::Session& session, std::int64_t company_id) {
    auto row =
        session.prepare("SELECT json_extract(data, '$.is_specialized_academy') FROM companies WHERE id = ?");
    row.bind_all(company_id);
    return row.step() && row.int64(0) != 0;
}

// Lesson rights of one student, counted from the student's lesson packages:
// each attended roll-call day uses one right of the package covering that day
// that ends first and still has rights.
struct Rights {
    // Attended days later than the asked one have also been taken off, since lesson_rights runs
    // through the student's whole attendance.
    std::int64_t remaining = 0;  // on the day asked, after that day's own attendance
    bool can_attend = false;     // a present mark on that day is allowed
};

// Replays the student's attendance over two copies of the packages. With one package of 3 lessons
// covering December and attendance on the 7th and 14th, asking for the 14th leaves 1 in `packages`
// and 2 in `before`, so remaining is 1 and can_attend is true. With 2 lessons, asking for the 21st
// leaves 0 in both and can_attend is false.
Rights lesson_rights(db::Session& session, std::int64_t company_id, std::int64_t student_id,
                     const std::string& day) {
    struct Package {
        std::string start, end;
        std::int64_t left;
    };
    std::vector<Package> packages;
    for (const auto& row :
         records_where(session, k_packages, company_id, "student_id", std::to_string(student_id))) {
        // A package without the is_active member counts as active.
        if (row.value("is_active", true) == false) continue;
        // Missing members have fixed effects: no start date means open from the beginning, no end
        // date means the package covers no day because every day sorts after an empty text, and a
        // count that is not a whole number gives no rights.
        packages.push_back({row.value("start_date", ""), row.value("end_date", ""),
                            http::json_integer(row.value("lesson_count", nlohmann::json())).value_or(0)});
    }
    // The order decides which package pays: `use` takes the first match, so the package that ends
    // first must come first or its rights could lapse while a longer one is drained.
    std::sort(packages.begin(), packages.end(),
              [](const Package& a, const Package& b) { return a.end < b.end; });
    // DISTINCT makes a day cost one right even when the student was present in the roll calls of
    // two branches. Days are replayed oldest first, so earlier attendance claims its package
    // before later attendance does.
    auto attended = session.prepare(
        "SELECT DISTINCT examination_date FROM roll_call_students WHERE company_id = ? AND registration_id = "
        "? AND "
        "absent = 0 ORDER BY examination_date");
    attended.bind_all(company_id, student_id);
    // Takes one right from the first package that covers the day and has some left. When none
    // does, nothing is taken, so `left` is not driven below zero by attendance beyond the rights.
    auto use = [&](std::vector<Package>& list, const std::string& on) {
        for (auto& package : list) {
            if (package.start <= on && on <= package.end && package.left > 0) {
                --package.left;
                return;
            }
        }
    };
    // Sums the packages covering the asked day; rights in a package that has ended or not yet
    // begun do not count towards it.
    auto left_on = [&](const std::vector<Package>& list) {
        std::int64_t sum = 0;
        for (const auto& package : list) {
            if (package.start <= day && day <= package.end) sum += package.left;
        }
        return sum;
    };
    // Must be copied before the loop starts using up `packages`. It answers whether a right would
    // be free if the asked day had not been attended.
    auto before = packages;  // every other day used
    bool present_that_day = false;
    while (attended.step()) {
        auto on = attended.text(0);
        use(packages, on);
        if (on == day)
            present_that_day = true;
        else
            use(before, on);
    }
    // A student already present that day may stay present even with nothing left, so saving the
    // same roll call again is not refused.
    return {left_on(packages), present_that_day || left_on(before) > 0};
}

// One student of a roll-call list.
struct Listed {
    nlohmann::json registration;
    // Set by an absence in the roll call of any branch of the company on that day, so it can be
    // true while has_row is false.
    bool written = false;          // marked absent on that day
    bool has_row = false;          // already in that day's roll call of the branch
    // Empty means rights are not counted for the company, which differs from a student who has
    // zero left.
    std::optional<Rights> rights;  // only where lesson rights are counted
};

// Finds the roll call of one branch on one day; an empty result means none has been taken yet.
std::optional<std::int64_t> roll_call_id(db::Session& session, std::int64_t company_id,
                                         std::int64_t branch_id, const std::string& day) {
    auto row = session.prepare(
        "SELECT id FROM roll_calls WHERE company_id = ? AND classes_branch_id = ? AND examination_date = ?");
    row.bind_all(company_id, branch_id, day);
    if (!row.step()) return std::nullopt;
    return row.int64(0);
}

// The students of a branch who attend on that day's weekday (every day when
// no participation days are set), and anyone already in that day's roll call.
std::vector<Listed> roll_call_students(db::Session& session, std::int64_t company_id, std::int64_t branch_id,
                                       const std::string& day) {
    // Weekday numbers by student. Several rows for one student are merged, and a student missing
    // from this map attends every day.
    std::map<std::int64_t, std::vector<int>> participation;
    for (const auto& row : db::records::all(session, k_participation, company_id)) {
        auto id = http::json_integer(row.value("student_id", nlohmann::json()));
        // A row without a usable student number or days array is passed over, which leaves the
        // student without set days rather than without attendance.
        if (!id || !row.contains("days") || !row["days"].is_array()) continue;
        for (const auto& value : row["days"]) {
            if (auto d = http::json_integer(value)) participation[*id].push_back(static_cast<int>(*d));
        }
    }
    int weekday = iso_weekday(day);
    std::set<std::int64_t> in_roll_call, absent;
    if (auto id = roll_call_id(session, company_id, branch_id, day)) {
        auto rows =
            session.prepare("SELECT registration_id, absent FROM roll_call_students WHERE roll_call_id = ?");
        rows.bind_all(*id);
        while (rows.step()) {
            in_roll_call.insert(rows.int64(0));
            if (rows.int64(1)) absent.insert(rows.int64(0));
        }
    }
    // Looks across the whole company, not just this branch, so an absence written by another
    // branch on the same day also shows here.
    auto written_rows = session.prepare(
        "SELECT registration_id FROM roll_call_students WHERE company_id = ? AND examination_date = ? AND "
        "absent = 1");
    written_rows.bind_all(company_id, day);
    while (written_rows.step()) absent.insert(written_rows.int64(0));

    db::ListQuery query;
    query.limit = 5000;
    query.order = db::SortOrder::Ascending;
    query.filters = {{"state", "certain"}, {"class_branch", std::to_string(branch_id)}};
    std::vector<Listed> out;
    std::set<std::int64_t> seen;
    for (auto& registration : db::records::list(session, k_registrations, company_id, query).results) {
        // Read before the registration is moved into the list below, since the moved-from object
        // can no longer supply it.
        auto id = registration["id"].get<std::int64_t>();
        auto days = participation.find(id);
        // No entry or an empty day list means attending daily. With days 1 and 3, a student is
        // listed on a Monday (1) but not on a Tuesday (2), unless the next check finds an existing
        // mark.
        bool attends = days == participation.end() || days->second.empty() ||
                       std::find(days->second.begin(), days->second.end(), weekday) != days->second.end();
        if (!attends && !in_roll_call.contains(id)) continue;
        seen.insert(id);
        out.push_back(
            {std::move(registration), absent.contains(id), in_roll_call.contains(id), std::nullopt});
    }
    // Adds students who hold a mark in this roll call but did not come up in the branch query, for
    // example after a change of branch or state. Without this their old marks would drop out of
    // the list.
    for (auto id : in_roll_call) {
        if (seen.contains(id)) continue;
        if (auto registration = db::records::find(session, k_registrations, company_id, id))
            out.push_back({std::move(*registration), absent.contains(id), true, std::nullopt});
    }
    // Done last so that students from both loops get their rights; it costs extra queries for each
    // student, which other companies are spared.
    if (is_specialised_academy(session, company_id)) {
        for (auto& student : out)
            student.rights =
                lesson_rights(session, company_id, student.registration["id"].get<std::int64_t>(), day);
    }
    return out;
}

std::string parent_token(const nlohmann::json& registration) {
    // Fetched as JSON first because asking value() for a string throws when the stored member is
    // null; anything but a string then counts as no token.
    auto token = registration.value("parent_notification_token", nlohmann::json());
    return token.is_string() ? token.get<std::string>() : "";
}

// The registration must hold an id, as it is read without a default; the other members fall back
// to empty text.
nlohmann::json brief_student(const nlohmann::json& registration) {
    return {{"id", registration["id"]},
            {"identity", registration.value("identity", "")},
            {"name_lastname", registration.value("name_lastname", "")},
            {"parent_phone", registration.value("parent_phone", "")}};
}

// A notice to the student's parent: to the mobile application when the parent
// uses it, else by SMS. Addresses come from the stored registration, never
// from the request.
bool notify_parent(Notices& notices, const nlohmann::json& registration, const std::string& text) {
    // True means a notice was handed to `notices`, not that it was delivered: sending happens
    // later in notices.send. False means the parent has neither a token nor a phone number.
    auto token = parent_token(registration);
    if (!token.empty()) {
        notices.push(token, text);
        return true;
    }
    auto phone = registration.value("parent_phone", "");
    if (phone.empty()) return false;
    notices.sms(phone, text);
    return true;
}

// The answer of a change that sent notices, with the warning when the SMS
// part could not go out.
http::Response answer_with(nlohmann::json answer, const std::string& warning) {
    // A failed SMS part still gives status 200, because the marks themselves were saved; the extra
    // member is present only when there is something to warn about.
    if (!warning.empty()) answer["notice_warning"] = warning;
    return http::Response::json(200, answer);
}

std::string absence_text(const nlohmann::json& registration, const std::string& day) {
    return "Sayın Veli, öğrenciniz " + registration.value("name_lastname", "") + " " + display_date(day) +
           " tarihli yoklamada derse katılmadı olarak işaretlenmiştir.";
}

std::string presence_text(const nlohmann::json& registration, const std::string& day) {
    return "Sayın Veli, öğrenciniz " + registration.value("name_lastname", "") + " " + display_date(day) +
           " tarihinde derse katılmıştır.";
}

// Returns the day's roll call of the branch, creating it when there is none. An existing one has
// just its updated_at renewed, so taking attendance twice adds marks to the same roll call.
std::int64_t ensure_roll_call(db::Session& session, std::int64_t company_id, std::int64_t branch_id,
                              const std::string& day) {
    if (auto id = roll_call_id(session, company_id, branch_id, day)) {
        session.prepare("UPDATE roll_calls SET updated_at = ? WHERE id = ?")
            .bind_all(db::now_iso(), *id)
            .run();
        return *id;
    }
    auto now = db::now_iso();
    session
        .prepare(
            "INSERT INTO roll_calls (company_id, classes_branch_id, examination_date, created_at, "
            "updated_at) VALUES "
            "(?, ?, ?, ?, ?)")
        .bind_all(company_id, branch_id, day, now, now)
        .run();
    return session.last_insert_id();
}

// Writes or overwrites one student's mark. The upsert relies on a unique index over roll_call_id
// and registration_id, and on a conflict changes `absent` alone. Company and day are stored on the
// mark too, which lets lesson_rights and roll_call_students query by them without a join.
void set_mark(db::Session& session, std::int64_t roll_call, std::int64_t company_id, std::int64_t student_id,
              const std::string& day, bool absent) {
    session
        .prepare(
            "INSERT INTO roll_call_students (roll_call_id, registration_id, company_id, examination_date, "
            "absent) "
            "VALUES (?, ?, ?, ?, ?) ON CONFLICT (roll_call_id, registration_id) DO UPDATE SET absent = "
            "excluded.absent")
        .bind_all(roll_call, student_id, company_id, day, absent ? 1 : 0)
        .run();
}

std::string student_name(const nlohmann::json& registration) {
    // The fallback applies when the member is missing, as with the empty object roll_call_update
    // passes for a registration it could not find.
    return registration.value("name_lastname", "Öğrenci");
}

// --- the roll call of a day ---

http::Response roll_call_list(http::Call& call) {
    auto company_id = call.company_id();
    const auto& body = call.body();
    auto session = call.app.db().reader();
    auto branch = branch_of(session, company_id, body);
    auto day = date_of(body, "examination_date", "Lütfen tarih belirtin.");
    auto list = nlohmann::json::array();
    for (const auto& student :
         roll_call_students(session, company_id, branch["id"].get<std::int64_t>(), day)) {
        const auto& r = student.registration;
        auto token = parent_token(r);
        nlohmann::json row{
            {"id", r["id"]},
            {"name_lastname", r.value("name_lastname", "")},
            {"branch", {{"id", branch["id"]}, {"name", branch.value("name", "")}}},
            {"parent_phone", r.value("parent_phone", "")},
            {"user", token.empty() ? nlohmann::json(nullptr) : nlohmann::json{{"notification_token", token}}},
            {"written", student.written}};
        // The member is left out entirely when rights are not counted, so a client can tell that
        // apart from 0 lessons left.
        if (student.rights) row["remaining_lessons"] = student.rights->remaining;
        list.push_back(std::move(row));
    }
    return http::Response::json(200, list);
}

struct Selected {
    bool notify = true;
};

// Saves a day's roll call from a selection whose meaning depends on `participants`: true means the
// selected students were present, false means they were absent. The students of the day who are
// not selected get the opposite mark.
http::Response roll_call_add(http::Call& call) {
    auto company_id = call.company_id();
    const auto& body = call.body();
    bool participants = body.is_object() && body.value("participants", false) == true;
    auto info = body.is_object() ? body.value("examination_info", nlohmann::json()) : nlohmann::json();
    if (!info.is_array() || info.empty()) bad_request("Yoklama için en az bir öğrenci seçin.");
    std::optional<std::string> day;
    // Keyed by student, so a repeated entry counts once and the last one decides about the notice.
    std::map<std::int64_t, Selected> selected;
    for (const auto& entry : info) {
        auto id = positive_id(entry, "registration_id");
        if (!id) bad_request("Öğrenci numarası eksik ya da geçersiz.");
        auto entry_day = date_of(entry, "examination_date", "Lütfen tarih belirtin.");
        // The marks go into one roll call, which holds a single day, so entries with different
        // days are refused before anything is written.
        if (day && *day != entry_day) bad_request("Yoklama tek bir gün için alınır.");
        day = entry_day;
        selected[*id].notify = !(entry.is_object() && entry.value("send_notification", true) == false);
    }
    auto tx = call.app.db().transaction();
    auto branch = branch_of(tx, company_id, body);
    auto branch_id = branch["id"].get<std::int64_t>();
    // Read inside the transaction that writes the marks, so the decisions below rest on the same
    // state that is being changed.
    auto students = roll_call_students(tx, company_id, branch_id, *day);
    std::set<std::int64_t> listed;
    for (const auto& student : students) listed.insert(student.registration["id"].get<std::int64_t>());
    // Checks the whole selection before the first write. Otherwise a student from another branch
    // would be dropped silently by the loop below, which walks the listed students.
    for (const auto& [id, _] : selected) {
        if (!listed.contains(id))
            bad_request(std::to_string(id) + " numaralı öğrenci bu şubenin yoklama listesinde değil.");
    }
    auto roll_call = ensure_roll_call(tx, company_id, branch_id, *day);
    Notices notices("Yoklama bildirimi");
    std::int64_t absent = 0, present = 0, notified = 0;
    for (const auto& student : students) {
        const auto& r = student.registration;
        auto id = r["id"].get<std::int64_t>();
        auto chosen = selected.find(id);
        bool is_selected = chosen != selected.end();
        // With students 5 and 6 listed and 5 selected, participants=true marks 5 present and 6
        // absent; participants=false marks 5 absent and 6 present.
        bool wants_absent = participants ? !is_selected : is_selected;
        bool no_rights = student.rights && !student.rights->can_attend;
        // Also covers an absence written by another branch that day. It is counted but neither
        // rewritten nor notified again; roll_call_update is the way to turn it into a presence.
        if (student.written) {
            ++absent;  // an absence already written stays as it is
            continue;
        }
        // Lack of rights blocks presence, not absence. A student explicitly selected as present
        // fails the whole request, while one who would be present just for not being selected is
        // skipped and gets no mark.
        if (!wants_absent && no_rights) {
            if (participants && is_selected)
                bad_request(student_name(r) +
                            " için ders hakkı bulunmuyor; derse katıldı olarak kaydedilemez.");
            continue;  // without rights a student is recorded only when marked absent
        }
        // Absent students were skipped above, so an existing row here can only be a present mark.
        bool was_present = student.has_row;
        set_mark(tx, roll_call, company_id, id, *day, wants_absent);
        wants_absent ? ++absent : ++present;
        // Saving the same presence twice must not message the parent twice; an absence reaching
        // this point is new.
        bool changed = wants_absent || !was_present;
        // Notices go to selected students only. So participants=true produces presence notices and
        // participants=false absence notices; students marked by omission are not notified.
        if (is_selected && chosen->second.notify && changed)
            notified +=
                notify_parent(notices, r, wants_absent ? absence_text(r, *day) : presence_text(r, *day));
    }
    // Runs before the commit, within the same transaction. A warning does not stop the commit, but
    // an exception here would keep the marks from being committed.
    auto warning = notices.send(tx, call.app, company_id);
    tx.commit();
    return answer_with({{"success", true}, {"absent", absent}, {"present", present}, {"notified", notified}},
                       warning);
}

// --- past roll calls ---

nlohmann::json roll_call_summary(db::Session& session, std::int64_t company_id, std::int64_t id,
                                 const std::string& day) {
    auto rows =
        session.prepare("SELECT registration_id, absent FROM roll_call_students WHERE roll_call_id = ?");
    rows.bind_all(id);
    auto absent = nlohmann::json::array();
    auto present = nlohmann::json::array();
    while (rows.step()) {
        auto registration = db::records::find(session, k_registrations, company_id, rows.int64(0));
        // A mark whose registration is not found is left out, so the two counts can add up to less
        // than the number of marks.
        if (!registration) continue;
        (rows.int64(1) ? absent : present).push_back(brief_student(*registration));
    }
    return {{"id", id},
            {"examination_date", day},
            {"examination_count", absent.size()},
            {"income_count", present.size()},
            {"registration", absent},
            {"income", present}};
}

http::Response late_list(http::Call& call) {
    auto company_id = call.company_id();
    const auto& body = call.body();
    auto session = call.app.db().reader();
    if (!positive_id(body, "classes_branch")) bad_request("Lütfen şube belirtin");
    auto branch = branch_of(session, company_id, body);
    // A missing or unreadable page becomes 1, as does zero or a negative number.
    auto page =
        std::max<std::int64_t>(1, http::json_integer(body.value("page", nlohmann::json(1))).value_or(1));
    // Out-of-range limits are pulled in rather than refused: 0 becomes 1 and 5000 becomes 1000.
    // The lower bound also keeps the totalPages division away from zero.
    auto limit = std::clamp<std::int64_t>(
        http::json_integer(body.value("limit", nlohmann::json(10))).value_or(10), 1, 1000);
    // Together with the limit of 1000 this keeps the offset (page - 1) * limit below a billion,
    // far from overflow.
    if (page > 1'000'000) bad_request("Sayfa numarası geçersiz.");
    // Any value other than "asc" gives the newest roll calls first.
    bool ascending = text_field(body, "sortBy").value_or("") == "asc";
    auto count =
        session.prepare("SELECT COUNT(*) FROM roll_calls WHERE company_id = ? AND classes_branch_id = ?");
    count.bind_all(company_id, branch["id"].get<std::int64_t>());
    count.step();
    auto total = count.int64(0);
    // The sort direction cannot be a bound parameter, so it is joined in as one of two fixed
    // words; no request text enters the SQL.
    auto rows =
        session.prepare(std::string{"SELECT id, examination_date FROM roll_calls WHERE company_id = ? AND "
                                    "classes_branch_id = ? ORDER BY examination_date "} +
                        (ascending ? "ASC" : "DESC") + " LIMIT ? OFFSET ?");
    rows.bind_all(company_id, branch["id"].get<std::int64_t>(), limit, (page - 1) * limit);
    // The page is read out completely before roll_call_summary runs its own queries on the same
    // session.
    std::vector<std::pair<std::int64_t, std::string>> found;
    while (rows.step()) found.emplace_back(rows.int64(0), rows.text(1));
    auto results = nlohmann::json::array();
    for (const auto& [id, day] : found) results.push_back(roll_call_summary(session, company_id, id, day));
    // totalPages rounds up: 21 roll calls at 10 a page give (21 + 9) / 10 = 3, and none give 0.
    return http::Response::json(200, {{"results", results},
                                      {"page", page},
                                      {"limit", limit},
                                      {"totalResults", total},
                                      {"totalPages", (total + limit - 1) / limit}});
}

// Replaces the set of absent students of an existing roll call: those named become absent and the
// rest of its students present. An empty array is valid and marks everyone present.
http::Response roll_call_update(http::Call& call) {
    auto company_id = call.company_id();
    const auto& body = call.body();
    auto day = date_of(body, "examination_date", "Lütfen tarih belirtin.");
    auto ids = body.is_object() ? body.value("absent_registration_ids", nlohmann::json()) : nlohmann::json();
    if (!ids.is_array()) bad_request("Yok yazılacak öğrencileri belirtin.");
    std::set<std::int64_t> wanted;
    for (const auto& value : ids) {
        auto id = http::json_integer(value);
        if (!id || *id <= 0) bad_request("Öğrenci numarası eksik ya da geçersiz.");
        wanted.insert(*id);
    }
    // The body is known to be an object here, since anything else would have left `ids` null and
    // been refused.
    bool notify = body.value("send_notification", true) != false;
    auto tx = call.app.db().transaction();
    auto branch = branch_of(tx, company_id, body);
    auto id = roll_call_id(tx, company_id, branch["id"].get<std::int64_t>(), day);
    if (!id)
        throw http::ApiError(http::ApiErrorCode::NotFound,
                             "Bu tarihte bu şube için alınmış bir yoklama bulunamadı.");
    std::map<std::int64_t, bool> marks;
    auto rows = tx.prepare("SELECT registration_id, absent FROM roll_call_students WHERE roll_call_id = ?");
    rows.bind_all(*id);
    while (rows.step()) marks[rows.int64(0)] = rows.int64(1) != 0;
    // Only students who already hold a mark can be changed; this handler does not add anyone to a
    // roll call.
    for (auto student : wanted) {
        if (!marks.contains(student))
            bad_request(std::to_string(student) + " numaralı öğrenci bu yoklamada yok.");
    }
    bool academy = is_specialised_academy(tx, company_id);
    Notices notices("Yoklama bildirimi");
    std::int64_t added = 0, removed = 0;
    // Walks every mark of the roll call, not just the wanted ones, because leaving out a student
    // who was absent is what turns that mark into a presence.
    for (const auto& [student, was_absent] : marks) {
        bool absent = wanted.contains(student);
        // Unchanged marks are neither rewritten nor counted, and their parents get no second
        // notice.
        if (absent == was_absent) continue;
        auto registration = db::records::find(tx, k_registrations, company_id, student);
        // Needed only when an absence becomes a presence, as that uses a lesson right. A refusal
        // throws before the commit, so changes made earlier in this loop are not committed either.
        if (!absent && academy && !lesson_rights(tx, company_id, student, day).can_attend)
            bad_request(student_name(registration.value_or(nlohmann::json::object())) +
                        " için ders hakkı bulunmuyor; derse katıldı olarak kaydedilemez.");
        set_mark(tx, *id, company_id, student, day, absent);
        if (absent) {
            ++added;
            // A mark is changed even when its registration is not found; there is just no parent
            // to notify. Turning an absence into a presence sends no notice.
            if (notify && registration)
                notify_parent(notices, *registration, absence_text(*registration, day));
        } else {
            ++removed;
        }
    }
    tx.prepare("UPDATE roll_calls SET updated_at = ? WHERE id = ?").bind_all(db::now_iso(), *id).run();
    auto warning = notices.send(tx, call.app, company_id);
    tx.commit();
    return answer_with({{"success", true}, {"added", added}, {"removed", removed}}, warning);
}

http::Response roll_call_delete(http::Call& call) {
    auto company_id = call.company_id();
    const auto& body = call.body();
    auto day = date_of(body, "examination_date", "Silinecek yoklama bilgisi eksik.");
    auto tx = call.app.db().transaction();
    auto branch = branch_of(tx, company_id, body);
    auto id = roll_call_id(tx, company_id, branch["id"].get<std::int64_t>(), day);
    if (!id)
        throw http::ApiError(http::ApiErrorCode::NotFound,
                             "Bu tarihte bu şube için alınmış bir yoklama bulunamadı.");
    // Counted before the delete; `removed` in the answer is the number of absent marks the roll
    // call held, not of all its students.
    auto absent = tx.prepare("SELECT COUNT(*) FROM roll_call_students WHERE roll_call_id = ? AND absent = 1");
    absent.bind_all(*id);
    absent.step();
    auto removed = absent.int64(0);
    tx.prepare("DELETE FROM roll_calls WHERE id = ?").bind_all(*id).run();
    tx.commit();
    return http::Response::json(200, {{"success", true}, {"removed", removed}});
}

// --- absences over a period ---

http::Response absences(http::Call& call) {
    auto company_id = call.company_id();
    const auto& body = call.body();
    auto start = date_of(body, "examination_date_start", "Lütfen tarih belirtin.");
    auto end = date_of(body, "examination_date_end", "Lütfen tarih belirtin.");
    // Text comparison is enough because both days have the same ISO form, in which alphabetical
    // and calendar order agree.
    if (end < start) bad_request("Bitiş tarihi başlangıç tarihinden önce olamaz");
    auto minimum_value =
        body.is_object() ? body.value("min_record_count", nlohmann::json()) : nlohmann::json();
    // A missing or blank count is told apart from an invalid one so that each gets its own
    // message.
    if (minimum_value.is_null() ||
        (minimum_value.is_string() && trim(minimum_value.get<std::string>()).empty()))
        bad_request("Lütfen kayıt sayısı belirtin.");
    auto minimum = http::json_integer(minimum_value);
    if (!minimum || *minimum < 1 || *minimum > 100000)
        bad_request("Lütfen geçerli bir kayıt sayısı belirtin");
    auto session = call.app.db().reader();
    // Stays empty when no branch is given, and the report then covers the whole company.
    std::optional<std::int64_t> branch_id;
    if (trim(text_field(body, "classes_branch").value_or("")) != "")
        branch_id = branch_of(session, company_id, body)["id"].get<std::int64_t>();
    // The join gives access to the branch, which is stored on the roll call and not on the mark.
    // COUNT(*) counts marks, so absences in two branches on one day count as 2 and list that day
    // twice.
    std::string sql =
        "SELECT s.registration_id, COUNT(*), group_concat(s.examination_date) FROM roll_call_students s "
        "JOIN roll_calls r ON r.id = s.roll_call_id WHERE s.company_id = ? AND s.absent = 1 AND "
        "s.examination_date BETWEEN ? AND ?";
    if (branch_id) sql += " AND r.classes_branch_id = ?";
    sql += " GROUP BY s.registration_id HAVING COUNT(*) >= ? ORDER BY COUNT(*) DESC, s.registration_id";
    auto rows = session.prepare(sql);
    // The values must follow the order of the placeholders: the optional branch sits between the
    // period and the minimum.
    if (branch_id)
        rows.bind_all(company_id, start, end, *branch_id, *minimum);
    else
        rows.bind_all(company_id, start, end, *minimum);
    struct Row {
        std::int64_t id, count;
        std::string days;
    };
    std::vector<Row> found;
    while (rows.step()) found.push_back({rows.int64(0), rows.int64(1), rows.text(2)});
    // Names are loaded once for the company, so the loop below needs no class or branch query for
    // each student.
    std::map<std::int64_t, nlohmann::json> branch_names, class_names;
    for (const auto& row : db::records::all(session, k_class_branches, company_id))
        branch_names[row["id"].get<std::int64_t>()] = row.value("name", "");
    for (const auto& row : db::records::all(session, k_classes, company_id))
        class_names[row["id"].get<std::int64_t>()] = row.value("name", "");
    // An id that is missing, not a whole number or unknown gives an empty name, so the answer
    // keeps its shape.
    auto name_of = [](const std::map<std::int64_t, nlohmann::json>& names, const nlohmann::json& id) {
        auto key = http::json_integer(id);
        auto it = key ? names.find(*key) : names.end();
        return nlohmann::json{{"name", it == names.end() ? nlohmann::json("") : it->second}};
    };
    auto list = nlohmann::json::array();
    for (const auto& row : found) {
        auto registration = db::records::find(session, k_registrations, company_id, row.id);
        if (!registration) continue;
        auto days = nlohmann::json::array();
        std::size_t from = 0;
        // Cuts the joined days at the commas: "2026-12-14,2026-12-07" gives two entries, and the
        // last piece, with no comma after it, ends the loop.
        while (from <= row.days.size()) {
            auto comma = row.days.find(',', from);
            days.push_back(
                row.days.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
        // group_concat promises no order here, so the days are sorted afterwards; for ISO texts
        // that is calendar order.
        std::sort(days.begin(), days.end());
        list.push_back(
            {{"registration_id", row.id},
             {"registration_info",
              {{"id", row.id},
               {"name_lastname", registration->value("name_lastname", "")},
               {"unique_id", registration->value("unique_id", nlohmann::json())}}},
             {"classes_info", name_of(class_names, registration->value("class", nlohmann::json()))},
             {"branch_info", name_of(branch_names, registration->value("class_branch", nlohmann::json()))},
             {"record_count", row.count},
             {"examination_dates", days}});
    }
    return http::Response::json(200, list);
}

}  // namespace

// Binds the handlers to their paths under one rights area. The three that only read ask for the
// area alone, while add, update and delete each name the action they need.
void register_attendance(http::Router& router) {
    using http::Action;
    using http::needs;
    constexpr std::string_view area = "ROLE_LESSONS_EXAMINATION";
    router.post("/examination/list", needs(area), roll_call_list);
    router.post("/examination/add", needs(area, Action::Create), roll_call_add);
    router.post("/examination/late-list", needs(area), late_list);
    router.post("/examination/update", needs(area, Action::Edit), roll_call_update);
    router.post("/examination/delete", needs(area, Action::Delete), roll_call_delete);
    router.post("/examination/absences", needs(area), absences);
}

}  // namespace kelvora::api
