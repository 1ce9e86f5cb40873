#pragma once

// Lists of a few indices kept in first-seen order: at the sizes the search
// and its explanations handle, a linear scan beats a set.

#include <algorithm>
#include <vector>

namespace kelvora::engine::generator {

template <typename T>
bool contains(std::vector<T> const& list, T const& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

template <typename T>
void add_once(std::vector<T>& list, T const& value) {
    if (!contains(list, value)) list.push_back(value);
}

}  // namespace kelvora::engine::generator
