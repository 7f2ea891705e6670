#!/usr/bin/env bash
# Soak benchmark: 2,000 refreshes, 200 failed refreshes, 500 forecast fetches and 500 searches through the real
# nubivex binary under Xvfb, against the fake weather service; prints VmRSS, anonymous and file-backed RSS, open
# descriptors and threads from the start (after a warm-up) to the end, and whether nothing grew (RSS under
# 1 MiB, descriptors and threads unchanged). bench/soak.py does the work and explains how; this wrapper gives
# it a network namespace of its own and builds what is missing.
#
#   bench/soak.sh [--quick] [--build-dir DIR] [--refreshes N] [--failed-refreshes N] [--forecasts N]
#                 [--searches N] [--rounds N] [--write-doc] [--shots DIR]
#
# --quick does a tenth of the work (under a minute). --write-doc replaces the "Soak" section of
# docs/performance.md. --build-dir DIR (default: build) must hold a Release build of nubivex and
# nubivex-fake-service; they are built there when missing.
set -Eeuo pipefail
trap 'echo "soak.sh: failed at line $LINENO: $BASH_COMMAND" >&2' ERR
cd "$(dirname "$0")/.."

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
args=("$@")
for ((k = 0; k < ${#args[@]}; k++)); do
  case "${args[k]}" in
    --build-dir) build=${args[k + 1]:-build} ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
  esac
done
[ "${build#/}" = "$build" ] && build="$PWD/$build"
if [ ! -x "$build/bin/nubivex" ] || [ ! -x "$build/bin/nubivex-fake-service" ]; then
  echo "== building nubivex and the fake service (Release) in $build"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j "$(nproc)" --target nubivex nubivex-fake-service
fi
exec python3 bench/soak.py "$@"
