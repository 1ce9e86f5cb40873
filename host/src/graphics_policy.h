#pragma once

#include <filesystem>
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

// Whether the machine has a GPU device the webview could draw with: a DRM
// render node (dri/renderD*) or the NVIDIA driver's control device under
// `devices`. Without one, OpenGL can only be a software rasteriser, and loading
// it just to read its name costs the host a GL context and tens of
// milliseconds of its main thread.
bool has_gpu_device(const std::filesystem::path& devices = "/dev");

// The choice on a machine without a GPU device.
AccelerationChoice choose_acceleration_without_gpu();

}  // namespace kelvora::host
