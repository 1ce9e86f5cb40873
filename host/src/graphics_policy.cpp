/*
 * Turns what is known about the machine's graphics into a choice and a log line. A renderer string
 * is matched against known software rasterisers, and an absent or empty one counts as software
 * too. The device probe reads only the file system, so it can run before a GL context exists and
 * lead to the fixed choice for a machine without a GPU.
 */
#include "graphics_policy.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace kelvora::host {

bool is_software_renderer(std::string_view renderer) {
    std::string lower(renderer);
    // std::tolower is undefined for negative values, so bytes above 127 must pass through unsigned
    // char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static constexpr std::array<std::string_view, 6> software{"llvmpipe",    "softpipe", "swrast",
                                                              "swiftshader", "software", "lavapipe"};
    // A substring match, because drivers append details: "llvmpipe (LLVM, 256 bits)" still counts.
    return std::any_of(software.begin(), software.end(),
                       [&](std::string_view name) { return lower.find(name) != std::string::npos; });
}

AccelerationChoice choose_acceleration(std::optional<std::string_view> renderer) {
    if (!renderer || renderer->empty())
        return {Acceleration::Never, "Kelvora: OpenGL yok; donanım hızlandırması kapalı"};
    std::string name(*renderer);
    if (is_software_renderer(name))
        return {Acceleration::Never,
                "Kelvora: grafik yazılımla çiziliyor (" + name + "); donanım hızlandırması kapalı"};
    return {Acceleration::WebviewDefault,
            "Kelvora: grafik işlemcisi " + name + "; donanım hızlandırması açık"};
}

bool has_gpu_device(const std::filesystem::path& devices) {
    std::error_code error;
    if (std::filesystem::exists(devices / "nvidiactl", error)) return true;
    // When the folder is missing or unreadable, error is set and the loop ends before entry is
    // dereferenced.
    for (std::filesystem::directory_iterator entry(devices / "dri", error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->path().filename().string().starts_with("renderD")) return true;
    }
    return false;
}

AccelerationChoice choose_acceleration_without_gpu() {
    return {Acceleration::Never, "Kelvora: grafik işlemcisi bulunamadı; donanım hızlandırması kapalı"};
}

}  // namespace kelvora::host
