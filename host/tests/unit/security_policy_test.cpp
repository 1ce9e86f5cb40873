/*
 * Pins the Content-Security-Policy text that content_security_policy builds for a profile. The
 * shipped policy is compared with a full literal. The other tests call the same function and
 * either derive the expected text by editing the shipped one or cut out directives to check where
 * hashes and plain http may appear.
 */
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
        "connect-src 'self' ipc: ipc://localhost blob: data: https: wss: http://*.local:*; frame-src 'self' "
        "blob: data: "
        "https:; "
        "worker-src 'self' blob:; object-src 'none'; base-uri 'self'; form-action 'self' https:");
}

TEST(SecurityPolicy, DevelopmentAddsInlineScriptsAndTheServerSocketOnly) {
    std::string shipped = content_security_policy(PolicyProfile::Shipped);
    std::string expected = shipped;
    expected.replace(expected.find("'wasm-unsafe-eval'"), 18, "'wasm-unsafe-eval' 'unsafe-inline'");
    expected.replace(expected.find("http://*.local:*"), 16, "http://*.local:* ws://localhost:1431");
    EXPECT_EQ(content_security_policy(PolicyProfile::Development), expected);
}

TEST(SecurityPolicy, ScriptHashesJoinScriptSrcOnly) {
    std::vector<std::string> hashes{"AAAA", "BBBB"};
    std::string policy = content_security_policy(PolicyProfile::Shipped, hashes);
    EXPECT_NE(policy.find("script-src 'self' 'wasm-unsafe-eval' 'sha256-AAAA' 'sha256-BBBB'; style-src"),
              std::string::npos);
    // The search starts at style-src, past script-src, so a hash in any later directive fails.
    EXPECT_EQ(policy.find("sha256", policy.find("style-src")), std::string::npos);
}

TEST(SecurityPolicy, PlainHttpReachesOnlyLocalNetworkNames) {
    std::string policy = content_security_policy(PolicyProfile::Shipped);
    auto connect = policy.substr(policy.find("connect-src"));
    connect = connect.substr(0, connect.find(';'));
    // Every plain-http source is a multicast-DNS name; no bare "http:" and no other host.
    std::size_t at = 0, plain = 0;
    // "http:" does not match "https:", whose fifth character is s. Stepping on by 5 passes the
    // match just found.
    while ((at = connect.find("http:", at)) != std::string::npos) {
        EXPECT_EQ(connect.compare(at, 16, "http://*.local:*"), 0) << connect;
        at += 5;
        ++plain;
    }
    // Without this count the loop would also pass on a policy that has no plain-http source.
    EXPECT_EQ(plain, 1u);
    for (const auto* elsewhere : {"default-src", "img-src", "frame-src", "form-action"}) {
        auto directive = policy.substr(policy.find(elsewhere));
        directive = directive.substr(0, directive.find(';'));
        EXPECT_EQ(directive.find("http:"), std::string::npos) << directive;
    }
}

}  // namespace
}  // namespace kelvora::host
