/*
 * Keeps opened models in one map shared by the whole process, under handles that count up from 1.
 * Models are handed out as shared pointers to const, so closing one removes it from the map but
 * leaves it alive for whoever still holds it.
 */
#include "model_store.h"

#include <cstdint>
#include <limits>
#include <map>

namespace kelvora::engine::api {

namespace {

struct Store {
    int next = 1;
    std::map<int, std::shared_ptr<Model const>> models;
};

Store& store() {
    static Store instance;
    return instance;
}

}  // namespace

int open_model(Model model) {
    auto& models = store();
    // The number only goes up, so a closed handle does not come to name a different model.
    int const handle = models.next++;
    models.models.emplace(handle, std::make_shared<Model const>(std::move(model)));
    return handle;
}

std::shared_ptr<Model const> open_model(int handle) {
    auto& models = store().models;
    auto it = models.find(handle);
    return it == models.end() ? nullptr : it->second;
}

std::shared_ptr<Model const> open_model(nlohmann::json const& handle) {
    if (!handle.is_number_integer()) return nullptr;
    auto const value = handle.get<std::int64_t>();
    // Checked before narrowing: 4294967297 would otherwise typically become 1 and name another
    // model.
    if (value < 1 || value > std::numeric_limits<int>::max()) return nullptr;
    return open_model(static_cast<int>(value));
}

bool close_model(int handle) {
    return store().models.erase(handle) > 0;
}

std::size_t open_model_count() {
    return store().models.size();
}

}  // namespace kelvora::engine::api
