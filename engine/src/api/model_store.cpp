#include "model_store.h"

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
    int const handle = models.next++;
    models.models.emplace(handle, std::make_shared<Model const>(std::move(model)));
    return handle;
}

std::shared_ptr<Model const> open_model(int handle) {
    auto& models = store().models;
    auto it = models.find(handle);
    return it == models.end() ? nullptr : it->second;
}

bool close_model(int handle) {
    return store().models.erase(handle) > 0;
}

}  // namespace kelvora::engine::api
