#!/usr/bin/env bash
# Installs what the program needs, builds it, then starts it or runs the tests.
#   ./build.sh run    build and start Portalo off-line
#   ./build.sh test   build with AddressSanitizer and UBSan and run every test
set -euo pipefail
cd "$(dirname "$0")"
what=${1:-run}

# One package list per area under .ci/packages/, so work on separate areas
# does not fight over one line.
mapfile -t PACKAGES < <(cat .ci/packages/*.txt | sed 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO=sudo
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

jobs=${WIRGO_JOBS:-$(nproc)}
case "$what" in
run)
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWIRGO_TESTS=OFF >/dev/null
    cmake --build build/release -j"$jobs"
    # The program keeps its tables beside itself, like the portable original.
    mkdir -p build/program
    # Renamed into place: a copy still running from there keeps its old file.
    cp build/release/wirgo build/program/wirgo.new
    mv -f build/program/wirgo.new build/program/wirgo
    # The mark in every size, beside the program, for its desktop shortcuts.
    mkdir -p build/program/ikony
    cp icons/* build/program/ikony/
    shift || true
    exec build/program/wirgo "$@"
    ;;
test)
    cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWIRGO_SANITIZE=ON -DWIRGO_TESTS=ON >/dev/null
    cmake --build build/asan -j"$jobs"
    export QT_QPA_PLATFORM=offscreen
    ctest --test-dir build/asan --output-on-failure -j"$jobs"
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
