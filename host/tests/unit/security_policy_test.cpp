#include "security_policy.h"

#include <gtest/gtest.h>
#include <vector>

namespace kelvora::host {
namespace {

TEST(SecurityPolicy, ShippedTextNamesTheBridgeOrigin) {
    EXPECT_EQ(
        content_security_policy(PolicyProfile::Shipped),
        "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
        "font-src 'self' data:; img-src 'self' data: blob: https:; media-src 'self' data: blob: https:; "
        "connect-src 'self' ipc: ipc://localhost blob: data: https: wss:; frame-src 'self' blob: data: "
        "https:; "
        "worker-src 'self' blob:; object-src 'none'; base-uri 'self'; form-action 'self' https:");
}

TEST(SecurityPolicy, DevelopmentAddsInlineScriptsAndTheServerSocketOnly) {
    std::string shipped = content_security_policy(PolicyProfile::Shipped);
    std::string expected = shipped;
    expected.replace(expected.find("'wasm-unsafe-eval'"), 18, "'wasm-unsafe-eval' 'unsafe-inline'");
    expected.replace(expected.find("wss:"), 4, "wss: ws://localhost:1431");
    EXPECT_EQ(content_security_policy(PolicyProfile::Development), expected);
}

TEST(SecurityPolicy, ScriptHashesJoinScriptSrcOnly) {
    std::vector<std::string> hashes{"AAAA", "BBBB"};
    std::string policy = content_security_policy(PolicyProfile::Shipped, hashes);
    EXPECT_NE(policy.find("script-src 'self' 'wasm-unsafe-eval' 'sha256-AAAA' 'sha256-BBBB'; style-src"),
              std::string::npos);
    EXPECT_EQ(policy.find("sha256", policy.find("style-src")), std::string::npos);
}

}  // namespace
}  // namespace kelvora::host
