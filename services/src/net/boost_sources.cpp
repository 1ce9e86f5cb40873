// The compiled parts of Asio, its TLS layer and Beast, built once here instead
// of in every file that includes them (see the SEPARATE_COMPILATION
// definitions in services/CMakeLists.txt).
#include <boost/asio/impl/src.hpp>
#include <boost/asio/ssl/impl/src.hpp>
#include <boost/beast/src.hpp>
