#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvora::devices {

// One written form of a card's serial number, so the same card read by
// different readers is one card: upper-case hexadecimal of the UID bytes, two
// digits a byte, without separators ("04A31B2C").
//
// Readers write the UID as hexadecimal with or without separators (":", "-",
// blanks; "0x" prefix) or as its decimal value (the common ten-digit output of
// keyboard readers). Digits only and at least nine of them read as decimal;
// anything else as hexadecimal. nullopt for text that is neither, or for a
// UID longer than ten bytes.
std::optional<std::string> normalise_card_serial(std::string_view text);

}  // namespace kelvora::devices
