// How long checking a package's signature and reading a manifest take, for
// package sizes around what a release weighs (a few MB) up to the cap.

#include "updater/manifest.h"
#include "updater/minisign.h"

#include <benchmark/benchmark.h>
#include <sodium.h>

#include <cstdlib>
#include <vector>

namespace kelvora::updater {
namespace {

struct Signed {
    MinisignPublicKey key;
    MinisignSignature signature;
};

// Builds in memory what the minisign tool would write, with a new key pair per call. The message
// signature has to be made first, because the global signature is computed over it.
Signed sign(const std::vector<std::uint8_t>& data, SignatureAlgorithm algorithm) {
    unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
    unsigned char secret_key[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(public_key, secret_key);
    Signed out;
    randombytes_buf(out.key.key_id.data(), out.key.key_id.size());
    std::copy(std::begin(public_key), std::end(public_key), out.key.key.begin());
    out.signature.algorithm = algorithm;
    // The signature names its key by this id, so it must be the same random value as in the public
    // key.
    out.signature.key_id = out.key.key_id;
    out.signature.trusted_comment = "kelvora 2.1.0 linux-x86_64-deb";
    // The prehashed form signs a 64-byte BLAKE2b digest of the data, the legacy form the data
    // itself. The verifier has to follow the same choice, which is why the algorithm is stored in
    // the signature.
    if (algorithm == SignatureAlgorithm::Prehashed) {
        unsigned char digest[crypto_generichash_BYTES_MAX];
        crypto_generichash(digest, sizeof digest, data.data(), data.size(), nullptr, 0);
        crypto_sign_detached(out.signature.signature.data(), nullptr, digest, sizeof digest, secret_key);
    } else {
        crypto_sign_detached(out.signature.signature.data(), nullptr, data.data(), data.size(), secret_key);
    }
    // The global signature covers the bytes of the first signature followed directly by the
    // trusted comment, which ties the comment to this one signature.
    std::vector<unsigned char> global(out.signature.signature.begin(), out.signature.signature.end());
    global.insert(global.end(), out.signature.trusted_comment.begin(), out.signature.trusted_comment.end());
    crypto_sign_detached(out.signature.global_signature.data(), nullptr, global.data(), global.size(),
                         secret_key);
    return out;
}

void verify_package(benchmark::State& state, SignatureAlgorithm algorithm) {
    // Must run before the random bytes and keys are made. A result of 1 means the library was
    // already initialised, so only negative values are failures.
    if (sodium_init() < 0) std::abort();
    // The benchmark argument is a size in MiB: 4 << 20 is 4,194,304 bytes.
    std::vector<std::uint8_t> package(static_cast<std::size_t>(state.range(0)) << 20);
    randombytes_buf(package.data(), package.size());
    // Signing happens once, outside the timed loop, so its cost stays out of the result.
    auto signed_package = sign(package, algorithm);
    for (auto _ : state) {
        auto result = verify(package, signed_package.signature, signed_package.key);
        if (!result) state.SkipWithError("the signature did not verify");
        benchmark::DoNotOptimize(result);
    }
    // Total bytes over all iterations, from which the library reports a throughput beside the
    // time.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(package.size()));
}

void BM_verify_prehashed(benchmark::State& state) {
    verify_package(state, SignatureAlgorithm::Prehashed);
}
BENCHMARK(BM_verify_prehashed)->Arg(4)->Arg(32)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_verify_legacy(benchmark::State& state) {
    verify_package(state, SignatureAlgorithm::Legacy);
}
BENCHMARK(BM_verify_legacy)->Arg(4)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_parse_manifest(benchmark::State& state) {
    std::string signature(400, 'A');
    std::string manifest =
        R"({"version":"2.1.0","notes":"Yenilikler","pub_date":"2026-12-21T01:00:00Z","platforms":{)";
    for (const char* key :
         {"windows-x86_64-nsis", "windows-x86_64-msi", "windows-x86_64", "linux-x86_64-deb"})
        manifest += std::string("\"") + key +
                    R"(":{"url":"https://127.0.0.1:8445/downloads/masaustu/k.deb",)" + R"("signature":")" +
                    signature + R"("},)";
    // Each entry was added with a trailing comma. The last one is overwritten with the brace that
    // closes platforms, and the next line closes the whole object.
    manifest.back() = '}';
    manifest += "}";
    for (auto _ : state) {
        // The matching key, "linux-x86_64-deb", is the last of the four in the text.
        auto parsed = parse_release_manifest(manifest, {"linux-x86_64", "deb"});
        if (!parsed) state.SkipWithError("the manifest did not parse");
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_parse_manifest);

}  // namespace
}  // namespace kelvora::updater

BENCHMARK_MAIN();
