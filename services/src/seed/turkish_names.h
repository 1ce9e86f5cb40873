/*
 * Gives read-only views of the name and title lists used for demo people.
 */
#pragma once

#include <span>
#include <string_view>

namespace kelvora::seed {

std::span<const std::string_view> female_names();
std::span<const std::string_view> male_names();
std::span<const std::string_view> surnames();
std::span<const std::string_view> staff_titles();

}  // namespace kelvora::seed
