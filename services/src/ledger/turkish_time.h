#pragma once

#include <optional>
#include <string>
#include <string_view>

// Calendar days and instants in Turkish time, a fixed UTC+3 all year (app/turkish_time.h gives today).
namespace kelvora::ledger {

constexpr int k_turkish_offset_minutes = 3 * 60;

// "yyyy-MM-dd" as a day number (days since 1970-01-01); nullopt when not a real date.
std::optional<long> parse_day(std::string_view text);
std::string format_day(long day);

// The Turkish calendar day of a UTC instant ("2025-12-31T21:30:00.000Z" is "2026-01-01").
std::optional<std::string> turkish_day_of(std::string_view utc_instant);

// A date-time as the panel sends it, as a UTC instant "yyyy-MM-ddTHH:mm:ss.sssZ".
// Text without a zone ("2026-01-01T00:30", with optional seconds and milliseconds)
// is Turkish wall-clock time; "Z" or "+hh:mm" name their zone.
std::optional<std::string> instant_from_input(std::string_view text);

// A UTC instant as Turkish wall-clock text without a zone ("yyyy-MM-ddTHH:mm:ss.sss").
std::optional<std::string> turkish_wall_clock(std::string_view utc_instant);

}  // namespace kelvora::ledger
