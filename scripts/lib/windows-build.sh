# The Windows cross build: mingw-w64 (posix threads) into $KELVORA_BUILD/windows, the libraries it
# links into $KELVORA_BUILD/windows-deps. Source it after common.sh and panel-build.sh.
source "$KELVORA_ROOT/scripts/lib/windows-deps.sh"

KELVORA_WINDOWS_BUILD="${KELVORA_WINDOWS_BUILD:-$KELVORA_BUILD/windows}"
KELVORA_WINDOWS_DEPS="${KELVORA_WINDOWS_DEPS:-$KELVORA_BUILD/windows-deps}"
export KELVORA_WINDOWS_BUILD KELVORA_WINDOWS_DEPS

windows_configure() {
  log "Building the C libraries for Windows in $KELVORA_WINDOWS_DEPS"
  windows_deps_build "$KELVORA_WINDOWS_DEPS"
  log "Configuring the Windows tree in $KELVORA_WINDOWS_BUILD"
  # Size over speed and no debug information by default: the programs stay small and the tests
  # compile quickly; so does the unity build, which compiles the sources in groups and halves the
  # compile time of the test runners. KELVORA_WINDOWS_CMAKE_ARGS may ask for other settings.
  # shellcheck disable=SC2086 # lists of arguments
  cmake -S "$KELVORA_ROOT" -B "$KELVORA_WINDOWS_BUILD" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$KELVORA_ROOT/cmake/toolchains/mingw-w64-x86_64.cmake" \
    -DKELVORA_WINDOWS_DEPS="$KELVORA_WINDOWS_DEPS/prefix" \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DKELVORA_DEBUG_INFO=OFF -DCMAKE_UNITY_BUILD=ON \
    -DKELVORA_UNIT_TESTS="${KELVORA_WINDOWS_UNIT_TESTS:-OFF}" \
    ${KELVORA_CMAKE_ARGS:-} ${KELVORA_WINDOWS_CMAKE_ARGS:-} >/dev/null
}

windows_build() {
  windows_configure
  # The Windows host embeds the panel the Linux build made (it needs the engine's WebAssembly).
  if [ ! -f "$KELVORA_ROOT/panel/dist/index.html" ]; then
    log "The panel is not built (panel/dist): run scripts/build first for a Windows host that embeds it"
  fi
  if [ -n "${KELVORA_BUILD_TARGETS:-}" ]; then
    log "Building $KELVORA_BUILD_TARGETS for Windows"
    # shellcheck disable=SC2086 # a list of target names
    cmake --build "$KELVORA_WINDOWS_BUILD" -j "$KELVORA_JOBS" --target $KELVORA_BUILD_TARGETS
  else
    log "Building the Windows programs"
    cmake --build "$KELVORA_WINDOWS_BUILD" -j "$KELVORA_JOBS"
  fi
}
