#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvora::host {

// Whether the webview may composite with OpenGL. On a software rasteriser
// (llvmpipe and the like: virtual machines, remote desktops, Xvfb) WebKit's
// accelerated compositing only adds work: the first paint comes later and each
// web process holds a GL context's worth of memory more.
enum class Acceleration { Never, WebviewDefault };

struct AccelerationChoice {
    Acceleration acceleration;
    // One line for the start log, naming the renderer and the choice.
    std::string log_line;
};

bool is_software_renderer(std::string_view renderer);

// `renderer` is the OpenGL renderer string, or nothing when no GL context
// could be made at all (which also means software).
AccelerationChoice choose_acceleration(std::optional<std::string_view> renderer);

}  // namespace kelvora::host
