#!/usr/bin/env bash
# Installs what is missing, builds (Release) and starts the program.
#   ./run.sh          the real weather service
#   ./run.sh --demo   offline: a local fake service with recorded responses, and a settings file of its own
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target nubivex nubivex-fake-service

if [ "${1:-}" != "--demo" ]; then
  exec build/bin/nubivex
fi

# The demo runs a copy of the program in a folder of its own, so the user's settings file is never touched.
demo=$(mktemp -d "${TMPDIR:-/tmp}/nubivex-demo.XXXXXX")
portfile="$demo/port"
build/bin/nubivex-fake-service --root tests/fixtures/service --port 0 >"$portfile" &
service=$!
trap 'kill $service 2>/dev/null; rm -rf "$demo"' EXIT
for _ in $(seq 50); do [ -s "$portfile" ] && break; sleep 0.1; done
port=$(sed -n 's/.*:\([0-9]\+\)$/\1/p' "$portfile" | head -1)
cp build/bin/nubivex "$demo/nubivex"
cat >"$demo/NubivexConfig.ini" <<INI
[service]
DataHost=127.0.0.1:$port
WebHost=127.0.0.1:$port
SearchHost=127.0.0.1:$port
INI
echo "Demo: fake weather service on 127.0.0.1:$port, settings in $demo"
"$demo/nubivex"
