#!/usr/bin/env bash
# Takes a screenshot of the real program on one page of its main window.
#   tools/screenshot.sh PAGE OUT.png [BUILD_DIR]
# PAGE: 0 (loading), 1 (main), 5 (settings), 6 (about), 7 (city code); 2 and 3 (forecasts) need the fake
# weather service (bin/nubivex-fake-service) and the forecast logic. BUILD_DIR defaults to $NUBIVEX_BUILD or
# build. The program runs under its own Xvfb, from a temporary folder whose settings file holds only a
# [service] section pointing at 127.0.0.1, and is driven like a person would: xdotool clicks the page buttons.
# Needs: xvfb-run, xdotool, ImageMagick (import, convert), python3.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
page=${1:?usage: $0 PAGE OUT.png [BUILD_DIR]}
out=${2:?usage: $0 PAGE OUT.png [BUILD_DIR]}
build=${3:-${NUBIVEX_BUILD:-build}}
[[ $build = /* ]] || build=$root/$build
[[ $out = /* ]] || out=$PWD/$out
bin=$build/bin/nubivex
[ -x "$bin" ] || { echo "no program at $bin (build the nubivex target first)" >&2; exit 1; }

tmp=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# Where the program fetches from. The loading page stays up only while the first refresh waits, so page 0
# gets a listener that accepts connections and never answers. Pages 2 and 3 need the recorded service.
host=""
if [ "$page" = 0 ]; then
  python3 -c '
import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(64)
print(s.getsockname()[1], flush=True)
time.sleep(600)' >"$tmp/hole.port" &
  pids+=($!)
  for _ in $(seq 50); do [ -s "$tmp/hole.port" ] && break; sleep 0.1; done
  host=127.0.0.1:$(cat "$tmp/hole.port")
elif [ -x "$build/bin/nubivex-fake-service" ]; then
  port=$(free_port)
  "$build/bin/nubivex-fake-service" --root "$root/tests/fixtures/service" --port "$port" >"$tmp/fake.log" 2>&1 &
  pids+=($!)
  host=127.0.0.1:$port
else
  host=127.0.0.1:$(free_port)  # nothing listens there: every fetch fails at once
fi

# The settings file lives beside the executable, so the program runs from a copy in the temporary folder.
cp "$bin" "$tmp/nubivex"
cat >"$tmp/NubivexConfig.ini" <<INI
[service]
DataHost=$host
WebHost=$host
SearchHost=$host
INI

cat >"$tmp/run.sh" <<'RUN'
#!/usr/bin/env bash
set -euo pipefail
tmp=$1 page=$2 out=$3
export HOME=$tmp XDG_CONFIG_HOME=$tmp/config LANG=C.UTF-8 QT_QPA_PLATFORM=xcb
"$tmp/nubivex" >"$tmp/nubivex.log" 2>&1 &
app=$!
trap 'kill $app 2>/dev/null || true' EXIT
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Nubivex - by: tolmar$' | head -1)
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$wid")"  # X Y WIDTH HEIGHT
click() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; sleep 0.6; }
# Window coordinates of the buttons (the form's places plus the shadow margin, which is 0 without a compositor).
margin=$(( (WIDTH - 777) / 2 ))
case $page in
  0) sleep 0.5 ;;
  1) click $((margin + 91)) $((margin + 181)) ;;
  2) click $((margin + 91)) $((margin + 181)); click $((margin + 177 + 103)) $((margin + 48 + 264)); sleep 2 ;;
  3) click $((margin + 91)) $((margin + 181)); click $((margin + 177 + 103)) $((margin + 48 + 304)); sleep 2 ;;
  5) click $((margin + 91)) $((margin + 221)) ;;
  6) click $((margin + 91)) $((margin + 261)) ;;
  7) click $((margin + 91)) $((margin + 333)) ;;
  *) echo "unknown page $page" >&2; exit 2 ;;
esac
# Park the pointer outside the window so no hover colour shows.
xdotool mousemove 1 1; sleep 0.3
import -window root "$tmp/screen.png"
convert "$tmp/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out"
RUN
chmod +x "$tmp/run.sh"
xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$tmp/run.sh" "$tmp" "$page" "$out"
echo "wrote $out"
