/*
 * Converts between JSON and the Template that says where the bubbles of a page lie. Both readers,
 * template_from_design and template_from_json, pass their blocks through read_geometry and end in
 * finish, which checks the page size and that the blocks fit on it. The design path makes the keys
 * and bubble values itself and refuses lessons whose keys could be confused; the template path
 * takes the keys as stored and skips entries it does not know. What template_json writes can be
 * read back by template_from_json. Failure is an empty optional plus a Turkish message in the
 * caller's FormError.
 */
#include "omr/form.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "omr/text.h"

namespace kelvora::omr {

namespace {

// Lesson keys may not start with these. The first three are the keys block_key gives to the
// identity, name and booklet blocks, so a new fixed key there needs an entry here too.
constexpr std::string_view reserved_prefixes[] = {"tc", "adisoyadi", "kitapcik", "file_id", "score"};

// The three special kinds have fixed keys whatever their label says. A lesson's key is lesson_key
// of its label, cut down to ASCII letters and digits; it comes out empty when nothing is left,
// which template_from_design refuses later.
std::string block_key(const Block& block) {
    switch (block.kind) {
        case BlockKind::identity:
            return "tc";
        case BlockKind::name:
            return "adisoyadi";
        case BlockKind::booklet:
            return "kitapcik";
        case BlockKind::question:
            break;
    }
    std::string key;
    for (char c : lesson_key(block.label))
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) key += c;
    return key;
}

// Values repeat once the kind's set runs out: 12 identity bubbles give 0 to 9, then 0 and 1, and a
// 27th question bubble is A again. Name columns have 29 letters, and bubbles past them stand for a
// space.
std::vector<std::string> bubble_values(BlockKind kind, int count) {
    std::vector<std::string> values;
    for (int i = 0; i < count; ++i) {
        switch (kind) {
            case BlockKind::identity:
                values.push_back(std::to_string(i % 10));
                break;
            case BlockKind::name:
                values.push_back(i < static_cast<int>(name_alphabet().size())
                                     ? name_alphabet()[static_cast<std::size_t>(i)]
                                     : std::string(" "));
                break;
            case BlockKind::question:
            case BlockKind::booklet:
                values.push_back(std::string(1, static_cast<char>('A' + i % 26)));
                break;
        }
    }
    return values;
}

// JSON strings and booleans do not count as numbers here, so "12" in quotes is refused rather than
// converted.
std::optional<double> number(const Json& value) {
    if (value.is_number()) return value.get<double>();
    return std::nullopt;
}

std::optional<cv::Point2d> pair(const Json& value) {
    if (!value.is_array() || value.size() != 2) return std::nullopt;
    auto x = number(value[0]);
    auto y = number(value[1]);
    if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y)) return std::nullopt;
    return cv::Point2d(*x, *y);
}

// Fractions are rounded down before the range test, so 4.7 becomes 4 and 0.5 is refused as 0.
// Testing the range while the value is still a double keeps the cast to int from overflowing.
std::optional<int> count(const Json& value) {
    auto n = number(value);
    if (!n || !std::isfinite(*n)) return std::nullopt;
    const double whole = std::floor(*n);
    if (whole < 1 || whole > 400) return std::nullopt;
    return static_cast<int>(whole);
}

// The geometry shared by designs and templates.
std::optional<Block> read_geometry(const Json& source, BlockKind kind, FormError& error) {
    // Callers must have checked that source is an object, since value() throws on other JSON
    // types. A missing entry arrives as null and is refused by the helpers in the same way as a
    // malformed one.
    Block block;
    block.kind = kind;
    auto origin = pair(source.value("origin", Json()));
    auto bubbles_gap = number(source.value("bubblesGap", Json()));
    auto labels_gap = number(source.value("labelsGap", Json()));
    auto fields = count(source.value("fieldCount", Json()));
    auto bubbles = count(source.value("bubbleCount", Json()));
    // Gaps may be 0 but not negative: inside_page relies on the last bubble being the one farthest
    // right and down. Bubbles stop at 40 per field, while fields may go up to the 400 that count
    // allows.
    if (!origin || !bubbles_gap || !labels_gap || !fields || !bubbles || *bubbles_gap < 0 ||
        *labels_gap < 0 || !std::isfinite(*bubbles_gap) || !std::isfinite(*labels_gap) || *bubbles > 40) {
        error.message = "Form alanlarından birinin konumu ya da sayıları geçersiz.";
        return std::nullopt;
    }
    block.origin = *origin;
    block.bubbles_gap = *bubbles_gap;
    block.labels_gap = *labels_gap;
    block.field_count = *fields;
    block.bubble_count = *bubbles;
    // Anything but the exact text "vertical", a missing entry included, means horizontal.
    block.vertical = source.value("direction", Json()) == "vertical";
    return block;
}

// Testing two corners is enough because the gaps are never negative: the origin is the smallest
// position and the last bubble of the last field the largest. One pixel of slack absorbs rounding,
// so on a page 1000 wide a bubble 30 wide may start at 971 at most.
bool inside_page(const Block& block, cv::Size page, cv::Size2d bubble) {
    const cv::Point2d last = block.bubble_at(block.field_count - 1, block.bubble_count - 1);
    return block.origin.x >= -1 && block.origin.y >= -1 && last.x + bubble.width <= page.width + 1 &&
           last.y + bubble.height <= page.height + 1;
}

// Last step of both readers. It takes the form by value and hands it back unchanged when the page
// is 100 to 10000 pixels a side, the bubble 3 to 300, and no block leaves the page.
std::optional<Template> finish(Template form, FormError& error) {
    if (form.page.width < 100 || form.page.height < 100 || form.page.width > 10000 ||
        form.page.height > 10000 || form.bubble.width < 3 || form.bubble.height < 3 ||
        form.bubble.width > 300 || form.bubble.height > 300) {
        error.message = "Sayfa ya da baloncuk ölçüleri geçersiz.";
        return std::nullopt;
    }
    for (const Block& block : form.blocks)
        if (!inside_page(block, form.page, form.bubble)) {
            error.message = "“" + (block.label.empty() ? std::string(kind_name(block.kind)) : block.label) +
                            "” alanı sayfanın dışına taşıyor.";
            return std::nullopt;
        }
    return form;
}

}  // namespace

// These are the names a design stores in "kind", and kind_from_name is the reverse. The two must
// change together, or a saved design would no longer load.
std::string_view kind_name(BlockKind kind) {
    switch (kind) {
        case BlockKind::identity:
            return "identity";
        case BlockKind::name:
            return "name";
        case BlockKind::booklet:
            return "booklet";
        case BlockKind::question:
            break;
    }
    return "question";
}

std::optional<BlockKind> kind_from_name(std::string_view name) {
    if (name == "question") return BlockKind::question;
    if (name == "identity") return BlockKind::identity;
    if (name == "name") return BlockKind::name;
    if (name == "booklet") return BlockKind::booklet;
    return std::nullopt;
}

std::string_view template_type(BlockKind kind) {
    switch (kind) {
        case BlockKind::identity:
            return "identity_area";
        case BlockKind::name:
            return "name_area";
        case BlockKind::booklet:
            return "booklet_area";
        case BlockKind::question:
            break;
    }
    return "question_area";
}

// Reverses template_type by trying the kinds in turn, so the type names are spelled in one place.
// A new BlockKind has to be added to this list, or its blocks would be skipped on loading.
static std::optional<BlockKind> kind_from_type(std::string_view type) {
    for (BlockKind kind : {BlockKind::question, BlockKind::identity, BlockKind::name, BlockKind::booklet})
        if (template_type(kind) == type) return kind;
    return std::nullopt;
}

// With origin (100, 200), bubbles_gap 30 and labels_gap 40, bubble 3 of field 2 is 90 along and 80
// across: (190, 280) when horizontal, (180, 290) when vertical. Both indexes count from 0.
cv::Point2d Block::bubble_at(int field, int bubble) const {
    const double along = bubble * bubbles_gap;
    const double across = field * labels_gap;
    return vertical ? cv::Point2d(origin.x + across, origin.y + along)
                    : cv::Point2d(origin.x + along, origin.y + across);
}

// Both measures come from the page width alone, so the vertical inset equals the horizontal one
// whatever the height. A page 1000 wide gets marks of side 35 with centres 38.5 from the edges.
// detect_page in page.cpp inverts this ratio and must follow any change.
MarkLayout MarkLayout::for_page(cv::Size page) {
    const double side = std::round(page.width * 0.035);
    return {side, side * 1.1};
}

// Letters are strings because Ç, Ğ, İ and the like take more than one byte in UTF-8. The order
// decides which letter a bubble stands for, so moving an entry changes how name columns are read.
const std::vector<std::string>& name_alphabet() {
    static const std::vector<std::string> letters = {"A", "B", "C", "Ç", "D", "E", "F", "G", "Ğ", "H",
                                                     "I", "İ", "J", "K", "L", "M", "N", "O", "Ö", "P",
                                                     "R", "S", "Ş", "T", "U", "Ü", "V", "Y", "Z"};
    return letters;
}

// An empty result has two meanings that invalid tells apart: no coefficient was given (null or
// blank text), or the input was refused. Callers must look at the flag before treating the result
// as "none".
std::optional<double> parse_coefficient(const Json& value, bool& invalid) {
    invalid = false;
    if (value.is_null()) return std::nullopt;
    if (value.is_number()) {
        const double n = value.get<double>();
        if (!std::isfinite(n) || n < 0) {
            invalid = true;
            return std::nullopt;
        }
        return n;
    }
    if (!value.is_string()) {
        invalid = true;
        return std::nullopt;
    }
    std::string text(trim(value.get_ref<const std::string&>()));
    if (text.empty()) return std::nullopt;
    std::replace(text.begin(), text.end(), ',', '.');
    // Allows digits and a single point, so "1,25", "5." and ".5" pass, while "-1", "1e3" and
    // "1.2,5" (two points after the replacement) do not. Checking the whole text first matters
    // because strtod would quietly stop at the first character it cannot use.
    const bool well_formed =
        std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; }) &&
        std::count(text.begin(), text.end(), '.') <= 1 && text != ".";
    if (!well_formed) {
        invalid = true;
        return std::nullopt;
    }
    return std::strtod(text.c_str(), nullptr);
}

std::optional<Template> template_from_design(const Json& design, FormError& error) {
    if (!design.is_object()) {
        error.message = "Form tasarımı okunamadı.";
        return std::nullopt;
    }
    Template form;
    auto page = pair(design.value("pageDimensions", Json()));
    auto bubble = pair(design.value("bubbleDimensions", Json()));
    if (!page || !bubble) {
        error.message = "Önce boş formun görselini yükleyin.";
        return std::nullopt;
    }
    form.page = cv::Size(static_cast<int>(std::lround(page->x)), static_cast<int>(std::lround(page->y)));
    form.bubble = cv::Size2d(bubble->x, bubble->y);
    // A missing or unknown alignment reads as "reference", unlike the default in the Alignment
    // struct.
    form.alignment.mode = design.value("alignment", Json()) == "markers" ? "markers" : "reference";
    form.alignment.page_cropped = design.value("pageCropped", Json()) == true;
    form.alignment.marker_inset = MarkLayout::for_page(form.page).inset;
    // A design without "blocks" gets an empty array and so fails further down with the request for
    // a lesson block; a value of another type is reported as unreadable.
    const Json blocks = design.value("blocks", Json::array());
    if (!blocks.is_array()) {
        error.message = "Form tasarımı okunamadı.";
        return std::nullopt;
    }
    for (const Json& source : blocks) {
        if (!source.is_object()) {
            error.message = "Form tasarımı okunamadı.";
            return std::nullopt;
        }
        auto kind = kind_from_name(source.value("kind", std::string()));
        if (!kind) {
            error.message = "Bilinmeyen alan tipi.";
            return std::nullopt;
        }
        auto block = read_geometry(source, *kind, error);
        if (!block) return std::nullopt;
        const Json label = source.value("label", Json());
        block->label =
            label.is_string() ? std::string(trim(label.get_ref<const std::string&>())) : std::string();
        if (*kind == BlockKind::question) {
            if (block->label.empty()) {
                error.message = "Her ders bloğuna bir ders adı verin.";
                return std::nullopt;
            }
            bool invalid = false;
            block->coefficient = parse_coefficient(source.value("coefficient", Json()), invalid);
            if (invalid) {
                error.message =
                    "“" + block->label + "” için puan katsayısı 0 ya da daha büyük bir sayı olmalıdır.";
                return std::nullopt;
            }
        }
        // The key depends on the label, so it can be made only after the label has been trimmed
        // and stored.
        block->key = block_key(*block);
        block->bubble_values = bubble_values(*kind, block->bubble_count);
        form.blocks.push_back(std::move(*block));
    }
    const auto questions = std::count_if(form.blocks.begin(), form.blocks.end(),
                                         [](const Block& b) { return b.kind == BlockKind::question; });
    if (questions == 0) {
        error.message = "En az bir ders (soru alanı) bloğu tanımlayın.";
        return std::nullopt;
    }
    // Names are compared after all blocks have been read, each with the ones before it, so every
    // pair is looked at once.
    for (std::size_t i = 0; i < form.blocks.size(); ++i) {
        const Block& block = form.blocks[i];
        if (block.kind == BlockKind::question) {
            // This test must come before the pairwise one: an empty key is found inside any other
            // key and would be reported as a similar name.
            if (block.key.empty()) {
                error.message = "“" + block.label + "” ders adı harf ya da rakam içermelidir.";
                return std::nullopt;
            }
            // Tests the start of the key, not the whole of it, so a lesson whose key is "score2"
            // is refused just like "score".
            for (std::string_view prefix : reserved_prefixes)
                if (block.key.starts_with(prefix)) {
                    error.message = "“" + block.label + "” ders adı olarak kullanılamaz; başka bir ad verin.";
                    return std::nullopt;
                }
        }
        for (std::size_t j = 0; j < i; ++j) {
            const Block& other = form.blocks[j];
            // Two blocks of the same special kind would share one fixed key, and the second would
            // replace the first in template_json.
            if (block.kind != BlockKind::question && other.kind == block.kind) {
                error.message = "Formda her alan tipinden (TC, Ad Soyad, Kitapçık) yalnız bir blok olabilir.";
                return std::nullopt;
            }
            // Containment is tested both ways and covers equal keys. "mat" and "matematik" are
            // refused in either order, because the shorter occurs in the longer.
            if (block.kind == BlockKind::question && other.kind == BlockKind::question &&
                (block.key.find(other.key) != std::string::npos ||
                 other.key.find(block.key) != std::string::npos)) {
                error.message = "“" + other.label + "” ve “" + block.label +
                                "” ders adları birbirine çok benziyor; sonuçlar karışmasın diye ayırt "
                                "edilebilir adlar verin.";
                return std::nullopt;
            }
        }
    }
    return finish(std::move(form), error);
}

// Unlike the design path, this one asks for no lesson block and does not compare keys; one usable
// block of any kind is enough. Blocks keep the order of the JSON object, since ordered_json
// preserves insertion order.
std::optional<Template> template_from_json(const Json& source, FormError& error) {
    if (!source.is_object()) {
        error.message = "Form şablonu okunamadı.";
        return std::nullopt;
    }
    Template form;
    auto page = pair(source.value("pageDimensions", Json()));
    auto bubble = pair(source.value("bubbleDimensions", Json()));
    const Json blocks = source.value("fieldBlocks", Json());
    if (!page || !bubble || !blocks.is_object()) {
        error.message = "Form şablonu okunamadı.";
        return std::nullopt;
    }
    form.page = cv::Size(static_cast<int>(std::lround(page->x)), static_cast<int>(std::lround(page->y)));
    form.bubble = cv::Size2d(bubble->x, bubble->y);
    const Json alignment = source.value("alignment", Json::object());
    if (alignment.is_object()) {
        form.alignment.mode = alignment.value("mode", Json()) == "markers" ? "markers" : "reference";
        form.alignment.page_cropped = alignment.value("pageCropped", Json()) == true;
    }
    form.alignment.marker_inset = MarkLayout::for_page(form.page).inset;
    for (const auto& [key, entry] : blocks.items()) {
        // Entries that are not objects or have an unknown type are passed over, but a known type
        // with bad geometry fails the whole template.
        if (!entry.is_object()) continue;
        auto kind = kind_from_type(entry.value("type", std::string()));
        if (!kind) continue;
        auto block = read_geometry(entry, *kind, error);
        if (!block) return std::nullopt;
        block->key = key;
        const Json label = entry.value("label", Json());
        if (label.is_string()) block->label = label;
        const Json coefficient = entry.value("coefficient", Json());
        if (coefficient.is_number()) block->coefficient = coefficient.get<double>();
        const Json values = entry.value("bubbleValues", Json());
        // Stored values are used when there is exactly one string per bubble. Otherwise the whole
        // list is generated anew, so that bubble_values keeps as many entries as bubble_count.
        if (values.is_array() && values.size() == static_cast<std::size_t>(block->bubble_count) &&
            std::all_of(values.begin(), values.end(), [](const Json& v) { return v.is_string(); })) {
            for (const Json& v : values) block->bubble_values.push_back(v.get<std::string>());
        } else {
            block->bubble_values = bubble_values(*kind, block->bubble_count);
        }
        form.blocks.push_back(std::move(*block));
    }
    if (form.blocks.empty()) {
        error.message = "Form şablonunda okunacak alan yok.";
        return std::nullopt;
    }
    return finish(std::move(form), error);
}

// The marker inset is left out because template_from_json works it out again from the page width.
// A null design, the default argument, adds no "design" entry.
Json template_json(const Template& form, const Json& design) {
    Json out = Json::object();
    out["pageDimensions"] = {form.page.width, form.page.height};
    out["bubbleDimensions"] = {form.bubble.width, form.bubble.height};
    out["alignment"] = {{"mode", form.alignment.mode}, {"pageCropped", form.alignment.page_cropped}};
    Json blocks = Json::object();
    for (const Block& block : form.blocks) {
        Json entry = Json::object();
        entry["type"] = template_type(block.kind);
        entry["label"] = block.label;
        // A one-element array holding a range: key "mat" with 20 fields gives "mat1..20", matching
        // the names field_name builds. template_from_json ignores it and uses the object key and
        // fieldCount.
        entry["fieldLabels"] = {block.key + "1.." + std::to_string(block.field_count)};
        entry["bubbleValues"] = block.bubble_values;
        entry["origin"] = {block.origin.x, block.origin.y};
        entry["bubblesGap"] = block.bubbles_gap;
        entry["labelsGap"] = block.labels_gap;
        entry["fieldCount"] = block.field_count;
        entry["bubbleCount"] = block.bubble_count;
        entry["direction"] = block.vertical ? "vertical" : "horizontal";
        if (block.coefficient) entry["coefficient"] = *block.coefficient;
        // Blocks are stored by key, so a repeated key would overwrite the earlier block; the
        // checks in template_from_design prevent that.
        blocks[block.key] = std::move(entry);
    }
    out["fieldBlocks"] = std::move(blocks);
    if (!design.is_null()) out["design"] = design;
    return out;
}

}  // namespace kelvora::omr
