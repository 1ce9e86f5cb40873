#include "graphics_policy.h"

#include <gtest/gtest.h>

namespace kelvora::host {
namespace {

TEST(GraphicsPolicy, SoftwareRenderersTurnAccelerationOff) {
    struct Case {
        std::optional<std::string_view> renderer;
        Acceleration expected;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", Acceleration::Never},
        {"softpipe", Acceleration::Never},
        {"Software Rasterizer", Acceleration::Never},
        {"Google SwiftShader", Acceleration::Never},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", Acceleration::WebviewDefault},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", Acceleration::WebviewDefault},
        {"NVIDIA GeForce GTX 1650/PCIe/SSE2", Acceleration::WebviewDefault},
        {"", Acceleration::Never},
        {std::nullopt, Acceleration::Never},
    };
    for (const auto& c : cases) {
        auto choice = choose_acceleration(c.renderer);
        EXPECT_EQ(choice.acceleration, c.expected) << (c.renderer ? *c.renderer : "(no GL)");
        EXPECT_TRUE(choice.log_line.starts_with("Kelvora: ")) << choice.log_line;
    }
}

}  // namespace
}  // namespace kelvora::host
