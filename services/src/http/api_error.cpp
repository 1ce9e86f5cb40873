/*
 * Turns failures into HTTP answers with a JSON body. row_of is the single table of status and
 * default Turkish text; status_of and default_message read it, ApiError settles its text at
 * construction, and to_response looks up the status when the answer is built. error_response goes
 * the same way without throwing, and database_error_response maps database failures onto these
 * codes, logging the ones that are not the caller's doing to stderr.
 */
#include "http/api_error.h"

#include "db/database.h"

#include <iostream>

namespace kelvora::http {

namespace {

struct ErrorRow {
    int status;
    const char* message;
};

ErrorRow row_of(ApiErrorCode code) {
    // The switch has no default, so a compiler with switch warnings on can point out a new code
    // that lacks a row; the return after it covers values outside the enum.
    switch (code) {
        case ApiErrorCode::BadRequest:
            return {400, "Gönderilen bilgiler eksik ya da hatalı."};
        case ApiErrorCode::InvalidJson:
            return {400, "İstek gövdesi geçerli bir JSON değil."};
        case ApiErrorCode::InvalidMultipart:
            return {400, "Dosya yüklemesi eksik ya da bozuk geldi."};
        case ApiErrorCode::Unauthorized:
            return {401, "Oturumunuzun süresi doldu. Lütfen yeniden giriş yapın."};
        case ApiErrorCode::Forbidden:
            return {403, "Bu işlem için yetkiniz bulunmuyor."};
        case ApiErrorCode::ForeignInstitution:
            return {403, "Bu kuruma ait kayıtlara erişim yetkiniz bulunmuyor."};
        case ApiErrorCode::NotFound:
            return {404, "Aradığınız kayıt ya da adres bulunamadı."};
        case ApiErrorCode::MethodNotAllowed:
            return {405, "Bu adres bu istek yöntemiyle kullanılamaz."};
        case ApiErrorCode::Conflict:
            return {409, "Kayıt siz düzenlerken değişti. Lütfen sayfayı yenileyin."};
        case ApiErrorCode::HeaderTooLarge:
            return {431, "İstek başlıkları izin verilen boyutu aşıyor."};
        case ApiErrorCode::PayloadTooLarge:
            return {413, "Gönderilen veri izin verilen boyutu aşıyor."};
        case ApiErrorCode::TooManyRequests:
            return {429, "Çok fazla deneme yaptınız. Lütfen biraz sonra yeniden deneyin."};
        case ApiErrorCode::Unavailable:
            return {503, "Sistem şu anda yoğun. Lütfen birkaç saniye sonra yeniden deneyin."};
        case ApiErrorCode::Internal:
            return {500, "İşleminizi bilinmeyen bir hatadan ötürü tamamlayamadık."};
    }
    return {500, "İşleminizi bilinmeyen bir hatadan ötürü tamamlayamadık."};
}

}  // namespace

int status_of(ApiErrorCode code) {
    return row_of(code).status;
}
const char* default_message(ApiErrorCode code) {
    return row_of(code).message;
}

// A given message replaces the default even when it is an empty string.
ApiError::ApiError(ApiErrorCode code, std::optional<std::string> message, std::optional<int> numeric_code)
    : std::runtime_error(message ? *message : std::string{default_message(code)}),
      m_code(code),
      m_numeric_code(numeric_code) {}

// NotFound with no other arguments gives 404 and only a message; a numeric code of 12 would add
// "code": 12 to the body and leave the status alone.
Response ApiError::to_response() const {
    nlohmann::json body{{"message", what()}};
    if (m_numeric_code) body["code"] = *m_numeric_code;
    return Response::json(status_of(m_code), body);
}

Response error_response(ApiErrorCode code, std::optional<std::string> message) {
    return ApiError(code, std::move(message)).to_response();
}

Response database_error_response(const db::DatabaseError& error) {
    switch (error.kind()) {
        case db::DbErrorKind::BadQuery:
            return error_response(ApiErrorCode::BadRequest, error.what());
        // A lock passes, so the client is told to retry after 2 seconds; the database's own text
        // goes to the log only, since error_response is called without it.
        case db::DbErrorKind::Busy: {
            std::cerr << "veritabanı meşgul: " << error.what() << "\n";
            auto response = error_response(ApiErrorCode::Unavailable);
            response.set_header("retry-after", "2");
            return response;
        }
        case db::DbErrorKind::Constraint:
        case db::DbErrorKind::Failure:
            break;
    }
    std::cerr << "veritabanı hatası: " << error.what() << " (" << error.extended_code() << ")\n";
    return error_response(ApiErrorCode::Internal);
}

}  // namespace kelvora::http
