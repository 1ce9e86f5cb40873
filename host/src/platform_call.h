/*
 * Lets a worker thread wait for a main-thread task by passing its value or completion through a
 * promise.
 */
#pragma once

#include <future>
#include <memory>

namespace kelvora::host {

template <typename Task>
auto Platform::call_on_main(Task task) -> decltype(task()) {
    using Value = decltype(task());
    // Shared because std::function needs a copyable callable and a promise can only be moved.
    auto promise = std::make_shared<std::promise<Value>>();
    auto future = promise->get_future();
    post_to_main([promise, task = std::move(task)]() mutable {
        if constexpr (std::is_void_v<Value>) {
            task();
            promise->set_value();
        } else {
            promise->set_value(task());
        }
    });
    return future.get();
}

}  // namespace kelvora::host
