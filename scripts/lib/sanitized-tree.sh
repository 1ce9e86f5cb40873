# The sanitizer tree (address and undefined-behaviour sanitizers) the test script builds and runs.
# Source it after common.sh; the functions take the tree's folder.

# Unoptimised: with the sanitizers on, -O2 compiles about seven times slower than -O0.
sanitized_configure() {
  cmake -S "$KELVORA_ROOT" -B "$1" -G Ninja -DKELVORA_SANITIZE=ON -DKELVORA_BUILD_BENCHMARKS=OFF \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" >/dev/null
}

# What the browser, host and contract tests start: the services, the optical and the timetable tools.
sanitized_programs() {
  sanitized_configure "$1" &&
    cmake --build "$1" -j "$KELVORA_JOBS" --target kelvora-services kelvora-omr kelvora-timetable
}

# The unit tests, then the services' unit tests and their contract tests against the sanitized binary.
sanitized_unit_tests() {
  local tree=$1 results=$2
  cmake --build "$tree" -j "$KELVORA_JOBS" --target kelvora-engine-tests kelvora-host-unit-tests \
    kelvora-updater-tests kelvora-omr-tests kelvora_services_tests &&
    ctest --test-dir "$tree" -L unit -R '^[A-Za-z0-9_]+\.[A-Za-z0-9_/]+$' --output-on-failure \
      -j "$KELVORA_JOBS" --timeout 600 --output-junit "$results/asan.xml" &&
    ctest --test-dir "$tree" -L services --output-on-failure \
      -j "$KELVORA_JOBS" --timeout 600 --output-junit "$results/asan-services.xml"
}
