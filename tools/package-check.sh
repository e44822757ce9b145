#!/usr/bin/env bash
# Builds the .deb from the build folder that `./setup.sh test` left, checks what it holds
# (lintian, the desktop entry, the AppStream metainfo, the man pages), installs it with apt and
# runs the installed programs: velmor-cli --version, velmor started under Xvfb (it creates the
# demo database on its first start) and velmor-cli sql on that demo database. The package is
# removed again at the end. Run as root (or with sudo at hand) after ./setup.sh test.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
step() { printf '\n== %s\n' "$*"; }
failures=0
check() { # check DESCRIPTION COMMAND...: runs the command, counts and reports a failure
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what" >&2; failures=$((failures + 1)); fi
}

# The checking tools; the build's own packages come from tools/packages.txt.
tools=(lintian desktop-file-utils appstream x11-utils xvfb xauth)
missing=()
for p in "${tools[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

step "build the .deb"
cmake --build "$build" --target velmor velmor-cli velmor_icons velmor_docs
rm -f "$build"/velmor_*.deb
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/velmor_*.deb)
deb=$(realpath "$deb")
echo "$deb: $(du -h "$deb" | cut -f1)"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'

step "what the package holds"
unpacked=$(mktemp -d)
work=$(mktemp -d)
cleanup() {
    rm -rf "$unpacked" "$work"
    if dpkg-query -W -f='${Status}' velmor 2>/dev/null | grep -q 'install ok installed'; then
        as_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q velmor >/dev/null
    fi
}
trap cleanup EXIT
dpkg-deb -x "$deb" "$unpacked"
version=$(dpkg-deb -f "$deb" Version)
for f in usr/bin/velmor usr/bin/velmor-cli usr/share/man/man1/velmor.1.gz usr/share/man/man1/velmor-cli.1.gz \
    usr/share/doc/velmor/copyright usr/share/doc/velmor/changelog.gz usr/share/mime/packages/velmor.xml \
    usr/share/bash-completion/completions/velmor-cli usr/share/icons/hicolor/scalable/apps/velmor.svg \
    usr/share/icons/hicolor/48x48/apps/velmor.png; do
    check "the package holds /$f" test -e "$unpacked/$f"
done
desktop=$(ls "$unpacked"/usr/share/applications/*.desktop)
metainfo=$(ls "$unpacked"/usr/share/metainfo/*.metainfo.xml)
check "desktop-file-validate $(basename "$desktop")" desktop-file-validate "$desktop"
check "appstreamcli validate $(basename "$metainfo")" appstreamcli validate --no-net "$metainfo"
for page in "$unpacked"/usr/share/man/man1/*.1.gz; do
    check "man $(basename "$page") renders without warnings" \
        bash -c '[ -z "$(zcat "$1" | LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 2>&1)" ]' _ "$page"
done
check "the changelog's latest entry is version $version" \
    bash -c '[ "$(zcat "$1" | sed -n "1s/^velmor (\([^)]*\)).*/\1/p")" = "$2" ]' _ "$unpacked/usr/share/doc/velmor/changelog.gz" "$version"
check "the metainfo's latest release is version $version" grep -q "<release version=\"$version\"" "$metainfo"
check "lintian finds no error" lintian --fail-on error "$deb"

step "install it with apt"
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --reinstall --no-install-recommends "$deb"
check "velmor-cli --version names version $version" bash -c 'v=$(/usr/bin/velmor-cli --version); echo "$v"; [[ $v == "velmor-cli $1"* ]]' _ "$version"
check "velmor --version names version $version" bash -c 'v=$(/usr/bin/velmor --version); echo "$v"; [[ $v == "velmor $1"* ]]' _ "$version"
check "bash completion is registered for velmor-cli" \
    bash -c '. /usr/share/bash-completion/completions/velmor-cli && complete -p velmor-cli >/dev/null'

step "start the installed velmor under Xvfb (first start: demo database)"
# A first start of a new user: nothing configured yet.
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
started() {
    # velmor's output goes to a file: a process left behind must not hold this script's pipes.
    xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
        /usr/bin/velmor >"$XDG_DATA_HOME/velmor-start.log" 2>&1 & pid=$!
        stop() { kill $pid 2>/dev/null; sleep 3; kill -9 $pid 2>/dev/null; wait $pid 2>/dev/null; }
        for _ in $(seq 360); do
            if ! kill -0 $pid 2>/dev/null; then cat "$XDG_DATA_HOME/velmor-start.log"; echo "velmor ended early" >&2; exit 1; fi
            if xwininfo -root -tree | grep "(\"velmor\" " && [ -s "$XDG_DATA_HOME/velmor/demo.fdb" ]; then
                stop
                exit 0
            fi
            sleep 0.5
        done
        cat "$XDG_DATA_HOME/velmor-start.log"
        echo "no velmor window and demo database within three minutes" >&2
        stop
        exit 1'
}
mkdir -p "$XDG_DATA_HOME"
check "velmor shows its window and creates the demo database" started
check "velmor-cli sql counts the demo database's customers" \
    bash -c 'n=$(/usr/bin/velmor-cli sql DEMO "SELECT COUNT(*) FROM UGYFEL" --format csv | tail -1); echo "customers: $n"; [ "$n" -gt 0 ]'

if [ "$failures" -gt 0 ]; then
    echo "package check: $failures failed" >&2
    exit 1
fi
echo "package check: all passed"
