/*
 * Turns zero-based days and periods into the Turkish labels used in messages, so {1, 2} reads
 * "Salı 3. ders".
 */
#include "slot.h"

#include <array>

namespace kelvora::engine {

std::string day_name(int day) {
    static constexpr std::array<char const*, days_in_week> names = {
        "Pazartesi", "Salı", "Çarşamba", "Perşembe", "Cuma", "Cumartesi", "Pazar"};
    if (day >= 0 && day < days_in_week) return names[static_cast<size_t>(day)];
    // Keeps an out-of-range day readable: 7 gives "8. gün".
    return std::to_string(day + 1) + ". gün";
}

std::string period_label(int period) {
    return std::to_string(period + 1) + ". ders";
}

std::string slot_label(Slot slot) {
    return day_name(slot.day) + " " + period_label(slot.period);
}

}  // namespace kelvora::engine
