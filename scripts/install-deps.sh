#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need; quick when all are there.
# Every name must be a real package, not a virtual one: dpkg never lists a virtual name as installed, so it would
# send every run to apt. The artwork is rendered to PNG beforehand (tools/assets/render.sh), so Qt SVG is not needed.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-multimedia-dev libgl-dev libxcb1-dev libpng-dev
  libcurl4-openssl-dev nlohmann-json3-dev libsimpleini-dev libcpp-httplib-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xdotool libxtst6 x11-utils imagemagick trayer
  at-spi2-core python3-pyatspi dbus-x11
  fonts-wqy-microhei
  time
  dpkg-dev file lintian desktop-file-utils appstream
)

# One dpkg-query for the whole list. It exits non-zero when it has never heard of a name; such a name simply
# stays missing. The db status ignores the selection, so a held package still counts as installed.
declare -A installed=()
while IFS=$'\t' read -r name status; do
  if [ "$status" = installed ]; then installed[$name]=1; fi
done < <(dpkg-query -W -f='${Package}\t${db:Status-Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

install_line="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null; then
  SUDO=(sudo)
else
  # apt itself would only complain about its lock files, which does not tell a newcomer what to do.
  echo "Missing packages: ${missing[*]}" >&2
  echo "Neither root nor sudo is available to install them. As root, run:" >&2
  echo "  apt-get update && $install_line" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
# env, not a variable before the command: sudo drops the caller's environment.
if ! { "${SUDO[@]}" apt-get update -qq &&
       "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"; }; then
  echo "Installing failed. As root, run:" >&2
  echo "  apt-get update && $install_line" >&2
  exit 1
fi
