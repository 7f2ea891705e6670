#!/usr/bin/env bash
# Takes a screenshot of the real program on one page of its main window.
#   tools/screenshot.sh PAGE OUT.png [BUILD_DIR]
# PAGE: 0 (loading), 1 (main), 5 (settings), 6 (about), 7 (city code); 2 and 3 (forecasts) also need the
# forecast logic and bin/nubivex-fake-service. BUILD_DIR defaults to $NUBIVEX_BUILD or build.
# The program runs under its own Xvfb, from a temporary folder whose settings file holds only a [service]
# section pointing at 127.0.0.1, and is driven the way a person would: xdotool clicks the page buttons.
# Where user namespaces are available the whole session runs in a private network namespace, so a copy of
# the program that is already running (the single-instance lock is per user) does not get in the way.
# Needs: xvfb-run, xdotool, ImageMagick (import, convert), python3; optionally unshare and ip.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
page=${1:?usage: $0 PAGE OUT.png [BUILD_DIR]}
out=${2:?usage: $0 PAGE OUT.png [BUILD_DIR]}
build=${3:-${NUBIVEX_BUILD:-build}}
[[ $build = /* ]] || build=$root/$build
[[ $out = /* ]] || out=$PWD/$out
bin=$build/bin/nubivex
[ -x "$bin" ] || { echo "no program at $bin (build the nubivex target first)" >&2; exit 1; }
case $page in 0 | 1 | 2 | 3 | 5 | 6 | 7) ;; *) echo "unknown page $page" >&2; exit 2 ;; esac

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The settings file lives beside the executable, so the program runs from a copy in the temporary folder.
cp "$bin" "$tmp/nubivex"
fake=""
[ -x "$build/bin/nubivex-fake-service" ] && fake=$build/bin/nubivex-fake-service

# One session: the weather service stand-in, the settings file, Xvfb with the program, the capture.
cat >"$tmp/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -euo pipefail
tmp=$1 page=$2 out=$3 fixtures=$4 fake=$5
[ "${NUBIVEX_NETNS:-}" = 1 ] && ip link set lo up
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
# The loading page stays up only while the first refresh waits, so page 0 gets a listener that accepts
# connections and never answers. The other pages use the recorded service, or a port nobody listens on.
if [ "$page" = 0 ]; then
  python3 -c '
import socket, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(64)
print(s.getsockname()[1], flush=True)
time.sleep(600)' >"$tmp/hole.port" &
  pids+=($!)
  for _ in $(seq 50); do [ -s "$tmp/hole.port" ] && break; sleep 0.1; done
  host=127.0.0.1:$(cat "$tmp/hole.port")
elif [ -n "$fake" ]; then
  port=$(free_port)
  "$fake" --root "$fixtures" --port "$port" >"$tmp/fake.log" 2>&1 &
  pids+=($!)
  host=127.0.0.1:$port
else
  host=127.0.0.1:$(free_port)
fi
printf '[service]\nDataHost=%s\nWebHost=%s\nSearchHost=%s\n' "$host" "$host" "$host" >"$tmp/NubivexConfig.ini"
xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$tmp/run.sh" "$tmp" "$page" "$out"
SESSION

cat >"$tmp/run.sh" <<'RUN'
#!/usr/bin/env bash
set -euo pipefail
tmp=$1 page=$2 out=$3
export HOME=$tmp XDG_CONFIG_HOME=$tmp/config LANG=C.UTF-8 QT_QPA_PLATFORM=xcb
"$tmp/nubivex" >"$tmp/nubivex.log" 2>&1 &
app=$!
trap 'kill $app 2>/dev/null || true' EXIT
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Nubivex - by: tolmar$' | head -1) ||
  { echo "the window did not appear; program output:" >&2; cat "$tmp/nubivex.log" >&2; exit 1; }
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$wid")"  # X Y WIDTH HEIGHT
# Buttons by their places in the form, plus the shadow margin (0 without a compositor).
margin=$(((WIDTH - 777) / 2))
click() { xdotool mousemove $((X + margin + $1)) $((Y + margin + $2)) click 1; sleep 0.6; }
home() { click 91 181; }
case $page in
  0) sleep 0.5 ;;
  1) home ;;
  2) home; click $((177 + 103)) $((48 + 264)); sleep 2 ;;
  3) home; click $((177 + 103)) $((48 + 304)); sleep 2 ;;
  5) click 91 221 ;;
  6) click 91 261 ;;
  7) click 91 333 ;;
esac
# Park the pointer outside the window so that no hover colour shows.
xdotool mousemove 0 0; sleep 0.3
import -window root "$tmp/screen.png"
convert "$tmp/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out"
RUN
chmod +x "$tmp/session.sh" "$tmp/run.sh"

args=("$tmp" "$page" "$out" "$root/tests/fixtures/service" "$fake")
if command -v unshare >/dev/null && command -v ip >/dev/null && unshare -rn true 2>/dev/null; then
  NUBIVEX_NETNS=1 unshare -rn "$tmp/session.sh" "${args[@]}"
else
  "$tmp/session.sh" "${args[@]}"
fi
echo "wrote $out"
