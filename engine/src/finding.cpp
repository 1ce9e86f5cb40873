/*
 * Gives a severity its lower-case name and sorts findings by it; stable_partition, unlike
 * partition, keeps the found order in each group.
 */
#include "finding.h"

#include <algorithm>

namespace kelvora::engine {

char const* severity_name(Severity severity) {
    return severity == Severity::Error ? "error" : "warning";
}

void put_errors_first(std::vector<Finding>& findings) {
    std::stable_partition(findings.begin(), findings.end(),
                          [](Finding const& finding) { return finding.severity == Severity::Error; });
}

}  // namespace kelvora::engine
