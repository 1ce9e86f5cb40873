# Builds the C libraries the Windows programs link and Debian ships no mingw-w64 build of, from
# Debian's own source packages: libsodium (the release signature check) and Brotli (the embedded
# panel). apt fetches the sources against the archive's signed index, so nothing unchecked is built.
# Only static libraries are made, so each pkg-config file names everything its library needs in Libs.
# Source it; then windows_deps_build <prefix-parent> installs into <prefix-parent>/prefix and skips
# the work when that prefix already holds these exact versions.

windows_deps_sodium=libsodium=1.0.18-1+deb12u1
windows_deps_brotli=brotli=1.0.9-2
windows_deps_host=x86_64-w64-mingw32

windows_deps_fetch() {
  local work=$1
  local apt="$work/apt"
  mkdir -p "$apt/lists/partial" "$work/sources"
  cat >"$apt/sources.list" <<LIST
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
LIST
  # A list of its own: the machine's apt set-up is neither read nor changed.
  local options=(-qq -o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
  # As root apt would hand the download to its own user, who may not write into the build folder.
  if [ "$(id -u)" -eq 0 ]; then options+=(-o APT::Sandbox::User=root); fi
  apt-get "${options[@]}" update
  (cd "$work/sources" && apt-get "${options[@]}" source --download-only \
    "$windows_deps_sodium" "$windows_deps_brotli")
}

windows_deps_unpack() {
  local work=$1 name=$2 version=$3
  local tree="$work/$name-$version"
  rm -rf "$tree"
  dpkg-source --no-check -x "$work/sources/${name}_${version}.dsc" "$tree" >/dev/null
  printf '%s\n' "$tree"
}

# The source package carries no configure script (Debian regenerates it with autotools), and
# libsodium's Windows build needs none: every C file compiles on its own, the optional assembly and
# intrinsics paths stay off and leave the portable reference code.
windows_deps_build_sodium() {
  local work=$1 prefix=$2
  local tree
  tree=$(windows_deps_unpack "$work" libsodium "${windows_deps_sodium#*=}")
  local include="$tree/src/libsodium/include"
  cp "$tree/builds/msvc/version.h" "$include/sodium/version.h"
  local objects="$work/sodium-objects"
  rm -rf "$objects" && mkdir -p "$objects" "$prefix/lib/pkgconfig"
  (cd "$tree/src/libsodium" && find . -name '*.c' -printf '%P\n' | sort) | xargs -P "$KELVORA_JOBS" -I{} sh -c \
    "$windows_deps_host-gcc-posix -O2 -DCONFIGURED=1 -DNATIVE_LITTLE_ENDIAN=1 -DHAVE_TI_MODE=1 -DSODIUM_STATIC -DTLS=__thread \
      -I'$include' -I'$include/sodium' -c '$tree/src/libsodium/{}' -o '$objects/'\$(echo '{}' | tr / _).o"
  "$windows_deps_host-gcc-ar-posix" rcs "$prefix/lib/libsodium.a" "$objects"/*.o
  mkdir -p "$prefix/include"
  cp -r "$include/sodium.h" "$include/sodium" "$prefix/include/"
  cat >"$prefix/lib/pkgconfig/libsodium.pc" <<PC
prefix=$prefix
Name: libsodium
Description: A portable, cross-compilable, installable, packageable fork of NaCl
Version: ${windows_deps_sodium#*=}
Libs: -L\${prefix}/lib -lsodium -ladvapi32
Cflags: -I\${prefix}/include -DSODIUM_STATIC
PC
}

# Brotli's own CMake build makes DLLs and names its static libraries differently from their
# pkg-config files; its C sources are few and plain, so they are compiled here directly.
windows_deps_build_brotli() {
  local work=$1 prefix=$2
  local tree version=${windows_deps_brotli#*=}
  tree=$(windows_deps_unpack "$work" brotli "$version")
  local objects="$work/brotli-objects"
  rm -rf "$objects" && mkdir -p "$objects" "$prefix/lib/pkgconfig" "$prefix/include"
  local part source
  for part in common dec enc; do
    mkdir -p "$objects/$part"
    for source in "$tree"/c/"$part"/*.c; do
      printf '%s\n' "$source"
    done | xargs -P "$KELVORA_JOBS" -I{} sh -c \
      "$windows_deps_host-gcc-posix -O2 -I'$tree/c/include' -c '{}' -o '$objects/$part/'\$(basename '{}' .c).o"
    "$windows_deps_host-gcc-ar-posix" rcs "$prefix/lib/libbrotli$part.a" "$objects/$part"/*.o
  done
  cp -r "$tree/c/include/brotli" "$prefix/include/"
  local upstream=${version%%-*}
  cat >"$prefix/lib/pkgconfig/libbrotlicommon.pc" <<PC
prefix=$prefix
Name: libbrotlicommon
Description: Brotli common dictionary library
Version: $upstream
Libs: -L\${prefix}/lib -lbrotlicommon
Cflags: -I\${prefix}/include
PC
  for part in dec enc; do
    cat >"$prefix/lib/pkgconfig/libbrotli$part.pc" <<PC
prefix=$prefix
Name: libbrotli$part
Description: Brotli ${part}oder library
Version: $upstream
Libs: -L\${prefix}/lib -lbrotli$part -lbrotlicommon
Cflags: -I\${prefix}/include
PC
  done
}

windows_deps_build() {
  local work=$1
  local prefix="$work/prefix"
  # Changing how they are built (this file) builds them again.
  local stamp="$prefix/.versions"
  local wanted
  wanted="$windows_deps_sodium $windows_deps_brotli $(sha256sum "${BASH_SOURCE[0]}" | cut -c1-16)"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then return 0; fi
  rm -rf "$prefix"
  windows_deps_fetch "$work"
  windows_deps_build_sodium "$work" "$prefix"
  windows_deps_build_brotli "$work" "$prefix"
  printf '%s' "$wanted" >"$stamp"
}
