/*
 * Keeps homework documents as private files in one folder per company and random token, and serves
 * them at matching public addresses. store() checks a whole batch, writes each file into a fresh
 * token folder and returns the addresses; serve() takes such an address apart and reads the file
 * back; is_own_address() tests an address before a caller saves it. The three share the address
 * prefix, company_root() and the token form, so a change of layout has to reach all of them.
 */
#include "api/homework_files.h"

#include "api/fields.h"
#include "api/registrations_files.h"
#include "app/app_context.h"
#include "auth/passwords.h"
#include "storage/private_file.h"

#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

namespace kelvora::api::homework_files {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t k_max_files = 20;
// Has to agree with the path in register_routes(), which is written without the leading /v1.
constexpr const char* k_prefix = "/v1/homeworks/files/";

// The random folder names random_token() gives: 43 URL-safe base64 characters.
bool is_folder_token(std::string_view text) {
    // The alphabet holds neither a dot nor a slash, so a token cannot name a parent folder or a
    // deeper one.
    return text.size() == 43 &&
           text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") ==
               std::string_view::npos;
}

// Takes what follows the last dot, so "plan.v2.PDF" gives "pdf". A name without a dot gives an
// empty text, which checked_type() refuses.
std::string lower_extension(const std::string& name) {
    auto dot = name.rfind('.');
    return dot == std::string::npos ? "" : ascii_lower(name.substr(dot + 1));
}

bool starts_with_bytes(std::string_view data, std::string_view magic) {
    return data.size() >= magic.size() && data.substr(0, magic.size()) == magic;
}

// The content type of a file whose bytes match its extension; nullopt otherwise.
std::optional<std::string> checked_type(const std::string& name, std::string_view data, Kinds kinds) {
    auto extension = lower_extension(name);
    if (extension == "pdf" && starts_with_bytes(data, "%PDF-")) return "application/pdf";
    if (extension == "doc" &&
        starts_with_bytes(data, std::string_view{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8}))
        return "application/msword";
    // A docx is a ZIP container, so its opening bytes are the ZIP signature.
    if (extension == "docx" && starts_with_bytes(data, std::string_view{"PK\x03\x04", 4}))
        return "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
    // Photos pass only for this kind; with Kinds::Documents a genuine PNG ends in nullopt.
    if (kinds == Kinds::DocumentsAndImages) {
        if (extension == "png" && starts_with_bytes(data, std::string_view{"\x89PNG\r\n\x1a\n", 8}))
            return "image/png";
        if ((extension == "jpg" || extension == "jpeg") && starts_with_bytes(data, "\xFF\xD8\xFF"))
            return "image/jpeg";
    }
    return std::nullopt;
}

fs::path company_root(const http::Call& call, std::int64_t company_id) {
    return call.app.options.data_dir / "homework-files" / std::to_string(company_id);
}

std::string percent_encoded(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so a byte above 0x7F shifts to 8..15 instead of giving a negative index into hex.
    // The letter "ö" (bytes C3 B6) becomes "%C3%B6".
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// The request path keeps its percent escapes; a file name in it is decoded here.
std::string percent_decoded(std::string_view text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must be present and valid. "%41" becomes "A", while "%4" at the end or "%zz"
        // is kept as it stands.
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Homework files open outside the panel (the system browser carries no
// token): the random folder name in the address is the capability.
http::Response serve(http::Call& call) {
    auto company = http::parse_integer(call.path_param("company").value_or(""));
    auto token = call.path_param("token").value_or("");
    // Decoded before files::inside() is asked, so that check sees the name as the file system
    // would, with "%2F" already turned into "/".
    auto name = percent_decoded(call.path_param("name").value_or(""));
    if (!company || !is_folder_token(token))
        throw http::ApiError(http::ApiErrorCode::NotFound, "Dosya bulunamadı.");
    auto path = files::inside(company_root(call, *company), token, name);
    std::error_code ec;
    if (!path || !fs::is_regular_file(*path, ec))
        throw http::ApiError(http::ApiErrorCode::NotFound, "Dosya bulunamadı.");
    std::ifstream in(*path, std::ios::binary);
    std::ostringstream data;
    data << in.rdbuf();
    http::Response response;
    response.body = data.str();
    // The type is worked out again from the stored bytes. The wider kind is used because the
    // address does not tell which kind the file was stored under.
    auto type = checked_type(path->filename().string(), response.body, Kinds::DocumentsAndImages);
    response.content_type = type.value_or("application/octet-stream");
    // The filename* form carries UTF-8 names in percent escapes, so Turkish letters survive in a
    // header.
    response.set_header("content-disposition",
                        "inline; filename*=UTF-8''" + percent_encoded(path->filename().string()));
    // Tells the browser to keep to the declared type instead of guessing one from the content.
    response.set_header("x-content-type-options", "nosniff");
    return response;
}

}  // namespace

std::vector<std::string> store(const http::Call& call, std::int64_t company_id,
                               const std::vector<const http::MultipartPart*>& parts, Kinds kinds) {
    if (parts.size() > k_max_files) bad_request("Tek seferde en fazla 20 doküman yüklenebilir.");
    // The first loop only checks and cleans names; writing waits for the second, so a bad third
    // file does not leave the first two on disk. names[i] stays parallel to parts[i].
    std::vector<std::string> names;
    for (const auto* part : parts) {
        auto name = files::clean_name(part->filename.value_or(""));
        if (!name) bad_request("Geçersiz dosya adı: " + part->filename.value_or(""));
        if (part->data.empty()) bad_request(*name + " dosyası boş.");
        if (!checked_type(*name, part->data, kinds))
            bad_request(
                *name +
                (kinds == Kinds::Documents
                     ? " bir PDF ya da Word dokümanı değil; yalnızca PDF ve Word dokümanları "
                       "yüklenebilir."
                     : " bir PDF, Word dokümanı ya da fotoğraf değil; yalnızca bunlar gönderilebilir."));
        names.push_back(*name);
    }
    auto root = company_root(call, company_id);
    auto host = std::string{call.request.header("host")};
    std::vector<std::string> addresses;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // One token per file, so two files with the same name in a batch land in different
        // folders.
        auto token = auth::random_token();
        auto path = files::inside(root, token, names[i]);
        if (!path) bad_request("Geçersiz dosya adı: " + names[i]);
        std::error_code ec;
        fs::create_directories(path->parent_path(), ec);
        if (ec) throw http::ApiError(http::ApiErrorCode::Internal);
        try {
            // Mode 0600 limits reading and writing to the account that owns the file.
            storage::write_private_file(*path, parts[i]->data, {0600, storage::Existing::Keep});
        } catch (const storage::FileError& error) {
            std::cerr << "ödev dosyası yazılamadı: " << error.what() << "\n";
            throw http::ApiError(http::ApiErrorCode::Internal);
        }
        addresses.push_back("https://" + host + k_prefix + std::to_string(company_id) + "/" + token + "/" +
                            percent_encoded(names[i]));
    }
    return addresses;
}

bool is_own_address(const http::Call& call, std::int64_t company_id, const std::string& address) {
    auto marker = address.find(k_prefix);
    if (marker == std::string::npos) return false;
    auto rest = address.substr(marker + std::string_view{k_prefix}.size());
    // The slash is part of the comparison; without it company 1 would accept an address of company
    // 12.
    auto own = std::to_string(company_id) + "/";
    if (!rest.starts_with(own)) return false;
    rest = rest.substr(own.size());
    auto slash = rest.find('/');
    if (slash == std::string::npos || !is_folder_token(rest.substr(0, slash))) return false;
    std::error_code ec;
    // A well-formed token is not enough: its folder must exist under this company's root.
    return fs::is_directory(company_root(call, company_id) / rest.substr(0, slash), ec);
}

void register_routes(http::Router& router) {
    router.get("/homeworks/files/:company/:token/:name", http::Access::Public, serve);
}

}  // namespace kelvora::api::homework_files
