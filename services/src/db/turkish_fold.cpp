#include "db/turkish_fold.h"

namespace kelvora::db {

std::string turkish_fold(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 'I') {
            out += "\xC4\xB1";  // ı
        } else if (c >= 'A' && c <= 'Z') {
            out.push_back(static_cast<char>(c - 'A' + 'a'));
        } else if (i + 1 < text.size() && (c == 0xC3 || c == 0xC4 || c == 0xC5)) {
            unsigned char d = static_cast<unsigned char>(text[i + 1]);
            // Ç Ö Ü (C3 87/96/9C), Ğ İ (C4 9E/B0), Ş (C5 9E)
            if (c == 0xC3 && (d == 0x87 || d == 0x96 || d == 0x9C)) {
                out.push_back(static_cast<char>(c));
                // These capitals sit 0x20 below their small letters: C3 87 becomes C3 A7.
                out.push_back(static_cast<char>(d + 0x20));
            } else if (c == 0xC4 && d == 0x9E) {
                out += "\xC4\x9F";
            } else if (c == 0xC4 && d == 0xB0) {
                out.push_back('i');
            } else if (c == 0xC5 && d == 0x9E) {
                out += "\xC5\x9F";
            } else {
                out.push_back(static_cast<char>(c));
                out.push_back(static_cast<char>(d));
            }
            // The pair's second byte is already used.
            ++i;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

}  // namespace kelvora::db
