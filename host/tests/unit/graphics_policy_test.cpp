/*
 * Checks when the web view may use hardware acceleration. One test feeds renderer names to
 * choose_acceleration; the other lays out device folders on disk for has_gpu_device and then looks
 * at the choice made without a GPU. Both also check the log line that comes with a choice.
 */
#include "graphics_policy.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kelvora::host {
namespace {

TEST(GraphicsPolicy, SoftwareRenderersTurnAccelerationOff) {
    struct Case {
        std::optional<std::string_view> renderer;
        Acceleration expected;
    };
    // The AMD name contains LLVM too, so looking for that word alone would wrongly turn
    // acceleration off; llvmpipe is the telling part. An empty or missing name counts as software.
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

TEST(GraphicsPolicy, OnlyARenderNodeOrTheNvidiaDriverCountsAsAGpu) {
    // A display-only device (simpledrm's card0 on a virtual machine) is no GPU.
    struct Case {
        std::vector<std::string> files;
        bool expected;
    };
    const Case cases[] = {
        {{}, false},
        {{"dri/card0"}, false},
        {{"dri/card0", "dri/renderD128"}, true},
        {{"dri/by-path/pci-0000:00:02.0-render"}, false},
        {{"nvidiactl", "nvidia0"}, true},
    };
    auto root = std::filesystem::path(::testing::TempDir()) / "kelvora-gpu-devices";
    for (const auto& c : cases) {
        // Starts each row from an empty folder, since a renderD128 left by an earlier row would
        // make the next one look like a GPU.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        std::string names;
        for (const auto& file : c.files) {
            // Names such as dri/renderD128 contain folders, which the stream below would not
            // create.
            std::filesystem::create_directories((root / file).parent_path());
            // An ordinary one-byte file is enough, so the check goes by path and not by device
            // type.
            std::ofstream(root / file).put('\0');
            names += file + " ";
        }
        EXPECT_EQ(has_gpu_device(root), c.expected) << names;
    }
    std::filesystem::remove_all(root);
    // A missing folder means no GPU, and the check must say so without throwing.
    EXPECT_FALSE(has_gpu_device(root)) << "a missing device folder";

    auto choice = choose_acceleration_without_gpu();
    EXPECT_EQ(choice.acceleration, Acceleration::Never);
    EXPECT_NE(choice.log_line.find("donanım hızlandırması kapalı"), std::string::npos) << choice.log_line;
}

}  // namespace
}  // namespace kelvora::host
