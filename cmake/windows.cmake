# The Windows cross build's stand-ins for packages that exist on the build machine only for Linux.
# find_package() reads the redirect files written here before it looks anywhere else.

# nlohmann/json is header-only: its headers alone, never the rest of the build machine's /usr/include.
find_path(KELVORA_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(kelvora_json_include ${CMAKE_BINARY_DIR}/windows-include/json)
file(MAKE_DIRECTORY ${kelvora_json_include})
file(CREATE_LINK ${KELVORA_NLOHMANN_INCLUDE}/nlohmann ${kelvora_json_include}/nlohmann SYMBOLIC)
file(STRINGS ${KELVORA_NLOHMANN_INCLUDE}/nlohmann/detail/abi_macros.hpp kelvora_json_version_lines
     REGEX "^#define NLOHMANN_JSON_VERSION_(MAJOR|MINOR|PATCH) +[0-9]+")
set(kelvora_json_version "")
foreach(line IN LISTS kelvora_json_version_lines)
  string(REGEX REPLACE "^#define NLOHMANN_JSON_VERSION_[A-Z]+ +([0-9]+).*$" "\\1" number "${line}")
  list(APPEND kelvora_json_version ${number})
endforeach()
list(JOIN kelvora_json_version "." kelvora_json_version)
file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/nlohmann_json-config.cmake "
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${kelvora_json_include}
    INTERFACE_INCLUDE_DIRECTORIES ${kelvora_json_include})
endif()
")
file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/nlohmann_json-config-version.cmake "
set(PACKAGE_VERSION ${kelvora_json_version})
if(PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)
  set(PACKAGE_VERSION_COMPATIBLE FALSE)
else()
  set(PACKAGE_VERSION_COMPATIBLE TRUE)
endif()
")

# GoogleTest from Debian's sources, built here with the cross compiler.
if(KELVORA_UNIT_TESTS)
  set(kelvora_gtest_source /usr/src/googletest)
  if(NOT EXISTS ${kelvora_gtest_source}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest's sources are missing (${kelvora_gtest_source}): install googletest")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(${kelvora_gtest_source} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/gtest-config.cmake "
foreach(name gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::\${name})
    add_library(GTest::\${name} ALIAS \${name})
  endif()
endforeach()
set(GTest_FOUND TRUE)
")
endif()
