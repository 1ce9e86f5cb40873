#pragma once

#include <compare>
#include <string>
#include <string_view>

namespace kelvora::engine {

inline constexpr int days_in_week = 7;

// A (day, period) pair. Days run 0 (Monday) to 6 (Sunday); periods from 0.
struct Slot {
    int day = 0;
    int period = 0;
    auto operator<=>(Slot const&) const = default;
};

// "Pazartesi" … "Pazar"; a day outside the week is named by its number + 1
// and ". gün".
std::string day_name(int day);
// Period p reads as p + 1 and ". ders".
std::string period_label(int period);
// "Salı 3. ders".
std::string slot_label(Slot slot);

}  // namespace kelvora::engine
