// libFuzzer target for reading a request: raw bytes go through the same HTTP
// parser and limits as a connection, then through what handlers read from a
// call: the JSON body, ids and institution numbers, amounts, multipart
// fields, the query. Bad input may only end in ApiError (a 4xx answer).

#include "api/money.h"
#include "app/app_context.h"
#include "http/api_error.h"
#include "http/message.h"
#include "http/router.h"

#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

namespace bhttp = boost::beast::http;
using namespace kelvora;

app::AppContext& context() {
    static app::AppContext instance(app::Options{}, nullptr);
    return instance;
}

void read_members(const http::Call& call, const nlohmann::json& value, int depth) {
    if (depth > 4) return;
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            (void)http::json_integer(member);
            (void)api::money::parse(member);
            (void)api::money::parse(member, api::money::Sign::Any);
            read_members(call, member, depth + 1);
        }
    } else if (value.is_array()) {
        for (const auto& member : value) read_members(call, member, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bhttp::request_parser<bhttp::string_body> parser;
    parser.header_limit(16 * 1024);
    parser.body_limit(http::k_default_body_limit);
    boost::system::error_code ec;
    auto header_bytes = parser.put(boost::asio::buffer(data, size), ec);
    if (ec || !parser.is_header_done()) return 0;
    // The body through the parser when its framing (length, chunks) is right;
    // otherwise the bytes after the header as they are, so that mutations of
    // the body are not all lost to a Content-Length that no longer matches.
    std::string_view rest(reinterpret_cast<const char*>(data) + header_bytes, size - header_bytes);
    bool framed = false;
    if (!parser.is_done()) {
        parser.eager(true);
        parser.put(boost::asio::buffer(rest.data(), rest.size()), ec);
        if (!ec && !parser.is_done()) parser.put_eof(ec);
        framed = !ec && parser.is_done();
    } else {
        framed = true;
    }
    const auto& message = parser.get();
    http::Request request;
    request.method = std::string{message.method_string()};
    if (!http::split_target(message.target(), request.path, request.query)) return 0;
    for (const auto& field : message) {
        std::string name{field.name_string()};
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        request.headers[name] = std::string{field.value()};
    }
    request.body = framed ? message.body() : std::string{rest.substr(0, http::k_default_body_limit)};

    try {
        http::Call call(request, context(), http::Query::parse(request.query),
                        http::Identity{1, 7, "fuzz", {"ROLE_APPLICATIONS"}}, {});
        try {
            (void)call.company_id();
            (void)call.company_id("registration_application_id");
        } catch (const http::ApiError&) {
        }
        if (request.header("content-type").starts_with("multipart/")) {
            const auto& form = call.multipart();
            for (const auto& part : form.parts) (void)api::money::parse_text(part.data);
        } else {
            read_members(call, call.body(), 0);
        }
    } catch (const http::ApiError& error) {
        int status = http::status_of(error.code());
        if (status < 400 || status >= 500) std::abort();
    }
    return 0;
}
