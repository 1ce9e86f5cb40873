// The engine as a Windows DLL: loaded the way a Windows program loads it, its
// three calls answer every case file exactly as the engine linked into this
// runner does. (Linux has no DLL; the WebAssembly module has its own tests.)

#if defined(_WIN32)

#include "api/api.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using nlohmann::json;

class EngineDll : public ::testing::Test {
protected:
    using Alloc = void* (*)(size_t);
    using Free = void (*)(void*);
    using Call = char const* (*)(char const*, size_t);

    static void SetUpTestSuite() {
        // Beside the runner, where the build puts it.
        library = LoadLibraryW(L"kelvora-engine.dll");
        ASSERT_NE(library, nullptr) << "kelvora-engine.dll did not load: " << GetLastError();
        alloc = reinterpret_cast<Alloc>(reinterpret_cast<void*>(GetProcAddress(library, "kelvora_alloc")));
        release = reinterpret_cast<Free>(reinterpret_cast<void*>(GetProcAddress(library, "kelvora_free")));
        call = reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(library, "kelvora_call")));
    }
    static void TearDownTestSuite() {
        if (library) FreeLibrary(library);
    }

    // Through the DLL's own buffer, as a caller of the exports does it.
    static json ask(std::string const& request) {
        char* buffer = static_cast<char*>(alloc(request.size()));
        std::memcpy(buffer, request.data(), request.size());
        json answer = json::parse(call(buffer, request.size()), nullptr, false);
        release(buffer);
        return answer;
    }

    static inline HMODULE library = nullptr;
    static inline Alloc alloc = nullptr;
    static inline Free release = nullptr;
    static inline Call call = nullptr;
};

TEST_F(EngineDll, ExportsTheThreeCalls) {
    EXPECT_NE(alloc, nullptr);
    EXPECT_NE(release, nullptr);
    EXPECT_NE(call, nullptr);
}

TEST_F(EngineDll, AnswersEveryCaseLikeTheLinkedEngine) {
    ASSERT_NE(call, nullptr);
    int count = 0;
    for (auto const& entry : std::filesystem::directory_iterator(KELVORA_ENGINE_CASES_DIR)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream file(entry.path());
        json const c = json::parse(file, nullptr, false);
        ASSERT_FALSE(c.is_discarded()) << entry.path();
        json const answer = ask(c["request"].dump());
        EXPECT_EQ(answer, kelvora::engine::api::call(c["request"])) << entry.path();
        EXPECT_EQ(answer["ok"], true) << entry.path();
        ++count;
    }
    EXPECT_GE(count, 8);
}

TEST_F(EngineDll, RefusesWhatIsNotJson) {
    ASSERT_NE(call, nullptr);
    struct Case {
        std::string request;
        char const* code;
    };
    Case const cases[] = {
        {"{\"op\": ", "bad-json"},
        {"", "bad-json"},
        {std::string(100000, '[') + std::string(100000, ']'), "bad-json"},
        {"{\"op\": \"yok\"}", "unknown-op"},
    };
    for (auto const& c : cases) {
        json const answer = ask(c.request);
        EXPECT_EQ(answer["ok"], false) << c.request.substr(0, 20);
        EXPECT_EQ(answer["error"]["code"], c.code) << c.request.substr(0, 20);
    }
}

}  // namespace

#endif
