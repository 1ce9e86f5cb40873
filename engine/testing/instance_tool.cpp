// Prints the benchmark school as one JSON object {document, directory}, so
// that benchmarks outside C++ (WebAssembly under Node) use the same instance.

#include "document.h"
#include "instances.h"

#include <iostream>

int main()
{
    auto const instance = kelvora::engine::testing::school_instance();
    nlohmann::json teachers = nlohmann::json::array();
    for (auto const& teacher : instance.directory.teachers())
        teachers.push_back({ { "id", teacher.id }, { "name", teacher.name }, { "active", teacher.active } });
    nlohmann::json sections = nlohmann::json::array();
    for (auto const& section : instance.directory.sections())
        sections.push_back({ { "key", section.key }, { "name", section.name } });
    nlohmann::json const out = { { "document", kelvora::engine::write_document(instance.model) },
        { "directory", { { "teachers", std::move(teachers) }, { "sections", std::move(sections) } } } };
    std::cout << out.dump() << '\n';
    return 0;
}
