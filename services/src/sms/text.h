#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora::sms {

// How a message travels over the GSM network.
enum class Encoding {
    /** GSM 03.38 default alphabet with its extension table (7-bit). */
    Gsm7,
    /** GSM 03.38 with the Turkish single-shift table (7-bit, one more header). */
    Gsm7Turkish,
    /** UCS-2 (UTF-16 code units), for anything the 7-bit tables cannot carry. */
    Ucs2,
};

// The split of one message into the parts that the network delivers and
// charges separately.
struct Segmentation {
    Encoding encoding = Encoding::Gsm7;
    // Septets (7-bit) or UTF-16 code units (UCS-2) of the whole text.
    std::size_t units = 0;
    // Each part as UTF-8 text; an empty message is one empty part.
    std::vector<std::string> parts;
};

// Capacity in units of a message sent as one part, and of each part of a
// concatenated message (whose header takes room of its own).
std::size_t single_capacity(Encoding encoding);
std::size_t part_capacity(Encoding encoding);

// Chooses the smallest encoding that carries the text and splits it at part
// boundaries that never cut an escape sequence or a surrogate pair.
// `text` must be valid UTF-8.
Segmentation segment(std::string_view text);

// The number of parts only, without building them.
std::size_t part_count(std::string_view text);

const char* encoding_name(Encoding encoding);

// What the personal-information codes stand for, for one recipient.
struct CodeValues {
    std::string full_name;     // {AD_SOYAD}
    std::string first_name;    // {AD}
    std::string last_name;     // {SOYAD}
    std::string identity;      // {TC}
    std::string phone;         // {TELEFON}
    std::string class_name;    // {SINIF}
    std::string parent_name;   // {VELI_ADI}
    std::string parent_phone;  // {VELI_TELEFON}
    std::string date;          // {TARIH}, "dd.MM.yyyy"
    std::string time;          // {SAAT}, "HH:mm"
};

// Replaces every occurrence of every code; unknown braces stay as written.
std::string substitute(std::string_view message, const CodeValues& values);

// A Turkish mobile number as its ten digits ("5xxxxxxxxx"), accepting the
// usual ways of writing it (+90, 0090, 0, blanks, dashes, parentheses).
std::optional<std::string> mobile_number(std::string_view text);

// "5551234567" as "555 123 4567"; other texts unchanged.
std::string display_phone(std::string_view digits);

}  // namespace kelvora::sms
