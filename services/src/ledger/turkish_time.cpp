/*
 * Converts between calendar text, day numbers and UTC instants with integer arithmetic, using
 * neither the system clock nor a time zone database. Text is parsed into milliseconds as if its
 * wall clock were UTC, along with the offset it names; the public functions then subtract that
 * offset, add the Turkish one where needed, and format the result. Input that does not parse gives
 * nullopt.
 */
#include "ledger/turkish_time.h"

#include <cstdio>

namespace kelvora::ledger {

namespace {

// Days from civil and back (proleptic Gregorian calendar).
long days_from_civil(long y, unsigned m, unsigned d) {
    // The year is counted from March, so a leap day falls at its end and January and February
    // belong to the year before. For 1970-01-01 that is year 1969, day 306, and the sum comes to
    // 719468, which the last line subtracts to give 0.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

void civil_from_days(long z, long& y, unsigned& m, unsigned& d) {
    z += 719468;
    // Division truncates toward zero, so days before the first era are shifted to round down; doe
    // then stays within 0 to 146096.
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March as 0: 9 is December, while 10 is January and moves to the next
    // year below.
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

bool digits(std::string_view text, std::size_t from, std::size_t count, int& out) {
    // Checks the length first, so callers may ask for positions past the end. After a failure out
    // may hold a partial value.
    if (from + count > text.size()) return false;
    out = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

// Milliseconds since the epoch of a wall-clock text, and its zone offset in minutes when named.
struct WallClock {
    long long millis = 0;
    std::optional<int> offset_minutes;
};

std::optional<WallClock> parse_wall_clock(std::string_view text) {
    // A text shorter than ten characters gives a shorter piece, which parse_day refuses. A date
    // alone is accepted and means midnight.
    auto day = parse_day(text.substr(0, 10));
    if (!day) return std::nullopt;
    int hour = 0, minute = 0, second = 0, milli = 0;
    std::size_t pos = 10;
    if (pos < text.size()) {
        if (text[pos] != 'T' && text[pos] != ' ') return std::nullopt;
        if (!digits(text, pos + 1, 2, hour) || pos + 3 >= text.size() || text[pos + 3] != ':' ||
            !digits(text, pos + 4, 2, minute))
            return std::nullopt;
        // Steps over the separator, the hour, the colon and the minute. Seconds are optional, and
        // a fraction is read only after seconds.
        pos += 6;
        if (pos < text.size() && text[pos] == ':') {
            if (!digits(text, pos + 1, 2, second)) return std::nullopt;
            pos += 3;
            if (pos < text.size() && text[pos] == '.') {
                std::size_t end = pos + 1;
                int value = 0, count = 0;
                while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
                    // Digits past the third are dropped, not rounded, and missing ones are filled
                    // with zeros: ".5" is 500 and ".1239" is 123.
                    if (count < 3) value = value * 10 + (text[end] - '0');
                    ++count;
                    ++end;
                }
                if (count == 0) return std::nullopt;
                while (count < 3) value *= 10, ++count;
                milli = value;
                pos = end;
            }
        }
    }
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    WallClock out;
    out.millis =
        ((static_cast<long long>(*day) * 24 + hour) * 60 + minute) * 60000LL + second * 1000LL + milli;
    auto zone = text.substr(pos);
    // No zone leaves the offset unset, and the caller decides what that means.
    if (zone.empty()) return out;
    if (zone == "Z") {
        out.offset_minutes = 0;
        return out;
    }
    int zh = 0, zm = 0;
    if ((zone[0] == '+' || zone[0] == '-') && zone.size() == 6 && zone[3] == ':' && digits(zone, 1, 2, zh) &&
        digits(zone, 4, 2, zm) && zh <= 14 && zm <= 59) {
        // The sign covers hours and minutes together: "-03:30" is -210.
        out.offset_minutes = (zone[0] == '-' ? -1 : 1) * (zh * 60 + zm);
        return out;
    }
    return std::nullopt;
}

std::string format_millis(long long millis, bool utc_suffix) {
    // Rounds the day down for instants before 1970, so rest is never negative: -1 ms is day -1
    // with 86399999 left, or 1969-12-31T23:59:59.999.
    long long day = millis >= 0 ? millis / 86400000LL : -((-millis + 86399999LL) / 86400000LL);
    long long rest = millis - day * 86400000LL;
    long y = 0;
    unsigned m = 0, d = 0;
    civil_from_days(static_cast<long>(day), y, m, d);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04ld-%02u-%02uT%02lld:%02lld:%02lld.%03lld%s", y, m, d,
                  rest / 3600000LL, rest / 60000LL % 60, rest / 1000LL % 60, rest % 1000,
                  utc_suffix ? "Z" : "");
    return buffer;
}

}  // namespace

std::optional<long> parse_day(std::string_view text) {
    int y = 0, m = 0, d = 0;
    // The length is tested first, because the indexing after it relies on ten characters being
    // there.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !digits(text, 0, 4, y) ||
        !digits(text, 5, 2, m) || !digits(text, 8, 2, d))
        return std::nullopt;
    if (m < 1 || m > 12 || d < 1) return std::nullopt;
    static constexpr int k_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 and 2024 are leap years, 1900 is not, so "2024-02-29" passes and "1900-02-29" is
    // refused.
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    int last = k_days[m - 1] + (m == 2 && leap ? 1 : 0);
    if (d > last) return std::nullopt;
    return days_from_civil(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
}

std::string format_day(long day) {
    long y = 0;
    unsigned m = 0, d = 0;
    civil_from_days(day, y, m, d);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04ld-%02u-%02u", y, m, d);
    return buffer;
}

std::optional<std::string> turkish_day_of(std::string_view utc_instant) {
    auto wall = turkish_wall_clock(utc_instant);
    if (!wall) return std::nullopt;
    return wall->substr(0, 10);
}

std::optional<std::string> instant_from_input(std::string_view text) {
    auto wall = parse_wall_clock(text);
    if (!wall) return std::nullopt;
    // Without a zone the Turkish offset applies: "2026-01-01T00:30" becomes
    // "2025-12-31T21:30:00.000Z", on the previous UTC day.
    int offset = wall->offset_minutes.value_or(k_turkish_offset_minutes);
    return format_millis(wall->millis - offset * 60000LL, true);
}

std::optional<std::string> turkish_wall_clock(std::string_view utc_instant) {
    auto wall = parse_wall_clock(utc_instant);
    // Unlike instant_from_input, refuses text without a zone, since assuming one could shift the
    // day.
    if (!wall || !wall->offset_minutes) return std::nullopt;
    // The text's own offset is removed first, so an instant written with "+hh:mm" converts as
    // correctly as one with "Z".
    return format_millis(wall->millis - *wall->offset_minutes * 60000LL + k_turkish_offset_minutes * 60000LL,
                         false);
}

}  // namespace kelvora::ledger
