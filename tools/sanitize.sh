#!/usr/bin/env bash
# Runs the engine's tests, the Firebird server tests among them, under AddressSanitizer and
# UndefinedBehaviorSanitizer: the result store marks its memory for the sanitizer, and the client
# library allocates in the same address space.
#   tools/sanitize.sh [TEST...]    (default: the tests below)
# They are built in build-fuzz/, the clang ASan + UBSan build of tools/fuzz.sh (its coverage
# marks cost little here), so one instrumented build of the engine serves both. Needs the test
# servers of tools/test-servers.sh, like the test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-fuzz
tests=("$@")
if [ ${#tests[@]} -eq 0 ]; then
    tests=(engine_core_test firebird_test cancel_test)
fi

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DVELMOR_FUZZ=ON -DVELMOR_BUILD_TESTS=ON "${launcher[@]}" >/dev/null
start=$(date +%s)
cmake --build "$build" -j "$(nproc)" --target "${tests[@]}"
built=$(date +%s)

. tools/test-env.sh
# The client library and Qt keep some memory until the process ends; leaks are not what this
# run looks for. A finding ends the test with a failure.
export ASAN_OPTIONS=detect_leaks=0:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for t in "${tests[@]}"; do
    echo "== $t"
    if ! "$build/tests/$t" --gtest_brief=1; then
        status=1
    fi
done
echo "sanitizer run: build $((built - start)) s, tests $(($(date +%s) - built)) s"
exit $status
