#include "graphics_policy.h"
#include "gtk_platform.h"

#include <cstdlib>

namespace kelvora::host {

namespace {

// The user's Downloads folder, when it exists; nothing is created for it.
std::optional<std::filesystem::path> find_downloads_folder() {
    std::error_code ignored;
    if (const char* special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) {
        if (std::filesystem::is_directory(special, ignored)) return std::filesystem::path(special);
    }
    std::filesystem::path fallback = std::filesystem::path(g_get_home_dir()) / "Downloads";
    if (std::filesystem::is_directory(fallback, ignored)) return fallback;
    return std::nullopt;
}

}  // namespace

Result<std::unique_ptr<Platform>> create_platform(int& argc, char**& argv) {
    std::vector<std::string> command_line(argv, argv + argc);
    // Opening the display, GTK sets up OpenGL to choose its visuals, and so
    // does the web process, which opens the display through GTK as well.
    // Without a GPU device that can only be a software rasteriser the view
    // never draws with (compositing stays off there), and setting it up is on
    // the start's path in both processes. The web processes inherit the
    // setting; the programs the host starts for the user do not, and a GDK_GL
    // the user set is left as it is.
    bool toolkit_gl_off = !g_getenv("GDK_GL") && !has_gpu_device();
    if (toolkit_gl_off) g_setenv("GDK_GL", "disable", TRUE);
    if (!gtk_init_check(&argc, &argv))
        return Error{"display",
                     "ekran sunucusuna bağlanılamadı (DISPLAY ayarlı değil ya da ekrana ulaşılamıyor)"};
    std::unique_ptr<Platform> platform =
        std::make_unique<gtk::GtkPlatform>(std::move(command_line), find_downloads_folder(), toolkit_gl_off);
    return platform;
}

namespace gtk {

Error error_from(GError* error, std::string_view code) {
    if (!error) return Error{std::string(code), "bilinmeyen hata"};
    return Error{std::string(code), error->message};
}

GtkPlatform::GtkPlatform(std::vector<std::string> command_line,
                         std::optional<std::filesystem::path> downloads, bool toolkit_gl_off)
    : m_command_line(std::move(command_line)),
      m_downloads(std::move(downloads)),
      m_toolkit_gl_off(toolkit_gl_off) {}

GStrvPtr GtkPlatform::environment_for_programs() const {
    gchar** environment = g_get_environ();
    if (m_toolkit_gl_off) environment = g_environ_unsetenv(environment, "GDK_GL");
    return GStrvPtr(environment);
}

GtkPlatform::~GtkPlatform() = default;

Result<void> GtkPlatform::start_installer(const std::filesystem::path& path,
                                          const std::vector<std::string>& arguments) {
    std::vector<std::string> owned{path.string()};
    owned.insert(owned.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : owned) argv.push_back(argument.data());
    argv.push_back(nullptr);
    GError* raw_error = nullptr;
    GStrvPtr environment = environment_for_programs();
    if (!g_spawn_async(nullptr, argv.data(), environment.get(), G_SPAWN_DEFAULT, nullptr, nullptr, nullptr,
                       &raw_error)) {
        GErrorPtr error(raw_error);
        return error_from(error.get(), "installer");
    }
    return {};
}

void GtkPlatform::restart() {
    std::error_code ignored;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", ignored);
    std::vector<std::string> arguments(m_command_line.begin() + (m_command_line.empty() ? 0 : 1),
                                       m_command_line.end());
    if (!executable.empty()) start_installer(executable, arguments).ignore_error_because_caller_reports_it();
    post_to_main([this] { quit(); });
}

}  // namespace gtk

}  // namespace kelvora::host
