#!/usr/bin/env bash
# Start of the program with empty tables beside a million orders, under a
# virtual X server: launch -> splash -> login window, the password typed ->
# main window, and the resident memory once the main window shows the rows.
# Runs alternate between the two folders so that load from other work on the
# machine falls on both alike.
#
#   bench/start_million.sh [runs]        (default 5)
#
# Environment:
#   WIRGO_BUILD    Release build folder holding wirgo (default build/rel,
#                  configured and built when missing)
#   WIRGO_MILLION  folder with a 1,000,000-order bazagl.sqlite and its
#                  rach.sqlite (default $TMPDIR/wirgo-bench-db-1000000, made by
#                  bench_db_million); only copied, never changed
#   WIRGO_DISPLAY  display number of the virtual X server (default 21)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
build=${WIRGO_BUILD:-build/rel}
million=${WIRGO_MILLION:-${TMPDIR:-/tmp}/wirgo-bench-db-1000000}
display=:${WIRGO_DISPLAY:-21}

for tool in Xvfb xdotool python3; do
    command -v "$tool" >/dev/null || { echo "missing: $tool (apt-get install xvfb xdotool python3)" >&2; exit 2; }
done
if [ ! -f "$million/bazagl.sqlite" ] || [ ! -f "$million/rach.sqlite" ]; then
    echo "no million-order tables in $million: run bench_db_million --benchmark_filter=1000000 once" >&2
    exit 2
fi
if [ ! -x "$build/wirgo" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWIRGO_BENCH=ON >/dev/null
    cmake --build "$build" --target wirgo -j"${WIRGO_JOBS:-4}" >/dev/null
fi

work=$(mktemp -d)
xvfb=""
cleanup() {
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

export DISPLAY=$display
if ! xdotool getdisplaygeometry >/dev/null 2>&1; then
    Xvfb "$display" -screen 0 1280x900x24 >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
fi
export XDG_CONFIG_HOME=$work/xdg XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

# Both folders: the program, its three tables, and settings that need no
# settings window and no start window at start.
for f in empty million; do
    mkdir -p "$work/$f"
    cp "$build/wirgo" "$work/$f/"
done
(cd "$work/empty" && QT_QPA_PLATFORM=offscreen ./wirgo BDEINST >/dev/null 2>&1)
python3 - "$work/empty/wirgo.ini" <<'EOF'
import sys
def s(t): return bytes((b + 8) % 256 for b in t.encode('cp1250'))
lines = [s("Firma Testowa"), s("10201026-123456-360-1"), s("plik_vrn.txt"), s("Ulica 1"),
         s("00-001 Warszawa"), s("Obciążenie zbiorcze"), b"0", b"0", b"1", s("/tmp/"), b"1", b"0",
         b"0", b"0", b"0", s(""), b"1", b"0", b"1", b"0"]
open(sys.argv[1], "wb").write(b"\r\n".join(lines) + b"\r\n")
EOF
cp "$work/empty/kontrah.sqlite" "$work/empty/wirgo.ini" "$work/million/"
[ -f "$work/empty/registry.ini" ] && cp "$work/empty/registry.ini" "$work/million/"
rm -f "$work/empty/"*.lock "$work/million/"*.lock
master_bazagl=$work/bazagl.master
master_rach=$work/rach.master
cp "$million/bazagl.sqlite" "$master_bazagl"
cp "$million/rach.sqlite" "$master_rach"

now() { date +%s%N; }
# Waits (up to 60 s) for a visible window of the running program whose name
# matches $1; prints its id.
wait_window() {
    local w
    for _ in $(seq 6000); do
        w=$(xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -1 || true)
        [ -n "$w" ] && { echo "$w"; return 0; }
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.01
    done
    return 1
}
ms() { echo $((($2 - $1) / 1000000)); }

# One start; prints "splash login main rss_kB".
one() {
    local folder=$work/$1 t0 ts tl tm w
    if [ "$1" = million ]; then
        # A fresh copy each time: the program may write to its tables.
        cp "$master_bazagl" "$folder/bazagl.sqlite"
        cp "$master_rach" "$folder/rach.sqlite"
    fi
    sync
    t0=$(now)
    (cd "$folder" && exec ./wirgo >/dev/null 2>&1) &
    pid=$!
    wait_window '' >/dev/null || { echo "no window" >&2; return 1; }
    ts=$(now)
    w=$(wait_window 'autoryzacja') || { echo "no login window" >&2; return 1; }
    tl=$(now)
    sleep 0.3
    xdotool type --window "$w" tulvo3 2>/dev/null || true
    local tk
    tk=$(now)
    xdotool key --window "$w" Return 2>/dev/null || true
    wait_window '^Portalo off-line$' >/dev/null || { echo "no main window" >&2; return 1; }
    tm=$(now)
    sleep 2 # the rows painted, anything left for later done
    local rss
    rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
    if [ "${2:-}" = close ]; then
        # Closed as a user closes it (Wyjście, then Tak), so that the tables
        # are let go as they are at every end of the program.
        local q
        eval "$(xdotool getwindowgeometry --shell "$(wait_window '^Portalo off-line$')")"
        xdotool mousemove $((X + 600)) $((Y + 92)) click 1
        for _ in $(seq 300); do
            kill -0 "$pid" 2>/dev/null || break
            q=$(xdotool search --all --onlyvisible --pid "$pid" --name 'Potwierdzenie' 2>/dev/null | head -1 || true)
            if [ -n "$q" ]; then
                eval "$(xdotool getwindowgeometry --shell "$q")"
                xdotool mousemove $((X + 113)) $((Y + 43)) click 1
            fi
            sleep 0.1
        done
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=""
    echo "$(ms "$t0" "$ts") $(ms "$t0" "$tl") $(ms "$tk" "$tm") $rss"
}

one empty >/dev/null # warm the caches
one million close >/dev/null
# As a user's tables stand after their first start here: the check of every
# order's sort keys noted in the file when the program closed it (a file
# another tool has changed since is checked whole again, under the splash).
cp "$work/million/bazagl.sqlite" "$master_bazagl"
cp "$work/million/rach.sqlite" "$master_rach"
if command -v sqlite3 >/dev/null; then
    echo "check of the sort keys noted in the 1M file: $(sqlite3 "$master_bazagl" \
        "SELECT count(*) FROM sqlite_master WHERE name = 'wirgo_keys_checked'" 2>/dev/null)"
fi
printf '%-8s %10s %10s %12s %12s\n' tables splash_ms login_ms main_ms rss_bytes
declare -a el em rl rmil
for i in $(seq "$runs"); do
    for f in empty million; do
        read -r s l m r < <(one "$f")
        printf '%-8s %10s %10s %12s %12s\n' "$f" "$s" "$l" "$m" "$((r * 1024))"
        if [ "$f" = empty ]; then el+=("$l"); rl+=("$r"); else em+=("$l"); rmil+=("$r"); fi
    done
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : int((a[NR / 2] + a[NR / 2 + 1]) / 2)}'; }
le=$(median "${el[@]}")
lm=$(median "${em[@]}")
echo "median login window: empty $le ms, 1M $lm ms ($(awk -v a="$lm" -v b="$le" 'BEGIN {printf "%+.1f", (a / b - 1) * 100}') %)"
echo "median memory: empty $(($(median "${rl[@]}") * 1024)) bytes, 1M $(($(median "${rmil[@]}") * 1024)) bytes (goal 64000000)"
