# What the benchmark scripts share; they source it from the repository's top folder.

# The median of the numbers on standard input, one a line.
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

# Configures the Release build of the benchmarks (tests left out) and builds the given targets.
build_bench() {
    cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMOR_BUILD_TESTS=OFF >/dev/null
    cmake --build build-bench --target "$@" >/dev/null
}

# Sets `build` to the build to take the programs from: $VELMOR_BENCH_BUILD when it is set,
# else build-bench, built in Release with the given targets.
use_bench_build() {
    build=${VELMOR_BENCH_BUILD:-}
    if [ -z "$build" ]; then
        build=build-bench
        build_bench "$@"
    fi
}
