#!/usr/bin/env bash
# shellcheck disable=SC2016  # the stand-ins are written out verbatim; their variables expand when they run
# scripts/install-deps.sh against stand-ins for dpkg-query, id, sudo and apt-get, so neither the machine's packages
# nor its rights matter and apt is never really asked. The script runs with an empty environment and a PATH of
# stand-ins only, which is how "no sudo" is had on a machine that has one.
#   install_deps_test.sh PATH/TO/install-deps.sh
set -euo pipefail
script=$(realpath "$1")
root=$(mktemp -d "${TMPDIR:-/tmp}/nubivex-install-deps.XXXXXX")
trap 'rm -rf "$root"' EXIT

# Every name is installed unless listed in FAKE_MISSING ("all": a fresh machine); names in FAKE_UNKNOWN are unheard
# of, as a virtual one is.
stand_in_dpkg_query='#!/bin/bash
rc=0
for a in "$@"; do
  case "$a" in -*) continue ;; esac
  if [[ " $FAKE_UNKNOWN " == *" $a "* ]]; then echo "dpkg-query: no packages found matching $a" >&2; rc=1
  elif [[ $FAKE_MISSING == all || " $FAKE_MISSING " == *" $a "* ]]; then printf "%s\tnot-installed\n" "$a"
  else printf "%s\tinstalled\n" "$a"; fi
done
exit $rc'
stand_in_apt_get='#!/bin/bash
echo "${DEBIAN_FRONTEND:+DEBIAN_FRONTEND=$DEBIAN_FRONTEND }apt-get $*" >>"$CALLS"
exit "$FAKE_APT_RC"'
stand_in_sudo='#!/bin/bash
echo "sudo $*" >>"$CALLS"
exec "$@"'
stand_in_id='#!/bin/bash
echo "$FAKE_UID"'

failures=0
# uid | sudo on PATH | not installed | unknown to dpkg | apt-get exit | expected exit | expected calls (; between) |
# expected in the output (empty: nothing may be printed)
while IFS='|' read -r uid sudo missing unknown apt_rc want_rc want_calls want_text; do
  n=$((${n:-0} + 1))
  bin="$root/$n/bin" calls="$root/$n/calls"
  mkdir -p "$bin" && : >"$calls"
  printf '%s\n' "$stand_in_dpkg_query" >"$bin/dpkg-query"
  printf '%s\n' "$stand_in_apt_get" >"$bin/apt-get"
  printf '%s\n' "$stand_in_id" >"$bin/id"
  [ "$sudo" = yes ] && printf '%s\n' "$stand_in_sudo" >"$bin/sudo"
  chmod +x "$bin"/*
  ln -s "$(command -v env)" "$bin/env"

  rc=0
  out=$(env -i PATH="$bin" CALLS="$calls" FAKE_UID="$uid" FAKE_MISSING="$missing" FAKE_UNKNOWN="$unknown" \
    FAKE_APT_RC="$apt_rc" "$BASH" "$script" 2>&1) || rc=$?
  got_calls=$(paste -sd';' "$calls")

  problems=()
  [ "$rc" = "$want_rc" ] || problems+=("exit $rc, expected $want_rc")
  [ "$got_calls" = "$want_calls" ] || problems+=("calls [$got_calls], expected [$want_calls]")
  if [ -z "$want_text" ]; then
    [ -z "$out" ] || problems+=("printed something, expected nothing")
  elif [[ "$out" != *"$want_text"* ]]; then
    problems+=("output lacks [$want_text]")
  fi
  if [ ${#problems[@]} -gt 0 ]; then
    failures=$((failures + 1))
    echo "FAIL case $n (uid $uid, sudo $sudo, missing [$missing], unknown [$unknown], apt exit $apt_rc):"
    printf '  %s\n' "${problems[@]}"
    printf '  output: %s\n' "$out"
  fi
done <<'CASES'
1000|yes|||0|0||
1000|no|||0|0||
0|no|||0|0||
1000|no|qt6-base-dev xvfb||0|1||apt-get install -y --no-install-recommends qt6-base-dev xvfb
1000|no|all||0|1||Missing packages: cmake ninja-build g++
1000|yes|qt6-base-dev||0|0|sudo apt-get update -qq;apt-get update -qq;sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends qt6-base-dev;DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends qt6-base-dev|Installing: qt6-base-dev
0|no||xvfb|0|0|apt-get update -qq;DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends xvfb|Installing: xvfb
0|no|trayer||100|1|apt-get update -qq|apt-get install -y --no-install-recommends trayer
CASES

[ "$failures" -eq 0 ] && echo "all cases pass"
exit $((failures > 0))
