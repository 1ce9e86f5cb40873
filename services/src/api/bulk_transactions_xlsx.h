#pragma once

#include <string>
#include <vector>

namespace kelvora::api::bulk {

// A one-sheet .xlsx of text cells: a bold header row and the given rows.
// Entries are stored uncompressed in the zip, which every reader accepts.
std::string template_workbook(const std::string& sheet_name, const std::vector<std::string>& header,
    const std::vector<std::vector<std::string>>& rows);

}  // namespace kelvora::api::bulk
