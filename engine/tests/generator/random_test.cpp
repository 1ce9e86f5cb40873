/*
 * Pins down the arithmetic that repeatable runs depend on: the random stream, the reading of seeds
 * from JSON and the exponential function. Draws and seeds are compared with fixed tables, and
 * stable_exp() with std::exp.
 */
#include "generator/generate_json.h"
#include "generator/mulberry32.h"
#include "generator/stable_exp.h"

#include <gtest/gtest.h>
#include <cmath>

namespace kelvora::engine::generator {
namespace {

// Reference draws of the panel's JavaScript generator for the same seeds.
TEST(Mulberry32Test, DrawsMatchTheJavaScriptGenerator) {
    struct Case {
        std::uint32_t seed;
        double draws[4];
    };
    Case const cases[] = {
        {1, {0.62707394058816135, 0.0027357211802154779, 0.52744703995995224, 0.98105096747167408}},
        {4294967295u, {0.89642261411063373, 0.18947825673967600, 0.71565267816185951, 0.94405990932136774}},
        {123456789, {0.25779074383899570, 0.97077211155556142, 0.78532801428809762, 0.20616457983851433}},
    };
    for (auto const& c : cases) {
        Mulberry32 random(c.seed);
        // One generator makes all four draws, so the state carried between draws is tested as
        // well.
        for (double expected : c.draws) EXPECT_DOUBLE_EQ(random.next(), expected) << "seed " << c.seed;
    }
}

TEST(Mulberry32Test, SeedsAreTakenAsUnsigned32BitIntegers) {
    struct Case {
        nlohmann::json seed;
        std::optional<std::uint32_t> expected;
    };
    // Whole numbers wrap modulo 2^32, so -1 becomes 4294967295; digits in a string count as a
    // number, while fractions and other text are refused.
    Case const cases[] = {
        {1, 1u},     {-1, 4294967295u},   {4294967296.0 + 5, 5u},
        {"42", 42u}, {1.5, std::nullopt}, {"x", std::nullopt},
    };
    for (auto const& c : cases) EXPECT_EQ(read_seed(&c.seed), c.expected) << c.seed.dump();
}

TEST(StableExpTest, AgreesWithTheLibraryWithinRounding) {
    for (double x :
         {0.0, -1e-12, -0.1, -0.5, -1.0, -2.302585, -7.25, -20.0, -100.0, -700.0, 0.3, 3.0, 50.0}) {
        double const expected = std::exp(x);
        // The tolerance scales with the result, so tiny values near x = -700 are held to the same
        // relative accuracy.
        EXPECT_NEAR(stable_exp(x), expected, expected * 4e-16) << x;
    }
    EXPECT_EQ(stable_exp(-800), 0.0);
}

}  // namespace
}  // namespace kelvora::engine::generator
