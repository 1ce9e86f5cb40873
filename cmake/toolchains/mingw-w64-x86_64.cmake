# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (posix threads, so std::thread and
# std::mutex work). Programs link libgcc, libstdc++ and winpthread statically and need no DLL of the
# compiler beside them. Libraries built for Windows (scripts/lib/windows-deps.sh) are found under
# KELVORA_WINDOWS_DEPS; tests and build steps run the programs under wine64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(kelvora_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${kelvora_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${kelvora_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${kelvora_mingw}-windres)
set(CMAKE_AR ${kelvora_mingw}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${kelvora_mingw}-gcc-ranlib-posix CACHE FILEPATH "")

set(KELVORA_WINDOWS_DEPS "" CACHE PATH "Install prefix of the libraries built for Windows")
set(CMAKE_FIND_ROOT_PATH /usr/${kelvora_mingw} ${KELVORA_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the Windows libraries' files, never the build machine's. The compiler checks
# read this file again in the same process without the project's cache: they get the setting passed
# on, and leave the environment alone when they have none.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KELVORA_WINDOWS_DEPS)
if(KELVORA_WINDOWS_DEPS)
  set(ENV{PKG_CONFIG_LIBDIR} "${KELVORA_WINDOWS_DEPS}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Windows 10 is the oldest system the host supports. No min and max macros from windows.h: they would
# rewrite std::min and std::max in every file compiled after it (the unity build groups files).
set(CMAKE_C_FLAGS_INIT "-D_WIN32_WINNT=0x0A00 -DWINVER=0x0A00 -DUNICODE -D_UNICODE -DNOMINMAX")
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0A00 -DWINVER=0x0A00 -DUNICODE -D_UNICODE -DNOMINMAX")

# Build steps that run a freshly built program (the asset packer, test discovery) go through Wine.
set(KELVORA_WINEPREFIX "${CMAKE_BINARY_DIR}/wine" CACHE PATH "Wine prefix the build and the tests run programs in")
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${KELVORA_WINEPREFIX} ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
