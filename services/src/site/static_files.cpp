/*
 * Answers GET and HEAD requests with files from below a root folder. The request path is rebuilt
 * segment by segment, the result is checked against the resolved root, and then the file is read
 * whole into memory. Rejected paths and missing files get the same not-found answer, so a caller
 * cannot tell them apart.
 */
#include "site/static_files.h"

#include "http/api_error.h"

#include <fstream>
#include <sstream>

namespace kelvora::site {

namespace {

// The comparison is case-sensitive: "a.PNG" is sent as application/octet-stream.
std::string content_type_of(const std::filesystem::path& file) {
    auto ext = file.extension().string();
    if (ext == ".json") return "application/json; charset=utf-8";
    if (ext == ".html") return "text/html; charset=utf-8";
    if (ext == ".txt" || ext == ".minisig") return "text/plain; charset=utf-8";
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".svg") return "image/svg+xml";
    if (ext == ".css") return "text/css; charset=utf-8";
    if (ext == ".js") return "text/javascript; charset=utf-8";
    return "application/octet-stream";
}

}  // namespace

http::Response serve_file(const std::filesystem::path& root, const http::Request& request) {
    if (request.method != "GET" && request.method != "HEAD")
        return http::error_response(http::ApiErrorCode::MethodNotAllowed);
    auto not_found = [] {
        return http::error_response(http::ApiErrorCode::NotFound, "İstediğiniz dosya bulunamadı.");
    };
    std::filesystem::path relative;
    std::string_view path = request.path;
    // Skips the leading slash. Empty segments are dropped, so "/a//b/" becomes a/b, and "/" leaves
    // nothing and falls back to index.html.
    std::size_t pos = 1;
    while (pos <= path.size()) {
        auto slash = path.find('/', pos);
        auto segment =
            path.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
        // The leading-dot test also turns away hidden files and ".".
        if (segment == ".." || (!segment.empty() && segment.front() == '.') ||
            segment.find('\\') != std::string_view::npos)
            return not_found();
        if (!segment.empty()) relative /= std::string{segment};
        if (slash == std::string_view::npos) break;
        pos = slash + 1;
    }
    if (relative.empty()) relative = "index.html";
    std::error_code ec;
    auto file = root / relative;
    if (!std::filesystem::is_regular_file(file, ec)) return not_found();
    // Resolves symbolic links, so a link below the root that leads elsewhere is not served.
    auto canonical_root = std::filesystem::weakly_canonical(root, ec);
    auto canonical_file = std::filesystem::weakly_canonical(file, ec);
    // Compares whole path components, not characters: /srv/site2 does not count as being inside
    // /srv/site.
    auto [root_end, _] = std::mismatch(canonical_root.begin(), canonical_root.end(), canonical_file.begin(),
                                       canonical_file.end());
    if (ec || root_end != canonical_root.end()) return not_found();

    std::ifstream in{file, std::ios::binary};
    std::ostringstream contents;
    contents << in.rdbuf();
    http::Response response;
    response.content_type = content_type_of(file);
    response.body = request.method == "HEAD" ? std::string{} : contents.str();
    // Caches must check latest.json again before reusing it; other files may be reused for five
    // minutes.
    if (file.filename() == "latest.json")
        response.set_header("Cache-Control", "no-cache");
    else
        response.set_header("Cache-Control", "public, max-age=300");
    response.set_header("Access-Control-Allow-Origin", "*");
    return response;
}

}  // namespace kelvora::site
