#!/usr/bin/env bash
# Times whole conversions of the benchmark exports against iconv turning the
# same file into another page, one after the other in turn, and prints the
# median of each and of their ratios (goal: at most 4): first a new export's
# conversion (no older output to replace), then the same conversion again
# over the outputs of the last (the file system then frees the old files).
#   bench/convert_vs_iconv.sh [RUNS]
# Builds bench/convert_file (Release) when needed; size in MiB from
# WIRGO_BENCH_MIB (100 by default).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
build=build/bench-release
if [ ! -x "$build/bench/convert_file" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWIRGO_TESTS=OFF -DWIRGO_BENCH=ON >/dev/null
    cmake --build "$build" --target convert_file >/dev/null
fi
ours="$build/bench/convert_file"
dir=${TMPDIR:-/tmp}/wirgo_convert_vs_iconv
mkdir -p "$dir"
"$ours" inputs "$dir" >/dev/null

seconds() { # command... -> wall seconds
    local t0 t1
    t0=$(date +%s.%N)
    "$@" >/dev/null
    t1=$(date +%s.%N)
    awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}'
}
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

compare() { # name file from to fresh convert_args...
    local name=$1 file=$2 from=$3 to=$4 fresh=$5
    shift 5
    local ich="" nasze="" stosunki=""
    cat "$file" >/dev/null
    for _ in $(seq "$runs"); do
        local a b
        if [ "$fresh" = yes ]; then
            rm -f "$file.wgs" "$file.rap" "$dir/ascii.wy" "$dir/ascii.wy.us"
            sync
        fi
        a=$(seconds iconv -f "$from" -t "$to" -o /dev/null "$file")
        b=$(seconds "$ours" "$@")
        ich+="$a"$'\n'
        nasze+="$b"$'\n'
        stosunki+=$(awk -v a="$a" -v b="$b" 'BEGIN {print b / a}')$'\n'
    done
    printf '  %-22s ours %.3f s  iconv %.3f s  ratio %.2f\n' "$name" \
        "$(printf '%s' "$nasze" | median)" "$(printf '%s' "$ich" | median)" "$(printf '%s' "$stosunki" | median)"
}

for fresh in yes no; do
    if [ "$fresh" = yes ]; then echo "A new export's conversion:"; else echo "Again, replacing the last outputs:"; fi
    compare "template Windows-1250" "$dir/szablon.csv" CP1250 UTF-8 $fresh szablon "$dir/szablon.csv" 2
    compare "template no page" "$dir/szablon.csv" CP1250 UTF-8 $fresh szablon "$dir/szablon.csv" 0
    compare "template UTF-8" "$dir/utf8.csv" UTF-8 ISO-8859-2//TRANSLIT $fresh utf8 "$dir/utf8.csv"
    compare "built-in ASCII" "$dir/ascii.txt" CP1250 UTF-8 $fresh ascii "$dir/ascii.txt"
done
