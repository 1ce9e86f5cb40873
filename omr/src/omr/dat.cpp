/*
 * Reads the fixed-width records of an optical reader with the field table that describes them,
 * then derives lesson blocks, answer keys and the answers of single rows. parse_dat_fmt comes
 * first: it decodes both texts, checks the table and cuts the records by character position into
 * JSON rows. dat_lesson_blocks matches the columns of the first row to the lesson table, and
 * dat_row_result needs those blocks to name a row's answers. dat_answer_key takes the same rows
 * but does its own, stricter matching of columns to lessons.
 */
#include "omr/dat.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "omr/text.h"

namespace kelvora::omr {

namespace {

// Gives one entry per character, so that positions and lengths count letters and not bytes.
// Invalid UTF-8 is not refused: each byte then becomes one entry.
std::vector<char32_t> points_of(std::string_view utf8) {
    std::vector<char32_t> out;
    if (!decode_utf8(utf8, out)) {
        out.clear();
        for (char c : utf8) out.push_back(static_cast<unsigned char>(c));
    }
    return out;
}

bool looks_binary(std::string_view bytes) {
    std::size_t control = 0;
    for (char raw : bytes) {
        const auto b = static_cast<unsigned char>(raw);
        if (b == 0) return true;
        if (b < 0x20 && b != '\n' && b != '\r' && b != '\t' && b != 0x1A && b != '\f') ++control;
    }
    // More than 2% control bytes count as binary: in 1000 bytes, 20 still pass and 21 do not. An
    // empty file passes too and gets its own message later.
    return control * 50 > bytes.size();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines are dropped, but the others are kept untrimmed, because leading spaces in a
        // record hold column positions.
        if (!trim(line).empty()) out.push_back(std::move(line));
        start = end + 1;
    }
    return out;
}

std::vector<std::string> split_fields(const std::string& line) {
    // Semicolon wins over tab, and tab over comma, so in a line split by semicolons a value such
    // as A,B,C stays one field.
    char separator = ';';
    if (line.find(';') == std::string::npos) separator = line.find('\t') != std::string::npos ? '\t' : ',';
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = line.find(separator, start);
        out.emplace_back(trim(std::string_view(line).substr(
            start, end == std::string::npos ? std::string::npos : end - start)));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

// With at most six digits atoi cannot overflow, and start - 1 + length in parse_dat_fmt stays
// below 2,000,000. Zero is refused because positions start at 1.
bool positive_integer(const std::string& text, int& out) {
    if (text.empty() || text.size() > 6 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    out = std::atoi(text.c_str());
    return out >= 1;
}

// Base letters as a collation without the Turkish tailoring sees them: case
// and accents ignored, but the dotless ı a letter of its own.
char32_t base_letter(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    switch (c) {
        case 0x00E7:
        case 0x00C7:
            return U'c';
        case 0x011F:
        case 0x011E:
            return U'g';
        case 0x00F6:
        case 0x00D6:
        case 0x00F2:
        case 0x00F3:
        case 0x00F4:
        case 0x00F5:
            return U'o';
        case 0x015F:
        case 0x015E:
            return U's';
        case 0x00FC:
        case 0x00DC:
        case 0x00F9:
        case 0x00FA:
        case 0x00FB:
            return U'u';
        case 0x0130:
        case 0x00EC:
        case 0x00ED:
        case 0x00EE:
        case 0x00EF:
            return U'i';
        case 0x00E0:
        case 0x00E1:
        case 0x00E2:
        case 0x00E3:
        case 0x00E4:
        case 0x00E5:
            return U'a';
        case 0x00E8:
        case 0x00E9:
        case 0x00EA:
        case 0x00EB:
            return U'e';
        case 0x00F1:
            return U'n';
        default:
            return c;
    }
}

std::string lower_ascii(std::string_view text) {
    return transliterate(turkish_lower(text));
}

// Lower-cased, trimmed, white space runs made one space, transliterated.
std::string normalised(std::string_view text) {
    std::string out;
    for (char c : lower_ascii(trim(text))) {
        const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (space) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// Splits at single spaces. Lesson names must not hold two in a row, since lesson_by_word would
// find the resulting empty word in any column name.
std::vector<std::string> words(const std::string& name) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find(' ', start);
        if (end == std::string::npos) end = name.size();
        out.push_back(name.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The first lesson one of whose words occurs in the column name.
const Lesson* lesson_by_word(const std::string& column) {
    const std::string haystack = lower_ascii(column);
    // Table order settles a column that matches two lessons. A part of the name is enough: “fen
    // testi” finds Fen Bilimleri through its first word.
    for (const Lesson& lesson : lessons())
        for (const std::string& word : words(lesson.name))
            if (haystack.find(lower_ascii(word)) != std::string::npos) return &lesson;
    return nullptr;
}

std::string text_of(const Json& value) {
    return value.is_string() ? value.get<std::string>() : std::string();
}

// A missing key or a row that is no object gives a shared null that outlives the call. text_of
// turns it into empty text, so callers need no checks of their own.
const Json& field_of(const Json& row, const char* name) {
    static const Json none;
    if (!row.is_object()) return none;
    const auto found = row.find(name);
    return found == row.end() ? none : *found;
}

}  // namespace

std::string decode_reader_text(std::string_view bytes) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    std::string clean;
    clean.reserve(bytes.size());
    for (char c : bytes)
        if (c != '\x1A') clean += c;
    // The encoding is chosen for the text as a whole: one invalid UTF-8 sequence makes all of it
    // be read as Windows-1254.
    std::vector<char32_t> probe;
    if (decode_utf8(clean, probe)) return clean;
    return windows1254_to_utf8(clean);
}

const std::vector<Lesson>& lessons() {
    static const std::vector<Lesson> table = {
        {"Türkçe", "turkce"},
        {"Matematik", "matematik"},
        {"Fen Bilimleri", "fenbilimleri"},
        {"Din Kültürü", "dinkulturu"},
        {"Sosyal Bilgiler", "sosyalbilgiler"},
        {"İngilizce", "ingilizce"},
    };
    return table;
}

// With base_letters, “turkce” and “Türkçe” are equal; without it their distance is 3, for T, ü and
// ç.
std::size_t levenshtein(std::string_view a, std::string_view b, bool base_letters) {
    auto x = points_of(a);
    auto y = points_of(b);
    if (base_letters) {
        for (auto& c : x) c = base_letter(c);
        for (auto& c : y) c = base_letter(c);
    }
    // One row of the edit-distance table is enough: before step i, row[j] is the distance from the
    // first i - 1 characters of x to the first j of y. diagonal keeps the old row[j - 1], which is
    // overwritten before it is needed.
    std::vector<std::size_t> row(y.size() + 1);
    for (std::size_t j = 0; j <= y.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= x.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= y.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[y.size()];
}

DatParse parse_dat_fmt(std::string_view dat_bytes, std::string_view fmt_bytes) {
    DatParse out;
    if (dat_bytes.size() > dat_max_bytes || fmt_bytes.size() > dat_max_bytes) {
        out.error = "Dosya çok büyük (en çok 20 MB).";
        return out;
    }
    if (looks_binary(fmt_bytes) || looks_binary(dat_bytes)) {
        out.error = "DAT ve FMT dosyaları metin dosyası olmalıdır.";
        return out;
    }
    const auto fmt_lines = lines_of(decode_reader_text(fmt_bytes));
    if (fmt_lines.empty()) {
        out.error = "FMT dosyası boş.";
        return out;
    }
    std::vector<FmtField> fields;
    for (std::size_t i = 1; i < fmt_lines.size(); ++i) {
        const auto parts = split_fields(fmt_lines[i]);
        FmtField field;
        if (parts.size() < 3 || parts[0].empty() || !positive_integer(parts[1], field.start) ||
            !positive_integer(parts[2], field.length)) {
            out.error = "FMT dosyasının " + std::to_string(i + 1) + ". satırı okunamadı.";
            return out;
        }
        field.name = turkish_lower(parts[0]);
        field.values = parts.size() > 3 ? parts[3] : std::string();
        // Names become the keys of a row, so a duplicate would overwrite the first column and
        // leave rows with fewer columns than fmt lists.
        if (std::any_of(fields.begin(), fields.end(),
                        [&](const FmtField& f) { return f.name == field.name; })) {
            out.error = "FMT dosyasında “" + field.name + "” alanı iki kez tanımlı.";
            return out;
        }
        fields.push_back(std::move(field));
    }
    if (fields.empty()) {
        out.error = "FMT dosyasında alan tanımı yok.";
        return out;
    }
    std::vector<std::vector<char32_t>> records;
    std::size_t record_length = 0;
    for (const auto& line : lines_of(decode_reader_text(dat_bytes))) {
        records.push_back(points_of(line));
        record_length = std::max(record_length, records.back().size());
    }
    if (records.empty()) {
        out.error = "DAT dosyası boş.";
        return out;
    }
    // Start 10 with length 5 needs 9 + 5 = 14 characters. This check against the longest record,
    // together with the padding of shorter ones, keeps the slices below in range.
    for (const auto& field : fields)
        if (static_cast<std::size_t>(field.start - 1 + field.length) > record_length) {
            out.error = "“" + field.name + "” alanı DAT kaydının sonunu aşıyor (kayıt " +
                        std::to_string(record_length) + " karakter).";
            return out;
        }
    // Entry 0 carries the title, so field i of a row is described by fmt[i + 1]; dat_lesson_blocks
    // relies on this offset.
    out.fmt.push_back({{"name", fmt_lines[0]}, {"start", 0}, {"length", 0}, {"values", ""}});
    for (const auto& field : fields)
        out.fmt.push_back({{"name", field.name},
                           {"start", field.start},
                           {"length", field.length},
                           {"values", field.values}});
    for (auto& record : records) {
        record.resize(record_length, U' ');
        Json row = Json::object();
        for (const auto& field : fields) {
            const auto begin = record.begin() + (field.start - 1);
            row[field.name] = encode_utf8(std::vector<char32_t>(begin, begin + field.length));
        }
        out.rows.push_back(std::move(row));
    }
    return out;
}

Json LessonBlock::to_json() const {
    return {{"key", key}, {"label", label}, {"fieldLabels", {first_label}}, {"bubbleValues", bubble_values}};
}

std::vector<LessonBlock> dat_lesson_blocks(const Json& rows, const Json& fmt) {
    std::vector<LessonBlock> out;
    if (!rows.is_array() || rows.empty() || !rows[0].is_object()) return out;
    std::size_t i = 0;
    for (const auto& [column, value] : rows[0].items()) {
        LessonBlock block;
        block.column = column;
        // Values are paired by position, so the row's keys must come in the order of the FMT
        // fields. The counter moves before either continue to stay in step with the columns.
        if (fmt.is_array() && i + 1 < fmt.size() && fmt[i + 1].is_object())
            block.bubble_values = text_of(fmt[i + 1].value("values", Json()));
        ++i;
        const std::string count = std::to_string(points_of(text_of(value)).size());
        if (const Lesson* lesson = lesson_by_word(column)) {
            block.key = lesson->key;
            block.label = lesson->name;
            block.first_label = lesson->key + "1.." + count;
            out.push_back(std::move(block));
            continue;
        }
        // Without a shared word, the nearest lesson within 4 edits gives the label, but the key
        // stays the column's own name. A column “turkc” of 20 characters is one edit from Türkçe
        // and gets turkc1..20. On a tie the earlier lesson stays.
        const Lesson* nearest = nullptr;
        std::size_t best = std::numeric_limits<std::size_t>::max();
        for (const Lesson& lesson : lessons()) {
            const std::size_t distance = levenshtein(column, lesson.name, true);
            if (distance < best) {
                best = distance;
                nearest = &lesson;
            }
        }
        if (nearest == nullptr || best > 4) continue;
        block.key = column;
        block.label = nearest->name;
        block.first_label = lower_ascii(column) + "1.." + count;
        out.push_back(std::move(block));
    }
    return out;
}

// A key row has no name in it, a known booklet type, and at least one lesson whose trimmed text
// has no gap.
bool is_answer_key_row(const Json& row) {
    for (const char* name : {"adı soyadı", "adı", "soyadı"})
        if (!trim(text_of(field_of(row, name))).empty()) return false;
    std::string booklet(trim(text_of(field_of(row, "kitapçık türü"))));
    if (booklet.empty()) booklet = trim(text_of(field_of(row, "kitapçık")));
    if (booklet.empty()) return false;
    static const char* const types[] = {"Tek Kitapçık", "A", "B", "C", "D", "E", "F"};
    const std::string wanted = turkish_lower(booklet);
    if (std::none_of(std::begin(types), std::end(types),
                     [&](const char* t) { return turkish_lower(t) == wanted; }))
        return false;
    for (const Lesson& lesson : lessons()) {
        // Looks for the full lesson name in lower case, the form in which parse_dat_fmt stores
        // column names.
        const std::string value(trim(text_of(field_of(row, turkish_lower(lesson.name).c_str()))));
        if (!value.empty() && value.find_first_of(" \t\r\n") == std::string::npos) return true;
    }
    return false;
}

Json dat_answer_key(const Json& rows, const Json& fmt) {
    Json out = Json::array();
    // This also covers rows that are empty or not an array.
    if (dat_lesson_blocks(rows, fmt).empty()) return out;
    for (const Json& row : rows) {
        if (!row.is_object() || !is_answer_key_row(row)) continue;
        std::string booklet(trim(text_of(field_of(row, "kitapçık türü"))));
        if (booklet.empty()) booklet = trim(text_of(field_of(row, "kitapçık")));
        for (const auto& [column, value] : row.items()) {
            if (lesson_by_word(column) == nullptr) continue;
            const std::string wanted = normalised(column);
            const Lesson* chosen = nullptr;
            std::size_t distance = std::numeric_limits<std::size_t>::max();
            for (const Lesson& lesson : lessons()) {
                const std::string text = normalised(lesson.name);
                // Containment either way counts as distance 0, which no edit distance can beat. A
                // later lesson that also matches this way still replaces the choice.
                if (text.find(wanted) != std::string::npos || wanted.find(text) != std::string::npos) {
                    chosen = &lesson;
                    distance = 0;
                } else if (const std::size_t d = levenshtein(text, wanted, false); d < distance) {
                    chosen = &lesson;
                    distance = d;
                }
            }
            if (chosen == nullptr || distance > 2) continue;
            const auto letters = points_of(text_of(value));
            for (std::size_t j = 0; j < letters.size(); ++j) {
                // Gaps are skipped but keep their number: “AB D” under matematik gives entries for
                // matematik1, matematik2 and matematik4.
                if (letters[j] == U' ') continue;
                std::string letter;
                append_utf8(letter, letters[j]);
                Json answers = Json::object();
                answers[chosen->key + std::to_string(j + 1)] = letter;
                answers["gains"] = 0;
                out.push_back({{"booklet", booklet}, {"answer_key_and_achievements", std::move(answers)}});
            }
        }
    }
    return out;
}

Json dat_row_result(const Json& row, const std::vector<LessonBlock>& blocks) {
    Json out = Json::object();
    for (const LessonBlock& block : blocks) {
        // Recovers the prefix from the label built by dat_lesson_blocks: matematik1..20 gives
        // matematik, to which the question numbers are added.
        const auto cut = block.first_label.find("1..");
        const std::string prefix = block.first_label.substr(0, cut);
        const auto letters = points_of(text_of(field_of(row, block.column.c_str())));
        for (std::size_t j = 0; j < letters.size(); ++j) {
            std::string letter;
            // Unlike in the answer key, a blank stays as empty text: “A C” gives A, an empty
            // string and C.
            if (letters[j] != U' ') append_utf8(letter, letters[j]);
            out[prefix + std::to_string(j + 1)] = letter;
        }
    }
    // The first column with text wins; when both are blank, the result has no kitapcik1.
    for (const char* booklet : {"kitapçık türü", "kitapçık"})
        if (const std::string b(trim(text_of(field_of(row, booklet)))); !b.empty()) {
            out["kitapcik1"] = b;
            break;
        }
    return out;
}

}  // namespace kelvora::omr
