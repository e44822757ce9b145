#!/usr/bin/env bash
# The two set-up commands of a fresh Debian 12 machine:
#   ./setup.sh run    installs what is missing, builds, and starts Velmor
#   ./setup.sh test   installs what is missing, starts the loopback test servers, builds, runs every test
set -euo pipefail
cd "$(dirname "$0")"

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

install_packages() {
    local wanted missing=()
    wanted=$(grep -vE '^\s*(#|$)' tools/packages.txt)
    for p in $wanted; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root apt-get update -q
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
}

build() {
    # ccache, when the machine has it, makes rebuilds in several checkouts cheap.
    local launcher=()
    if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
    cmake --build build -j "$(nproc)"
}

case "${1:-}" in
run)
    install_packages
    build
    exec build/src/velmor
    ;;
test)
    install_packages
    as_root bash tools/test-servers.sh
    . tools/test-env.sh
    build
    cd build
    ctest --output-on-failure -j 2
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
