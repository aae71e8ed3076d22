#!/usr/bin/env bash
# Times our MD5 against `openssl md5` on the same 256 MiB file, in one run.
#   bench/md5_vs_openssl.sh [FILE]
# Builds bench/md5_file (Release) when needed. Uses hyperfine when installed,
# else alternates the two commands and prints median wall times and the ratio.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-9}
build=build/bench-release
file=${1:-}

if [ ! -x "$build/bench/md5_file" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWIRGO_TESTS=OFF -DWIRGO_BENCH=ON >/dev/null
    cmake --build "$build" --target md5_file >/dev/null
fi
ours="$build/bench/md5_file"

if [ -z "$file" ]; then
    file=${TMPDIR:-/tmp}/wirgo_md5_vs_openssl.bin
    [ "$(stat -c %s "$file" 2>/dev/null || echo 0)" = 268435456 ] || head -c 268435456 /dev/urandom >"$file"
fi

# Same digest first, or the timing means nothing.
a=$("$ours" "$file" | cut -c1-32)
b=$(openssl md5 -r "$file" | cut -c1-32 | tr a-f A-F)
if [ "$a" != "$b" ]; then
    echo "digests differ: ours $a, openssl $b" >&2
    exit 1
fi
cat "$file" >/dev/null # into the page cache for both

if command -v hyperfine >/dev/null; then
    exec hyperfine -N -w 2 -r "$runs" "$ours $file" "openssl md5 $file"
fi

now() { date +%s%N; }
ta=() tb=()
"$ours" "$file" >/dev/null
openssl md5 "$file" >/dev/null
for ((i = 0; i < runs; i++)); do
    t0=$(now); "$ours" "$file" >/dev/null; t1=$(now)
    openssl md5 "$file" >/dev/null; t2=$(now)
    ta+=($((t1 - t0))) tb+=($((t2 - t1)))
done
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
ma=$(median "${ta[@]}")
mb=$(median "${tb[@]}")
awk -v a="$ma" -v b="$mb" -v n="$runs" 'BEGIN {
    printf "ours (md5_file): %.3f s median of %d\n", a / 1e9, n
    printf "openssl md5:     %.3f s median of %d\n", b / 1e9, n
    printf "ratio ours/openssl: %.3f\n", a / b
}'
