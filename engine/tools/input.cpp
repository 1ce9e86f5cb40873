#include "input.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace kelvora::tools {

std::optional<std::string> read_input(std::string const& path)
{
    if (path == "-") {
        std::ostringstream buffer;
        buffer << std::cin.rdbuf();
        return buffer.str();
    }
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}
