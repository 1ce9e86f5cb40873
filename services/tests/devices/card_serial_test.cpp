/*
 * Checks that the different ways a reader may write a card's UID all become one form, uppercase
 * hexadecimal with two digits per byte, and that other text gives no value. A single table holds
 * both kinds of input.
 */
#include "devices/card_serial.h"

#include <gtest/gtest.h>

namespace kelvora::devices {
namespace {

TEST(CardSerial, OneCardIsOneFormWhateverTheReaderWrites) {
    struct Case {
        const char* text;
        const char* expected;  // nullptr: not a serial
    };
    // Ten digits are read as decimal: 77798188 is 0x04A31B2C. Without the two leading zeros the
    // same digits are taken as hexadecimal, so the length decides. A missing leading zero is
    // filled in, but a group of three digits is refused.
    const Case cases[] = {
        {"04:A3:1B:2C", "04A31B2C"},
        {"04a31b2c", "04A31B2C"},
        {"04-A3-1B-2C", "04A31B2C"},
        {"04 a3 1b 2c", "04A31B2C"},
        {"4:a3:1b:2c", "04A31B2C"},
        {"0x04A31B2C", "04A31B2C"},
        {" 04A31B2C\r\n", "04A31B2C"},
        {"0077798188", "04A31B2C"},  // the same UID as a ten-digit decimal
        {"77798188", "77798188"},    // eight digits: hexadecimal
        {"4A31B2C", "04A31B2C"},
        {"04:A3:1B:2C:5D:6E:7F", "04A31B2C5D6E7F"},
        {"04:ZZ", nullptr},
        {"04:A3F:1B", nullptr},
        {"", nullptr},
        {"::", nullptr},
        {"04A31B2C5D6E7F8091A2B3", nullptr},
    };
    for (const auto& c : cases) {
        auto got = normalise_card_serial(c.text);
        if (c.expected) {
            ASSERT_TRUE(got) << c.text;
            EXPECT_EQ(*got, c.expected) << c.text;
        } else {
            EXPECT_FALSE(got) << c.text << " gave " << got.value_or("");
        }
    }
}

}  // namespace
}  // namespace kelvora::devices
