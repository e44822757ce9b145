#!/usr/bin/env bash
# Builds the engine's tests with clang, AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ and runs them, the Firebird server tests among them: the result store marks its
# memory for the sanitizer, and the client library allocates in the same address space.
#   tools/sanitize.sh [TEST...]    (default: the tests below)
# Needs the test servers of tools/test-servers.sh, like the test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-asan
tests=("$@")
if [ ${#tests[@]} -eq 0 ]; then
    tests=(engine_core_test firebird_test cancel_test)
fi

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DVELMOR_SANITIZE=ON "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${tests[@]}"

. tools/test-env.sh
# The client library and Qt keep some memory until the process ends; leaks are not what this
# run looks for. halt_on_error: the first finding fails the test.
export ASAN_OPTIONS=detect_leaks=0:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
start=$(date +%s)
status=0
for t in "${tests[@]}"; do
    echo "== $t"
    if ! "$build/tests/$t" --gtest_brief=1; then
        status=1
    fi
done
echo "sanitizer run: $(( $(date +%s) - start )) s"
exit $status
