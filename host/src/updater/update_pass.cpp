#include "updater/update_pass.h"

#include "updater/installer.h"
#include "updater/minisign.h"
#include "updater/semver.h"

#include <span>
#include <system_error>

namespace kelvora::updater {

namespace {

std::span<const std::uint8_t> as_bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void remove_quietly(const std::filesystem::path& directory) {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
}

// Download, check, write and hand over to the installer. Nothing is started
// unless the signature checks out, and a failed start leaves no package.
Result<void> install(const UpdaterContext& context, const PassSettings& settings, const HttpsClient& client,
                     const ReleaseManifest& release, const MinisignPublicKey& key) {
    // The signature is read before the download so that a manifest with an
    // unusable one costs no traffic.
    auto signature = parse_signature_setting(release.signature);
    if (!signature) return signature.error();
    auto package_bytes = client.get(release.url, settings.download_limits);
    if (!package_bytes) return package_bytes.error();
    if (auto verified = verify(as_bytes(package_bytes.value()), signature.value(), key); !verified)
        return verified.error();

    auto package = write_package_file(settings.temp_root, release.url, as_bytes(package_bytes.value()));
    if (!package) return package.error();
    // The new version starts in the same profile: a local run keeps trusting
    // the local services' authority.
    RestartCommand restart{settings.restart_program, {}};
    if (context.local_ca_file) restart.arguments = {"--local-ca", context.local_ca_file->string()};
    auto command =
        passive_installer_command(context.installer_kind, package.value(), settings.install_helper, restart);
    if (!command) {
        remove_quietly(package.value().directory);
        return command.error();
    }
    if (auto started = context.start_installer(command.value().program, command.value().arguments);
        !started) {
        remove_quietly(package.value().directory);
        return Error{"installer", "kurulum başlatılamadı: " + started.error().message};
    }
    return {};
}

}  // namespace

PassSettings default_pass_settings() {
    PassSettings settings;
    settings.manifest_limits.max_bytes = 1 << 20;
    settings.manifest_limits.total_timeout = std::chrono::seconds(60);
    settings.download_limits.max_bytes = std::size_t{256} << 20;
    // A package may take long on a slow line; only a stalled one is dropped.
    settings.download_limits.total_timeout = std::chrono::seconds(0);
    settings.download_limits.stall_time = std::chrono::seconds(60);
    std::error_code ec;
    settings.temp_root = std::filesystem::temp_directory_path(ec);
    return settings;
}

std::string update_box_text(const std::string& version) {
    return "Kelvora " + version +
           " sürümü yayınlandı. Şimdi güncellensin mi?\n\nGüncelleme kısa sürer ve uygulama yeniden başlar. "
           "Kaydetmediğiniz bir işlem varsa önce tamamlayın.";
}

Result<PassOutcome> run_update_pass(const UpdaterContext& context, const PassSettings& settings) {
    auto running = parse_semantic_version(context.running_version);
    if (!running) return Error{"settings", "çalışan sürüm okunamadı: " + running.error().message};
    auto key = parse_public_key_setting(context.public_key);
    if (!key) return Error{"settings", "yerleşik " + key.error().message};
    if (!context.endpoint.starts_with("https://"))
        return Error{"settings", "güncelleme adresi https değil: " + context.endpoint};
    if (!context.ask || !context.start_installer || !context.quit)
        return Error{"settings", "güncelleme için gereken pencere işlemleri eksik"};

    HttpsClient client("Kelvora/" + context.running_version, context.local_ca_file);
    auto manifest_text = client.get(context.endpoint, settings.manifest_limits);
    if (!manifest_text) return manifest_text.error();
    auto announced = parse_manifest_version(manifest_text.value());
    if (!announced) return announced.error();
    if (!(announced.value() > running.value())) return PassOutcome::KeepChecking;
    auto manifest =
        parse_release_manifest(manifest_text.value(), {settings.platform, context.installer_kind});
    if (!manifest) return manifest.error();
    const auto& release = manifest.value();

    auto answer = context.ask(
        {update_box_title, update_box_text(release.version.to_string()), update_button, later_button});
    if (answer != MessageBoxAnswer::First) return PassOutcome::StopChecking;
    if (auto installed = install(context, settings, client, release, key.value()); !installed)
        return installed.error();
    // The installer replaces the host's files and starts the new version
    // itself, so this copy steps aside.
    context.quit();
    return PassOutcome::StopChecking;
}

}  // namespace kelvora::updater
