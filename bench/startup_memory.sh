#!/usr/bin/env bash
# Start-up time and idle memory of nubivex, side by side with a bare Qt 6 window (bench/bare_window).
#
#   bench/startup_memory.sh [--quick] [--build-dir DIR] [--runs N] [--idle SECONDS] [--write-doc]
#
# Everything runs in a private X server (Xvfb, black root), a private D-Bus session and a temporary HOME;
# nubivex is a copy in a temporary folder whose settings point to the fake weather service on 127.0.0.1.
#
# Start-up: bench/bare_window/first_paint starts the program and watches the X server: "mapped" is the first
# moment a window with the program's title is viewable, "painted" the first moment most of its pixels differ
# from the black root (a Qt window shows what lies beneath it until it paints). Both in ms from the exec.
# Each program is started once to warm the caches (reported as "cold"), then --runs times (median, min, max).
#
# Memory: a second bare window (titled "Bare Qt window 2") is started first and runs beside both measured
# programs, as the other Qt programs of a desktop do. Then each program is started once more under
# /usr/bin/time -v; after the first paint the script waits for the first refresh to end (the loading page's
# animation stops and the window settles), then --idle seconds (60; 10 with --quick), and reads:
#   VmRSS       /proc/PID/status: every resident page the process maps, shared or not;
#   Pss         /proc/PID/smaps_rollup: each page divided by the number of processes that map it, so the
#               libraries and the font it shares with the second bare window count half;
#   anonymous   /proc/PID/smaps_rollup "Anonymous:": pages backed by no file, i.e. the heap, the stacks,
#               anonymous mmaps (malloc arenas, the X shared-memory image), and the copied-on-write pages of
#               the libraries' data (relocations); this is what the process alone costs the machine.
# It then takes a screenshot and ends the program; /usr/bin/time reports the peak RSS of the whole run.
# The goals (docs/performance.md): VmRSS at most 1.3x the bare window's, anonymous at most 1.6x, start to
# painted window at most 1.6x.
#
# --build-dir DIR (default: build) must hold a Release build of nubivex and nubivex-fake-service; they are
# built there when missing. --write-doc replaces the "Start-up and memory" section of docs/performance.md up
# to the line "<!-- end of bench/startup_memory.sh output -->"; what stands after that line (notes written by
# hand) is kept. Without that line the whole section is replaced and the line added.
set -Eeuo pipefail
trap 'echo "startup_memory.sh: failed at line $LINENO: $BASH_COMMAND" >&2' ERR
cd "$(dirname "$0")/.."
root=$PWD

# The program's single-instance guard is an abstract socket, scoped to the network namespace: in a namespace
# of our own, a nubivex running elsewhere on the machine cannot turn the measured copy into a second copy.
if [ -z "${NUBIVEX_BENCH_NETNS:-}" ] && unshare --net true 2>/dev/null; then
  NUBIVEX_BENCH_NETNS=1 exec unshare --net -- "$0" "$@"
fi
if [ "${NUBIVEX_BENCH_NETNS:-}" = 1 ]; then
  ip link set lo up 2>/dev/null || python3 -c '
import fcntl, socket, struct
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
flags = struct.unpack("16sh", fcntl.ioctl(s, 0x8913, struct.pack("16sh", b"lo", 0))[:18])[1]
fcntl.ioctl(s, 0x8914, struct.pack("16sh", b"lo", flags | 1))'
else
  echo "note: no private network namespace; another running nubivex of this user would spoil the run" >&2
fi

build=build
runs=7
idle=60
write_doc=0
quick=0
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1; runs=3; idle=10 ;;
    --build-dir) build=$2; shift ;;
    --runs) runs=$2; shift ;;
    --idle) idle=$2; shift ;;
    --write-doc) write_doc=1 ;;
    -h|--help) sed -n '2,31p' "$0"; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done
[ "${build#/}" = "$build" ] && build="$root/$build"

if [ ! -x "$build/bin/nubivex" ] || [ ! -x "$build/bin/nubivex-fake-service" ]; then
  echo "== building nubivex and the fake service (Release) in $build"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j "$(nproc)" --target nubivex nubivex-fake-service
fi
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
sanitized=$(sed -n 's/^NUBIVEX_SANITIZE:BOOL=//p' "$build/CMakeCache.txt" 2>/dev/null || true)

# The bare window and the probe are built outside the project's build, with the flags of a Release build.
tools="$build/bench-startup"
mkdir -p "$tools"
if [ ! -x "$tools/bare_window" ] || [ "$root/bench/bare_window/main.cpp" -nt "$tools/bare_window" ]; then
  # shellcheck disable=SC2046
  g++ -std=c++20 -O3 -DNDEBUG -fPIC -finput-charset=UTF-8 "$root/bench/bare_window/main.cpp" -o "$tools/bare_window" \
    $(pkg-config --cflags --libs Qt6Widgets)
fi
if [ ! -x "$tools/first_paint" ] || [ "$root/bench/bare_window/first_paint.cpp" -nt "$tools/first_paint" ]; then
  g++ -std=c++20 -O2 -Wall -Wextra "$root/bench/bare_window/first_paint.cpp" -o "$tools/first_paint" -lX11
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/nubivex-bench.XXXXXX")
pids=()
cleanup() {
  for ((k = ${#pids[@]} - 1; k >= 0; k--)); do kill "${pids[k]}" 2>/dev/null || true; done
  for ((k = ${#pids[@]} - 1; k >= 0; k--)); do wait "${pids[k]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Waits (polling, 0.05 s pace) until the command succeeds; fails after $1 seconds.
wait_for() {
  local seconds=$1; shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -ge $deadline ] && { echo "timed out: $*" >&2; return 1; }
    sleep 0.05
  done
}

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8
mkdir -p "$XDG_CONFIG_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM QT_ACCESSIBILITY QT_LINUX_ACCESSIBILITY_ALWAYS_ON

# X server with a black root, so an unpainted window is told from a painted one.
exec {dfd}>"$work/display"
Xvfb -displayfd "$dfd" -br -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec {dfd}>&-
wait_for 20 test -s "$work/display"
export DISPLAY=":$(head -1 "$work/display")"

# A session bus, as on any desktop (Qt looks for the tray watcher and the portal there).
dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$work/dbus" 2>/dev/null
DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$work/dbus")
export DBUS_SESSION_BUS_ADDRESS
pids+=("$(sed -n 2p "$work/dbus")")

"$build/bin/nubivex-fake-service" --root "$root/tests/fixtures/service" --port 0 >"$work/service" 2>&1 &
pids+=($!)
wait_for 20 grep -qs "listening on" "$work/service"
port=$(sed -n 's/.*127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/service" | head -1)

mkdir -p "$work/app"
cp "$build/bin/nubivex" "$work/app/nubivex"
cat >"$work/app/NubivexConfig.ini" <<INI
[service]
DataHost=127.0.0.1:$port
WebHost=127.0.0.1:$port
SearchHost=127.0.0.1:$port
INI

nubivex_title="Nubivex - by: tolmar"
bare_title="Bare Qt window"

# probe TITLE PROGRAM... -> "mapped painted" in ms; the program is ended afterwards.
probe() {
  local title=$1; shift
  local line
  line=$("$tools/first_paint" --title "$title" --timeout 30 -- "$@")
  echo "$line" | sed -n 's/mapped_ms=\([0-9.]*\) painted_ms=\([0-9.]*\).*/\1 \2/p'
}

# stats FILE -> "median min max" of one column of numbers
stats() {
  sort -n "$1" | awk '{v[NR]=$1} END {m = (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2;
                                       printf "%.0f %.0f %.0f\n", m, v[1], v[NR]}'
}

load_before=$(cut -d' ' -f1 /proc/loadavg)
echo "== start-up: 1 cold + $runs runs of each program"
declare -A cold
for name in bare nubivex; do : >"$work/$name.mapped"; : >"$work/$name.painted"; done
for ((r = 0; r <= runs; r++)); do
  for name in bare nubivex; do
    if [ $name = bare ]; then
      read -r mapped painted < <(probe "$bare_title" "$tools/bare_window")
    else
      read -r mapped painted < <(probe "$nubivex_title" "$work/app/nubivex")
    fi
    if [ $r -eq 0 ]; then
      cold[$name]="$mapped/$painted"
    else
      echo "$mapped" >>"$work/$name.mapped"
      echo "$painted" >>"$work/$name.painted"
    fi
  done
done

# Settled: two screenshots of the window 0.5 s apart are the same (the loading animation has stopped and
# only the once-a-second countdown may change, which 0.5 s apart it usually does not; up to 20 tries).
window_settled() {
  local id=$1 a b
  for _ in $(seq 20); do
    a=$(import -display "$DISPLAY" -window "$id" rgb:- 2>/dev/null | md5sum)
    sleep 0.5
    b=$(import -display "$DISPLAY" -window "$id" rgb:- 2>/dev/null | md5sum)
    [ "$a" = "$b" ] && return 0
  done
  return 1
}

# memory NAME TITLE PROGRAM -> "vmrss hwm peak anonymous file pss", in KiB (peak from /usr/bin/time -v)
memory() {
  local name=$1 title=$2; shift 2
  local timer=() out="$work/$name.time"
  [ -x /usr/bin/time ] && timer=(/usr/bin/time -v -o "$out")
  local line pid
  line=$("$tools/first_paint" --keep --title "$title" --timeout 30 -- "${timer[@]}" "$@")
  pid=$(echo "$line" | sed -n 's/.*pid=\([0-9]*\).*/\1/p')
  local program=$pid
  if [ ${#timer[@]} -gt 0 ]; then
    wait_for 10 pgrep -P "$pid" >/dev/null
    program=$(pgrep -P "$pid" | head -1)
  fi
  local id
  id=$(xdotool search --onlyvisible --name "^${title}\$" | head -1)
  if ! window_settled "$id"; then
    echo "note: $name's window kept changing" >&2
    echo "$name" >>"$work/unsettled"
  fi
  sleep "$idle"  # the measurement itself: memory after this much idle time
  local rss hwm anon file pss
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$program/status")
  hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$program/status")
  pss=$(awk '/^Pss:/ {print $2}' "/proc/$program/smaps_rollup")
  anon=$(awk '/^Anonymous:/ {print $2}' "/proc/$program/smaps_rollup")
  file=$(awk '/^RssFile:/ {print $2}' "/proc/$program/status")
  # RSS and anonymous pages by mapping (libraries, fonts, heap; anonymous mappings together), for the notes.
  awk '/^[0-9a-f]+-/ {f = ($6 == "" ? "[anonymous]" : $6)} /^Rss:/ {r[f] += $2} /^Anonymous:/ {a[f] += $2}
       END {for (k in r) print r[k], a[k] + 0, k}' \
    "/proc/$program/smaps" >"$work/$name.maps"
  import -display "$DISPLAY" -window root "$work/$name.png" 2>/dev/null || true
  [ -n "${NUBIVEX_BENCH_SHOTS:-}" ] && cp "$work/$name.png" "$NUBIVEX_BENCH_SHOTS/" 2>/dev/null || true
  kill -TERM "$program"
  # /usr/bin/time writes its report when the program has ended (an ended process may linger as a zombie).
  if [ ${#timer[@]} -gt 0 ]; then
    wait_for 10 test -s "$out"
  else
    wait_for 10 bash -c "! grep -qs '^State:[[:space:]]*[^Z]' /proc/$program/status"
  fi
  local peak="n/a"
  [ -s "$out" ] && peak=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$out")
  echo "$rss $hwm $peak $anon $file $pss"
}

echo "== memory: ${idle} s idle after the first refresh, a second bare window beside it"
companion_title="Bare Qt window 2"
"$tools/first_paint" --keep --title "$companion_title" --timeout 30 -- "$tools/bare_window" "$companion_title" \
  >"$work/companion" 2>>"$work/companion.log"
companion=$(sed -n 's/.*pid=\([0-9]*\).*/\1/p' "$work/companion")
[ -n "$companion" ] || { echo "the second bare window did not start" >&2; exit 1; }
pids+=("$companion")
read -r bare_rss bare_hwm bare_peak bare_anon bare_file bare_pss < <(memory bare "$bare_title" "$tools/bare_window")
read -r nub_rss nub_hwm nub_peak nub_anon nub_file nub_pss < <(memory nubivex "$nubivex_title" "$work/app/nubivex")
kill "$companion" 2>/dev/null || true
load_after=$(cut -d' ' -f1 /proc/loadavg)

read -r bm bmin bmax < <(stats "$work/bare.mapped")
read -r bp bpmin bpmax < <(stats "$work/bare.painted")
read -r nm nmin nmax < <(stats "$work/nubivex.mapped")
read -r np npmin npmax < <(stats "$work/nubivex.painted")
mib() { awk -v k="$1" 'BEGIN {if (k == "n/a") print "n/a"; else printf "%.1f MiB", k / 1024}'; }
# goal A B LIMIT -> "1.23x, met" (A / B against the largest allowed ratio)
goal() { awk -v a="$1" -v b="$2" -v l="$3" 'BEGIN {r = a / b; printf "%.2fx, %s", r, (r <= l) ? "met" : "missed"}'; }

report=$(cat <<EOF
## Start-up and memory

Measured by \`bench/startup_memory.sh$( [ $quick = 1 ] && echo " --quick")\` on $(date -u '+%Y-%m-%d %H:%M UTC'): $(nproc) cores, Debian 12, Qt 6.4,
Xvfb 1280x1024x24, a private D-Bus session, no accessibility bridge; load average $load_before at the start and
$load_after at the end (the machine is shared with other builds); nubivex built \`${build_type:-?}\`$( [ "$sanitized" = ON ] && echo " with sanitizers")
(commit $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo '?')$(git -C "$root" diff --quiet HEAD -- src 2>/dev/null || echo ', with changes to src/ not committed')), against the fake weather service on 127.0.0.1 with the Beijing
fixture. The bare window is bench/bare_window/main.cpp (a 777x430 QWidget with one QLabel holding a line of
Chinese text, so it loads the CJK font as nubivex does), built -O3.

| | bare Qt window | nubivex | goal: nubivex / bare |
|---|---|---|---|
| start to painted window, median of $runs (min-max) | $bp ms ($bpmin-$bpmax) | $np ms ($npmin-$npmax) | at most 1.6x: $(goal "$np" "$bp" 1.6) |
| start to mapped window, median (min-max) | $bm ms ($bmin-$bmax) | $nm ms ($nmin-$nmax) | |
| first (cold) start, mapped/painted | ${cold[bare]} ms | ${cold[nubivex]} ms | |
| idle VmRSS, ${idle} s after the first refresh | $(mib "$bare_rss") | $(mib "$nub_rss") | at most 1.3x: $(goal "$nub_rss" "$bare_rss" 1.3) |
| idle anonymous memory (heap, stacks, written data pages), smaps_rollup | $(mib "$bare_anon") | $(mib "$nub_anon") | at most 1.6x: $(goal "$nub_anon" "$bare_anon" 1.6) |
| idle Pss, a second bare window running beside it | $(mib "$bare_pss") | $(mib "$nub_pss") | ($(goal "$nub_pss" "$bare_pss" 1000 | cut -d, -f1)) |
| file-backed RSS (libraries, fonts), /proc/PID/status | $(mib "$bare_file") | $(mib "$nub_file") | |
| VmHWM (peak RSS seen by the kernel) | $(mib "$bare_hwm") | $(mib "$nub_hwm") | |
| peak RSS, /usr/bin/time -v | $(mib "$bare_peak") | $(mib "$nub_peak") | |

How: "painted" is the first moment most of the window's pixels differ from the black root of the X server,
polled every 2 ms by bench/bare_window/first_paint (Xlib XGetImage) from just before the exec; "mapped" is
the first moment the titled window is viewable. Idle memory is read after the window has settled on its page
(two screenshots alike) and then ${idle} s of idle time, while a second bare window runs: VmRSS from
/proc/PID/status, Pss and Anonymous from /proc/PID/smaps_rollup. "Anonymous" counts every page backed by no
file: heap, stacks, anonymous mappings, and the libraries' data pages the process has written (relocations).
Pss divides each shared page among all the processes on the machine that map it, so other Qt programs running
at the time (on a shared machine, other people's tests) lower it: compare Pss only within one run.

The gap to the bare window: $(awk -v a="$nub_rss" -v b="$bare_rss" 'BEGIN {printf "%.1f", (a - b) / 1024}') MiB, of which $(awk -v a="$nub_anon" -v b="$bare_anon" 'BEGIN {printf "%.1f", (a - b) / 1024}') MiB
anonymous (heap) and $(awk -v a="$nub_file" -v b="$bare_file" 'BEGIN {printf "%.1f", (a - b) / 1024}') MiB file-backed: pages of libraries and fonts that the bare window does not map at all
or touches less (on a desktop most of these pages are shared with other programs).

Where nubivex's RSS differs most from the bare window's (KiB; one line per mapped file, the heap, and the
anonymous mappings together; "anon" is the part of each that is anonymous, e.g. a library's written data):

\`\`\`
$(python3 - "$work/nubivex.maps" "$work/bare.maps" "$work/app/" <<'PY'
import sys
def load(path):
    out = {}
    for line in open(path):
        kib, anon, name = line.split(" ", 2)
        out[name.strip().replace(sys.argv[3], "")] = (int(kib), int(anon))
    return out
nub, bare = load(sys.argv[1]), load(sys.argv[2])
none = (0, 0)
diff = sorted(((nub.get(k, none)[0] - bare.get(k, none)[0], k) for k in set(nub) | set(bare)), reverse=True)
print(f"{'more':>6} {'nubivex':>8} {'anon':>6} {'bare':>6} {'anon':>6}  mapping")
for d, k in diff[:16]:
    n, b = nub.get(k, none), bare.get(k, none)
    print(f"{d:>6} {n[0]:>8} {n[1]:>6} {b[0]:>6} {b[1]:>6}  {k}")
only = [k for k in nub if k not in bare]
print(f"files only nubivex maps: {len(only)}, {sum(nub[k][0] for k in only)} KiB resident, "
      f"{sum(nub[k][1] for k in only)} KiB of it anonymous")
PY
)
\`\`\`$(
  [ -s "$work/unsettled" ] && printf '\n\n**Caveat:** the window of %s never settled (still animating, e.g. the loading page: the first\nrefresh had not ended), so its memory was read while it was still busy.' "$(paste -sd, "$work/unsettled")")

<!-- end of bench/startup_memory.sh output -->
EOF
)
echo
echo "$report"

if [ $write_doc = 1 ]; then
  doc="$root/docs/performance.md"
  mkdir -p "$root/docs"
  [ -f "$doc" ] || printf '# Performance\n' >"$doc"
  REPORT="$report" python3 - "$doc" <<'PY'
import os, re, sys
path = sys.argv[1]
text = open(path, encoding="utf-8").read()
section = os.environ["REPORT"].rstrip() + "\n"
# The generated part ends at its marker line; notes written by hand after the marker stay. An older section
# without the marker is replaced up to the next section.
marked = re.compile(r"^## Start-up and memory\n.*?^<!-- end of bench/startup_memory\.sh output -->\n", re.S | re.M)
whole = re.compile(r"^## Start-up and memory\n.*?(?=^## |\Z)", re.S | re.M)
if marked.search(text):
    text = marked.sub(lambda m: section, text, count=1)
elif whole.search(text):
    text = whole.sub(lambda m: section + "\n", text, count=1)
else:
    text = text.rstrip() + "\n\n" + section
open(path, "w", encoding="utf-8").write(text.rstrip() + "\n")
PY
  echo "== written to docs/performance.md"
fi
