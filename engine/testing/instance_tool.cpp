// Prints the benchmark school as one JSON object {document, directory}, so
// that benchmarks outside C++ (WebAssembly under Node) use the same instance.

#include "document.h"
#include "instances.h"

#include <iostream>

int main() {
    auto const instance = kelvora::engine::testing::school_instance();
    nlohmann::json const out = {{"document", kelvora::engine::write_document(instance.model)},
                                {"directory", kelvora::engine::testing::directory_json(instance.directory)}};
    std::cout << out.dump() << '\n';
    return 0;
}
