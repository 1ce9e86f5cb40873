/*
 * Decides which commands a window may run and runs them. dispatch checks the grant, looks up the
 * handler and turns exceptions into failed replies. Handlers use read_string_argument to take
 * their input from the JSON body.
 */
#include "commands.h"

#include <array>
#include <exception>
#include <nlohmann/json.hpp>

namespace kelvora::host {

bool is_command_permitted(std::string_view window_label, std::string_view command) {
    // Registering a handler does not grant it: a new command needs an entry here as well. Names
    // match exactly, including case.
    static constexpr std::array granted{
        command_names::write_clipboard_text,
        command_names::open_url,
        command_names::print,
        command_names::save_file,
    };
    if (window_label != main_window_label) return false;
    for (auto name : granted) {
        if (name == command) return true;
    }
    return false;
}

void CommandTable::add(std::string_view name, CommandHandler handler) {
    // A second registration under the same name replaces the first.
    m_handlers.insert_or_assign(std::string(name), std::move(handler));
}

CommandReply CommandTable::dispatch(const CommandRequest& request) const {
    // The grant comes before the lookup, so a name that is not granted is answered as Refused
    // whether or not a handler exists.
    if (!is_command_permitted(request.window_label, request.command))
        return {ReplyStatus::Refused, "Bu komutun çalıştırılmasına izin verilmiyor: " + request.command};
    auto it = m_handlers.find(request.command);
    if (it == m_handlers.end()) return CommandReply::failed("Bilinmeyen komut: " + request.command);
    try {
        return it->second(request);
    } catch (std::exception const& error) {
        return CommandReply::failed(std::string("Komut tamamlanamadı: ") + error.what());
    } catch (...) {
        return CommandReply::failed("Komut tamamlanamadı.");
    }
}

bool read_string_argument(const CommandRequest& request, std::string_view name, std::string& value,
                          std::string& error) {
    if (request.payload_kind != PayloadKind::Json) {
        error = "Komut verisi JSON nesnesi olarak gönderilmeli";
        return false;
    }
    // The false argument turns off exceptions: bad JSON comes back as a discarded value, which is
    // tested next.
    auto payload = nlohmann::json::parse(request.body, nullptr, false);
    if (payload.is_discarded() || !payload.is_object()) {
        error = "Komut verisi geçerli bir JSON nesnesi değil";
        return false;
    }
    auto it = payload.find(name);
    if (it == payload.end() || !it->is_string()) {
        error = "Komut verisinde \"" + std::string(name) + "\" metni eksik";
        return false;
    }
    value = it->get<std::string>();
    return true;
}

}  // namespace kelvora::host
