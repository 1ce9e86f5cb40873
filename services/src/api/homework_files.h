#pragma once

#include "http/multipart.h"
#include "http/router.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kelvora::api::homework_files {

enum class Kinds {
    /** PDF and Word documents: what staff attach to a homework. */
    Documents,
    /** Documents and photos (PNG, JPEG): what students send back. */
    DocumentsAndImages,
};

// Checks every file (its content must be what its name says), then stores
// each under the institution's folder and answers their addresses, in order.
// Nothing is written when any file is refused.
std::vector<std::string> store(const http::Call& call, std::int64_t company_id,
                               const std::vector<const http::MultipartPart*>& files, Kinds kinds);

// True when the address is one that store() gave for this institution.
bool is_own_address(const http::Call& call, std::int64_t company_id, const std::string& address);

void register_routes(http::Router& router);

}  // namespace kelvora::api::homework_files
