/*
 * Reads amounts from JSON into whole kuruş and writes them back as lira. Numbers are first turned
 * into text, so strings, integers and floats go through the same digit-by-digit parser and no
 * binary rounding enters the result. Bad input is returned as a message in AmountReading, not
 * thrown.
 */
#include "ledger/money.h"

namespace kelvora::ledger {

namespace {

AmountReading refuse(std::string message) {
    return AmountReading{std::nullopt, std::move(message)};
}

AmountReading from_text(std::string_view text) {
    constexpr const char* k_invalid = "Lütfen geçerli bir tutar giriniz.";
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty()) return refuse("Lütfen tutarı giriniz.");
    bool negative = false;
    if (text.front() == '-' || text.front() == '+') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    Kurus whole = 0;
    std::size_t i = 0;
    std::size_t whole_digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++whole_digits) {
        // Tested before each multiplication, so whole stays far below the 64-bit limit however
        // many digits follow.
        if (whole > k_max_amount) return refuse("Tutar çok büyük.");
        whole = whole * 10 + (text[i] - '0');
    }
    Kurus fraction = 0;
    std::size_t decimals = 0;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++decimals) {
            if (decimals >= 2) {
                if (text[i] != '0') return refuse("Tutar en fazla iki ondalık basamak içerebilir.");
                continue;
            }
            fraction = fraction * 10 + (text[i] - '0');
        }
        if (decimals == 0) return refuse(k_invalid);
    }
    if (i != text.size() || whole_digits == 0) return refuse(k_invalid);
    if (decimals > 2) return refuse("Tutar en fazla iki ondalık basamak içerebilir.");
    // A single decimal means tenths: "250.5" reads 5, which becomes 50, and the result is 25050.
    if (decimals == 1) fraction *= 10;
    // Keeps the multiplication by 100 in range. The test on kurus further down is still needed:
    // exactly ten billion lira passes here, but one kuruş more does not.
    if (whole > k_max_amount / 100) return refuse("Tutar çok büyük.");
    Kurus kurus = whole * 100 + fraction;
    if (negative && kurus != 0) return refuse("Tutar sıfırdan büyük olmalıdır.");
    if (kurus <= 0) return refuse("Tutar sıfırdan büyük olmalıdır.");
    if (kurus > k_max_amount) return refuse("Tutar çok büyük.");
    return AmountReading{kurus, {}};
}

}  // namespace

AmountReading read_amount(const nlohmann::json& value) {
    if (value.is_string()) return from_text(value.get<std::string>());
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            // Read as unsigned, because a value above the signed range would not fit in int64.
            auto v = value.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(k_max_amount / 100)) return refuse("Tutar çok büyük.");
            return from_text(std::to_string(v));
        }
        auto v = value.get<std::int64_t>();
        if (v > k_max_amount / 100) return refuse("Tutar çok büyük.");
        return from_text(std::to_string(v));
    }
    if (value.is_number_float()) {
        // The shortest text that reads back as this number: 250.5 stays "250.5", 1.005 stays "1.005".
        auto text = value.dump();
        // The parser knows no exponents, and dump uses them only for very large or very small
        // numbers. The size alone therefore picks the message: 1e+20 is too large, 1e-07 has too
        // many decimals.
        if (text.find_first_of("eE") != std::string::npos) {
            double v = value.get<double>();
            if (v <= 0) return refuse("Tutar sıfırdan büyük olmalıdır.");
            if (v >= 1) return refuse("Tutar çok büyük.");
            return refuse("Tutar en fazla iki ondalık basamak içerebilir.");
        }
        return from_text(text);
    }
    if (value.is_null()) return refuse("Lütfen tutarı giriniz.");
    return refuse("Lütfen geçerli bir tutar giriniz.");
}

nlohmann::json lira(Kurus kurus) {
    // Whole lira stay a JSON integer (25000 gives 250); a double is used only when kuruş are left
    // over.
    if (kurus % 100 == 0) return kurus / 100;
    return static_cast<double>(kurus) / 100.0;
}

}  // namespace kelvora::ledger
