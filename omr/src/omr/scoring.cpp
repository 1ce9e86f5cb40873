/*
 * Counts correct, wrong and blank answers per lesson for one read sheet and turns them into nets
 * and an exam score. `score_sheet` settles which booklet's key applies, `score_against` counts for
 * that booklet over the blocks that `question_blocks` takes from the template, and `finish` packs
 * the outcome. Record members are looked up through `member`, so an absent one reads as null
 * instead of throwing. `lessons_score` is a separate, later step that weighs the nets already in
 * the lesson results. The name comparison at the end shares only the text helpers with the
 * scoring.
 */
#include "omr/scoring.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "omr/text.h"

namespace kelvora::omr {

namespace {

// One lesson's weight on an "lgs" exam and on any other type; `score_against` picks between the
// two.
struct Coefficients {
    double lgs;
    double other;
};

// Keys are lower-case ASCII without spaces, so a block's lesson finds its row only when spelled
// that way. The table is built on the first call and shared afterwards.
const std::map<std::string, Coefficients>& coefficient_table() {
    static const std::map<std::string, Coefficients> table = {
        {"turkce", {4.348, 3.3}},       {"matematik", {4.2538, 3.3}},    {"fenbilimleri", {4.123, 3.4}},
        {"dinkulturu", {1.899, 1.899}}, {"ingilizce", {1.5075, 1.5075}}, {"sosyalbilgiler", {1.666, 3.4}},
    };
    return table;
}

// JavaScript's String(value) for the values a record holds.
std::string as_text(const Json& value) {
    // Null becomes empty text, so an absent mark or booklet compares like an empty one.
    if (value.is_null()) return "";
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
    if (value.is_number_integer() || value.is_number_unsigned()) return value.dump();
    if (value.is_number_float()) {
        const double n = value.get<double>();
        // A whole float prints without its fraction: 3.0 gives "3", where `dump` would give "3.0".
        // The 1e15 bound keeps the cast to long long in range.
        if (std::floor(n) == n && std::abs(n) < 1e15) return std::to_string(static_cast<long long>(n));
        return value.dump();
    }
    return value.dump();
}

// Returns a reference into `object` or to one shared null, so calls can be nested through absent
// levels without checks. The result must not outlive `object`.
const Json& member(const Json& object, const char* name) {
    static const Json none;
    if (!object.is_object()) return none;
    const auto found = object.find(name);
    return found == object.end() ? none : *found;
}

// `prefix` selects the questions that belong to the block, while `lesson` only looks up the
// coefficient. A block without labels has a lesson but an empty prefix, and so counts no
// questions.
struct QuestionBlock {
    std::string prefix;
    std::string lesson;
    std::optional<double> coefficient;
};

// "turkce1..20" → "turkce": the label without its trailing digits and range.
std::string strip_range(const std::string& label) {
    for (std::size_t i = 0; i < label.size(); ++i) {
        std::size_t j = i;
        while (j < label.size() && std::isdigit(static_cast<unsigned char>(label[j]))) ++j;
        if (j == i) continue;
        if (j == label.size()) return label.substr(0, i);
        // In "turkce1..20" the digit run at "1" is followed by ".." and digits up to the end, so
        // "turkce" is returned. In "a1b2" the first run leads nowhere and the scan goes on to the
        // 2, giving "a1b".
        if (label.compare(j, 2, "..") == 0) {
            std::size_t k = j + 2;
            const std::size_t digits = k;
            while (k < label.size() && std::isdigit(static_cast<unsigned char>(label[k]))) ++k;
            if (k > digits && k == label.size()) return label.substr(0, i);
        }
    }
    return label;
}

std::vector<QuestionBlock> question_blocks(const Json& record) {
    std::vector<QuestionBlock> out;
    const Json& blocks = member(member(member(record, "omr_forms"), "template_json"), "fieldBlocks");
    if (!blocks.is_object()) return out;
    for (const auto& [key, block] : blocks.items()) {
        // A block without a type compares as null here and is skipped too.
        if (member(block, "type") != "question_area") continue;
        const Json& labels = member(block, "fieldLabels");
        QuestionBlock q;
        if (labels.is_array() && !labels.empty()) {
            const std::string label = as_text(labels[0]);
            // The first label alone names the block: "turkce1..20" gives the prefix "turkce",
            // while a label without "1.." is used whole.
            const auto cut = label.find("1..");
            q.prefix = cut == std::string::npos ? label : label.substr(0, cut);
            q.lesson = strip_range(label);
        } else {
            q.lesson = key;
            // Without labels the block's key supplies the lesson: "matematik_block2" becomes
            // "matematik". The 6 is the length of "_block", and anything but digits after it
            // leaves the key as it is.
            const auto at = q.lesson.rfind("_block");
            if (at != std::string::npos &&
                q.lesson.find_first_not_of("0123456789", at + 6) == std::string::npos)
                q.lesson.erase(at);
        }
        const Json& coefficient = member(block, "coefficient");
        // A coefficient that is not a finite number stays unset, which leaves the choice to the
        // table.
        if (coefficient.is_number() && std::isfinite(coefficient.get<double>()))
            q.coefficient = coefficient.get<double>();
        out.push_back(std::move(q));
    }
    return out;
}

struct Scored {
    std::vector<LessonResult> lessons;
    int correct = 0, incorrect = 0, blank = 0;
    double net = 0;
};

Scored score_against(const Json& record, const std::string& booklet) {
    const std::string wanted = normalize_booklet(booklet);
    // These point into `record`, so the key is filtered once for the booklet and not copied.
    std::vector<const Json*> entries;
    const Json& key = member(record, "answer_key");
    if (key.is_array())
        for (const Json& entry : key)
            if (normalize_booklet(member(entry, "booklet")) == wanted) entries.push_back(&entry);
    const double factor = wrong_answer_factor(member(record, "correct_delete_count"));
    const bool lgs = member(member(record, "omr_forms"), "exam_type") == "lgs";
    const Json& result = member(record, "result");
    Scored out;
    for (const QuestionBlock& block : question_blocks(record)) {
        LessonResult lesson;
        lesson.name = block.prefix;
        if (!block.prefix.empty()) {
            if (result.is_object()) {
                for (const auto& [question, read] : result.items()) {
                    if (question.find(block.prefix) == std::string::npos) continue;
                    const Json* found = nullptr;
                    bool cancelled = false;
                    // The first entry that holds the question decides both its letter and whether
                    // it is cancelled; later duplicates are not looked at.
                    for (const Json* entry : entries) {
                        const Json& answers = member(*entry, "answer_key_and_achievements");
                        if (answers.is_object() && answers.contains(question)) {
                            found = &answers;
                            cancelled = member(*entry, "cancelled") == true;
                            break;
                        }
                    }
                    // A question outside this booklet's key goes into none of the three counts.
                    if (found == nullptr) continue;
                    // A cancelled question is correct for everyone on "lgs", left out of the count otherwise.
                    if (cancelled) {
                        if (lgs) ++lesson.correct;
                        continue;
                    }
                    // The mark is compared as a whole, so a double mark "AB" is wrong unless the
                    // key holds the same text.
                    const std::string mark(trim(as_text(read)));
                    if (mark.empty()) {
                        ++lesson.blank;
                    } else if (mark == as_text((*found)[question])) {
                        ++lesson.correct;
                    } else {
                        ++lesson.incorrect;
                    }
                }
            }
            // A keyed question the sheet does not carry at all counts as wrong.
            std::set<std::string> missing;
            for (const Json* entry : entries) {
                const Json& answers = member(*entry, "answer_key_and_achievements");
                if (!answers.is_object()) continue;
                const bool cancelled = member(*entry, "cancelled") == true;
                for (const auto& [question, letter] : answers.items()) {
                    // "gains" sits beside the letters in the same object and is not a question.
                    if (question == "gains" || question.find(block.prefix) == std::string::npos) continue;
                    // The loop above has already dealt with questions the sheet carries, even
                    // blank ones.
                    if (result.is_object() && result.contains(question)) continue;
                    // Two entries may key the same question; the set lets it count once, by the
                    // first of them.
                    if (!missing.insert(question).second) continue;
                    if (!cancelled)
                        ++lesson.incorrect;
                    else if (lgs)
                        ++lesson.correct;
                }
            }
        }
        const auto table = coefficient_table().find(block.lesson);
        // The template's own coefficient wins, then the table's value for the exam type, then 1.
        // An explicit 0 counts as set.
        lesson.coefficient = block.coefficient ? *block.coefficient
                             : table != coefficient_table().end()
                                 ? (lgs ? table->second.lgs : table->second.other)
                                 : 1.0;
        // With a factor of 1/4, 10 correct and 4 wrong give 10 - 4 × 0.25 = 9.
        lesson.net = lesson.correct - lesson.incorrect * factor;
        out.lessons.push_back(std::move(lesson));
    }
    for (const auto& l : out.lessons) {
        out.correct += l.correct;
        out.incorrect += l.incorrect;
        out.blank += l.blank;
    }
    // The total net comes from the whole-number totals, not from adding up the lesson nets, so
    // rounding in each lesson does not pile up.
    out.net = out.correct - out.incorrect * factor;
    return out;
}

SheetScore finish(Scored scored, std::optional<std::string> booklet, std::string source) {
    SheetScore out;
    out.lessons = std::move(scored.lessons);
    out.total_correct = scored.correct;
    out.total_incorrect = scored.incorrect;
    out.total_blank = scored.blank;
    out.total_net = scored.net;
    out.booklet = std::move(booklet);
    out.booklet_source = std::move(source);
    return out;
}

}  // namespace

double wrong_answer_factor(const Json& value) {
    double number = 0;
    if (value.is_number()) {
        number = value.get<double>();
    } else if (value.is_string()) {
        // The copy is needed because `strtod` wants a terminated string, which a trimmed view does
        // not promise.
        const std::string text(trim(value.get_ref<const std::string&>()));
        if (text.empty() || text == "0") return 0;
        char* end = nullptr;
        number = std::strtod(text.c_str(), &end);
        // Text must be a number to its last character: "4" gives 0.25, but "4x" gives 0.
        if (end != text.c_str() + text.size()) return 0;
    } else if (value.is_boolean()) {
        number = value.get<bool>() ? 1 : 0;
    } else {
        return 0;
    }
    // Zero and non-finite values mean no deduction, which also keeps the division from yielding
    // infinity.
    return std::isfinite(number) && number != 0 ? 1 / number : 0;
}

std::string normalize_booklet(const Json& booklet) {
    std::string text(trim(as_text(booklet)));
    // Trimming has already happened, so an underscore at either end stays as a space.
    for (char& c : text)
        if (c == '_') c = ' ';
    return turkish_upper(text);
}

SheetScore score_sheet(const Json& record) {
    std::vector<std::string> booklets;
    const Json& key = member(record, "answer_key");
    if (key.is_array())
        for (const Json& entry : key) {
            const Json& booklet = member(entry, "booklet");
            const std::string text = as_text(booklet);
            if (text.empty()) continue;
            const std::string normal = normalize_booklet(booklet);
            bool known = false;
            // Spellings that normalize alike, such as "a" and "A", are one booklet. The first
            // spelling met is kept and is what the result reports.
            for (const auto& b : booklets) known = known || normalize_booklet(b) == normal;
            if (!known) booklets.push_back(text);
        }
    const std::string marked = as_text(member(member(record, "result"), "kitapcik1"));
    // A mark that fits none of the key's booklets is not an error: the choice falls through to the
    // rules below, as if nothing were marked.
    if (!trim(marked).empty())
        for (const auto& b : booklets)
            if (normalize_booklet(b) == normalize_booklet(marked))
                return finish(score_against(record, b), b, "read");
    if (booklets.size() == 1) return finish(score_against(record, booklets[0]), booklets[0], "single");
    if (booklets.size() > 1) {
        // Each booklet is scored in full and the highest net wins. On a tie the one listed first
        // in the key stays.
        Scored best = score_against(record, booklets[0]);
        std::string chosen = booklets[0];
        for (std::size_t i = 1; i < booklets.size(); ++i) {
            Scored scored = score_against(record, booklets[i]);
            // Nets are sums of thirds and quarters: a difference below 1e-9 is rounding, not a better fit.
            if (scored.net > best.net + 1e-9) {
                best = std::move(scored);
                chosen = booklets[i];
            }
        }
        return finish(std::move(best), chosen, "best-match");
    }
    return finish(score_against(record, trim(marked).empty() ? std::string("Tek Kitapçık") : marked),
                  std::nullopt, "unknown");
}

double lessons_score(const std::vector<LessonResult>& lessons, const Json& exam_type) {
    double total = 0;
    if (exam_type == "lgs") {
        total = 194.78;
    } else if (exam_type == "yks") {
        total = 100;
    } else {
        return 0;
    }
    // Terms are added onto the base in list order, since another order could change the last
    // digits. For "yks", one lesson with net 10 and coefficient 3.3 gives 100 + 33 = 133.
    for (const auto& lesson : lessons)
        if (lesson.net != 0 && lesson.coefficient != 0) total = total + lesson.net * lesson.coefficient;
    return total;
}

// Per-lesson counts are wrapped in objects with a "count" member while the totals are plain
// numbers. A booklet that was not determined is written as null.
Json SheetScore::to_json() const {
    Json list = Json::array();
    for (const auto& l : lessons)
        list.push_back({{"name", l.name},
                        {"coefficient", l.coefficient},
                        {"correct", {{"count", l.correct}}},
                        {"incorrect", {{"count", l.incorrect}}},
                        {"blank", {{"count", l.blank}}},
                        {"net", l.net}});
    return {{"gainsResultList", std::move(list)},
            {"totalCorrect", total_correct},
            {"totalIncorrect", total_incorrect},
            {"totalBlank", total_blank},
            {"totalNet", total_net},
            {"booklet", booklet ? Json(*booklet) : Json()},
            {"bookletSource", booklet_source}};
}

}  // namespace kelvora::omr

namespace kelvora::omr {

std::string normalize_name(std::string_view name) {
    // Upper-casing goes first: it turns i into İ and ı into I, and both then end as ASCII I.
    // Letters without an ASCII mapping, such as É, are dropped by the filter below.
    const auto ascii = transliterate(turkish_upper(name));
    std::string out;
    for (char c : ascii)
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) out += c;
    return out;
}

double name_similarity(std::string_view read, std::string_view student) {
    return normalized_name_similarity(normalize_name(read), normalize_name(student));
}

// The measure is not symmetric: hits are divided by the length of `a`, the read name, so swapping
// the arguments can change the result. An empty name scores 0, which also avoids dividing by zero.
double normalized_name_similarity(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty()) return 0;
    std::size_t p = 0, matches = 0, in_order = 0;
    bool ordered = true;
    for (char c : a) {
        const auto s = b.find(c, p);
        // A letter that is not found leaves `p` alone, so the next letter searches from the same
        // place.
        if (s == std::string::npos) {
            ordered = false;
            continue;
        }
        ++matches;
        // Once a letter is missing or out of place, `ordered` stays false, so `in_order` is the
        // length of the common beginning.
        if (ordered && s == p)
            ++in_order;
        else
            ordered = false;
        p = s + 1;
    }
    const auto length_a = static_cast<double>(a.size());
    const auto shorter = static_cast<double>(std::min(a.size(), b.size()));
    const auto longer = static_cast<double>(std::max(a.size(), b.size()));
    // "AYE" against "AYSE" finds all 3 letters, 2 of them in place: 0.6 × 3/3 + 0.2 × 3/4 + 0.2 ×
    // 2/3 ≈ 0.883.
    return 0.6 * static_cast<double>(matches) / length_a + 0.2 * (shorter / longer) +
           0.2 * static_cast<double>(in_order) / length_a;
}

}  // namespace kelvora::omr
