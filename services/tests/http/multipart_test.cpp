/*
 * Parses a hand-written multipart form with one field and two files, then damaged variants of it.
 * The good body has content that resembles a delimiter, and the damaged ones must all end in the
 * same API error code.
 */
#include "http/multipart.h"

#include "http/api_error.h"

#include <gtest/gtest.h>

namespace kelvora::http {
namespace {

// Delimiter lines in the body put two more dashes before this boundary, so its four dashes become
// six there.
const std::string k_type = "multipart/form-data; boundary=----kelvora42";

std::string form_body() {
    return "------kelvora42\r\n"
           "Content-Disposition: form-data; name=\"company_id\"\r\n\r\n"
           "1\r\n"
           "------kelvora42\r\n"
           "Content-Disposition: form-data; name=\"images\"; filename=\"optik 1.png\"\r\n"
           "Content-Type: image/png\r\n\r\n"
           "\x89PNG\r\n\x1a\n--binary\r\n-- not a boundary\r\n"
           "------kelvora42\r\n"
           "Content-Disposition: form-data; name=\"images\"; filename=\"b.jpg\"\r\n\r\n"
           "jpegdata\r\n"
           "------kelvora42--\r\n";
}

TEST(MultipartTest, ReadsFieldsAndFilesWithBinaryContent) {
    auto form = parse_multipart(k_type, form_body());
    EXPECT_EQ(form.field("company_id"), "1");
    auto images = form.files("images");
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0]->filename, "optik 1.png");
    EXPECT_EQ(images[0]->content_type, "image/png");
    // The line break before a delimiter belongs to the delimiter and is not part of the data. The
    // expected literal holds no zero byte, which would cut it short when the string is built.
    EXPECT_EQ(images[0]->data, std::string("\x89PNG\r\n\x1a\n--binary\r\n-- not a boundary"));
    EXPECT_EQ(images[1]->data, "jpegdata");
    // A part with a filename is a file and is not found as a field.
    EXPECT_FALSE(form.field("images"));
}

TEST(MultipartTest, RejectsMalformedBodies) {
    std::string body = form_body();
    struct Case {
        const char* name;
        std::string type;
        std::string body;
    };
    // Dropping 40 bytes removes the closing line (19), the "jpegdata" line (10) and the last 11
    // bytes of that part's headers. Keeping 60 ends inside the first part's name.
    const Case cases[] = {
        {"truncated before the closing delimiter", k_type, body.substr(0, body.size() - 40)},
        {"cut inside part headers", k_type, body.substr(0, 60)},
        {"no boundary parameter", "multipart/form-data", body},
        {"not multipart", "application/json", body},
        {"boundary not in body", "multipart/form-data; boundary=other", body},
        {"part without disposition", k_type,
         "------kelvora42\r\nContent-Type: text/plain\r\n\r\nx\r\n------kelvora42--"},
    };
    for (const auto& c : cases) {
        try {
            (void)parse_multipart(c.type, c.body);
            ADD_FAILURE() << c.name;
        } catch (const ApiError& error) {
            EXPECT_EQ(error.code(), ApiErrorCode::InvalidMultipart) << c.name;
        }
    }
}

}  // namespace
}  // namespace kelvora::http
