// An invoice file kept with a payment: one PNG, JPEG or PDF, known by its first bytes whatever its name
// says. The file opens outside the panel (the system browser carries no token), so the random folder name
// in its address is what grants access, as with homework files.
#include "api/fields.h"
#include "api/finance_common.h"
#include "api/payments.h"
#include "api/registrations_files.h"
#include "app/app_context.h"
#include "auth/passwords.h"
#include "storage/private_file.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace kelvora::api::payments {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Has to match the route registered at the end of the file. stored_file looks for this text in
// saved addresses, so after a change the files behind older addresses would no longer be found for
// deletion.
constexpr const char* k_prefix = "/v1/payments/invoice/files/";
// Equals 10485760 bytes; a file of exactly that size still passes. The message in upload names the
// same limit.
constexpr std::size_t k_max_invoice_bytes = 10 * 1024 * 1024;

struct FileKind {
    const char* content_type;
    const char* extension;
};

// Used on upload to accept a file and on serving to label it. Data shorter than a signature just
// fails the comparison, since substr stops at the end.
std::optional<FileKind> kind_of(std::string_view data) {
    auto starts = [&](std::string_view magic) { return data.substr(0, magic.size()) == magic; };
    if (starts(std::string_view{"\x89PNG\r\n\x1a\n", 8})) return FileKind{"image/png", "png"};
    if (starts("\xFF\xD8\xFF")) return FileKind{"image/jpeg", "jpg"};
    if (starts("%PDF-")) return FileKind{"application/pdf", "pdf"};
    return std::nullopt;
}

// 43 characters is what 32 bytes take in unpadded base64url (256 bits at 6 per character, rounded
// up). The alphabet has no dot or slash, so a token that passes names a single folder.
bool is_folder_token(std::string_view text) {
    return text.size() == 43 &&
           text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") ==
               std::string_view::npos;
}

fs::path company_root(const http::Call& call, std::int64_t company_id) {
    return call.app.options.data_dir / "payment-invoices" / std::to_string(company_id);
}

// The stored file of an address this resource gave, when it is still there.
std::optional<fs::path> stored_file(const http::Call& call, std::int64_t company_id,
                                    const std::string& address) {
    // Searching for the prefix skips the scheme and host, so an address still resolves after the
    // host name changes. For company 12, "12/<token>/fatura.pdf" remains; the company part is
    // checked and cut off, then the rest splits at the first slash into folder and file name.
    auto marker = address.find(k_prefix);
    if (marker == std::string::npos) return std::nullopt;
    auto rest = address.substr(marker + std::string_view{k_prefix}.size());
    // The slash belongs to the comparison: without it company 1 would also match an address of
    // company 12.
    auto own = std::to_string(company_id) + "/";
    if (!rest.starts_with(own)) return std::nullopt;
    rest = rest.substr(own.size());
    auto slash = rest.find('/');
    if (slash == std::string::npos || !is_folder_token(rest.substr(0, slash))) return std::nullopt;
    return files::inside(company_root(call, company_id), rest.substr(0, slash), rest.substr(slash + 1));
}

// A missing member, a null and a non-string all give an empty string, which callers read as "no
// invoice". Deleting sets the member to null and so leads back to that state.
std::string invoice_url_of(const json& payment) {
    auto it = payment.find("invoice_url");
    return it != payment.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

// Missing text, text that is no number, zero or less, and a payment of another company all end in
// the same 404.
json payment_or_404(db::Session& session, std::int64_t company_id, const std::optional<std::string>& text) {
    auto id = text ? http::parse_integer(trim(*text)) : std::nullopt;
    if (!id || *id <= 0) throw http::ApiError(http::ApiErrorCode::NotFound, "Ödeme bulunamadı.");
    auto payment = db::records::find(session, finance::k_payments, company_id, *id);
    if (!payment) throw http::ApiError(http::ApiErrorCode::NotFound, "Ödeme bulunamadı.");
    return *payment;
}

// The checks that need only the request come first, then a look at the payment, then the file, and
// last the transaction that records the address. The file is thus in place before any payment
// points to it.
http::Response upload(http::Call& call) {
    auto company_id = call.company_id();
    const auto& form = call.multipart();
    auto parts = form.files("file");
    if (parts.empty() || parts.front()->data.empty()) bad_request("Lütfen fatura yükleyin.");
    if (parts.size() > 1) bad_request("Bir ödemeye tek bir fatura yüklenebilir.");
    const auto& data = parts.front()->data;
    if (data.size() > k_max_invoice_bytes) bad_request("Fatura dosyası en fazla 10 MB olabilir.");
    auto kind = kind_of(data);
    if (!kind) bad_request("Fatura yalnızca PNG, JPEG ya da PDF dosyası olabilir.");
    {
        // This early look avoids writing a file for a payment that is unknown or already has an
        // invoice. The block ends the reader session before the file work starts.
        auto session = call.app.db().reader();
        auto payment = payment_or_404(session, company_id, form.field("payment_id"));
        if (!invoice_url_of(payment).empty())
            bad_request("Bu ödemeye zaten bir fatura yüklenmiş; önce onu silin.");
    }
    auto token = auth::random_token();
    // The client's file name is not used: a PDF is stored as "fatura.pdf" whatever it was called.
    auto name = std::string{"fatura."} + kind->extension;
    auto path = files::inside(company_root(call, company_id), token, name);
    if (!path) throw http::ApiError(http::ApiErrorCode::Internal);
    std::error_code ec;
    fs::create_directories(path->parent_path(), ec);
    if (ec) throw http::ApiError(http::ApiErrorCode::Internal);
    try {
        storage::write_private_file(*path, data, {0600, storage::Existing::Keep});
    } catch (const storage::FileError& error) {
        // The cause goes to the server's error output; the client gets only the general internal
        // error.
        std::cerr << "fatura dosyası yazılamadı: " << error.what() << "\n";
        throw http::ApiError(http::ApiErrorCode::Internal);
    }
    auto address = "https://" + std::string{call.request.header("host")} + k_prefix +
                   std::to_string(company_id) + "/" + token + "/" + name;
    auto tx = call.app.db().transaction();
    // Read again under the write lock: a second upload that raced this one must not orphan a file.
    auto payment = payment_or_404(tx, company_id, form.field("payment_id"));
    if (!invoice_url_of(payment).empty()) {
        // The folder was made for this one upload under its own token, so removing it whole takes
        // nothing else along.
        fs::remove_all(path->parent_path(), ec);
        bad_request("Bu ödemeye zaten bir fatura yüklenmiş; önce onu silin.");
    }
    db::records::update(tx, finance::k_payments, company_id, payment["id"].get<std::int64_t>(),
                        {{"invoice_url", address}});
    tx.commit();
    return http::Response::json(200, {{"success", true}, {"invoice_url", address}});
}

http::Response remove(http::Call& call) {
    auto company_id = call.company_id();
    const auto& body = call.body();
    auto id = body.is_object() && body.contains("payment_id") ? http::json_integer(body["payment_id"])
                                                              : std::nullopt;
    auto tx = call.app.db().transaction();
    // The JSON number is turned into text because payment_or_404 also serves the upload form,
    // where the id arrives as text.
    auto payment = payment_or_404(tx, company_id, id ? std::optional{std::to_string(*id)} : std::nullopt);
    auto address = invoice_url_of(payment);
    if (address.empty()) bad_request("Bu ödemeye yüklenmiş bir fatura bulunmuyor.");
    db::records::update(tx, finance::k_payments, company_id, payment["id"].get<std::int64_t>(),
                        {{"invoice_url", nullptr}});
    tx.commit();
    // Files go only after the commit: if the update failed, the payment would still point to an
    // existing invoice. An address that does not resolve for this company is skipped, and the
    // payment is cleared all the same.
    if (auto path = stored_file(call, company_id, address)) {
        std::error_code ec;
        fs::remove_all(path->parent_path(), ec);
    }
    return http::Response::json(200, {{"success", true}, {"message", "Fatura başarıyla silindi."}});
}

// Needs no session or database: company, token and name from the address lead straight to the
// file. A malformed address and a missing file give the same 404.
http::Response serve(http::Call& call) {
    auto company = http::parse_integer(call.path_param("company").value_or(""));
    auto token = call.path_param("token").value_or("");
    auto name = call.path_param("name").value_or("");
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
    // The type is worked out again from the stored bytes instead of the name's extension. Together
    // with nosniff, the browser is held to that type and does not guess another.
    auto kind = kind_of(response.body);
    response.content_type = kind ? kind->content_type : "application/octet-stream";
    response.set_header("content-disposition", "inline; filename=\"" + name + "\"");
    response.set_header("x-content-type-options", "nosniff");
    return response;
}

}  // namespace

void register_invoice_files(http::Router& router) {
    // Uploading and deleting need the finance payment role; the GET route is public because the
    // browser that opens it sends no token.
    const auto payments = http::needs("ROLE_FINANCE_PAYMENT");
    router.post("/payments/invoice/upload", payments, upload, http::k_upload_body_limit);
    router.on_work_pool("POST", "/payments/invoice/upload");
    router.post("/payments/invoice/delete", payments, remove);
    router.get("/payments/invoice/files/:company/:token/:name", http::Access::Public, serve);
}

}  // namespace kelvora::api::payments
