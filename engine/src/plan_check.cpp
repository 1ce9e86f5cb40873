#include "plan_check.h"

namespace kelvora::engine {

std::vector<std::string> planned_sections(Model const& model)
{
    std::vector<std::string> keys;
    for (auto const& section : model.sections) {
        if (!section.plan.empty())
            keys.push_back(section.key);
    }
    return keys;
}

std::vector<Finding> plan_check(Model const&, Directory const&, std::span<std::string const>)
{
    return {};
}

}
