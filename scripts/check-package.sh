#!/usr/bin/env bash
# Makes the Debian package from a built tree and checks it the way Debian and the desktops read it:
#   - lintian finds no errors (its warnings and notes are printed);
#   - the package holds exactly the entries of packaging/package-contents.txt, no more and no fewer;
#   - the desktop entry passes desktop-file-validate and the AppStream data `appstreamcli validate --no-net`;
#   - the packaged program answers --version without a display, with the package's version;
#   - Depends names the CJK font;
#   - the desktop program needs no libcurl (it speaks HTTP through Qt Network); nubivex-cli does.
# Usage: scripts/check-package.sh [BUILD_DIR]   (default build/; the programs must be built in it)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=$build/package

rm -rf "$out"
cmake --build "$build" --target nubivex nubivex-cli nubivex_compressed_docs >"$build/package-build.log" 2>&1 ||
  { cat "$build/package-build.log"; echo "building the packaged programs failed" >&2; exit 1; }
(cd "$build" && cpack -G DEB --config CPackConfig.cmake) >"$build/cpack.log" 2>&1 ||
  { cat "$build/cpack.log"; echo "cpack failed" >&2; exit 1; }
debs=("$out"/nubivex_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "expected one package in $out, found: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

echo "-- lintian"
# The notes (I:) are printed too, so that a reader sees everything lintian has to say.
report=$(lintian --fail-on error --display-info "$deb" 2>&1) || fail "lintian reports errors"
printf '%s\n' "$report" | grep -v -e '^running with root privileges' -e '^$' || echo "(nothing to report)"

echo "-- contents"
# Column six of the listing is the path ("./usr/bin/nubivex"); no entry of ours has a space or is a link.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' | LC_ALL=C sort >"$tmp/actual"
grep -v -e '^#' -e '^$' "$root/packaging/package-contents.txt" | LC_ALL=C sort >"$tmp/expected"
diff -u --label expected --label package "$tmp/expected" "$tmp/actual" || fail "the package's entries differ from packaging/package-contents.txt"

echo "-- desktop entry and AppStream data"
dpkg-deb -x "$deb" "$tmp/root"
for entry in "$tmp"/root/usr/share/applications/*.desktop; do
  desktop-file-validate "$entry" || fail "desktop-file-validate $(basename "$entry")"
done
for data in "$tmp"/root/usr/share/metainfo/*.metainfo.xml; do
  appstreamcli validate --no-net "$data" || fail "appstreamcli validate $(basename "$data")"
done

echo "-- the packaged program"
version=$(dpkg-deb -f "$deb" Version)
answer=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" \
  "$tmp/root/usr/bin/nubivex" --version) || fail "nubivex --version ended with an error"
[ "$answer" = "Nubivex $version" ] || fail "nubivex --version says '$answer', the package is $version"
[ ! -e "$tmp/home" ] || fail "nubivex --version wrote into HOME: $(find "$tmp/home")"
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in
  *"fonts-wqy-microhei | fonts-noto-cjk"*) ;;
  *) fail "Depends lacks the CJK font: $depends" ;;
esac

# NEEDED entries, one a line; held in variables, as grep -q would cut objdump short under pipefail.
needed() { objdump -p "$1" | awk '$1 == "NEEDED" {print $2}'; }
program_needs=$(needed "$tmp/root/usr/bin/nubivex")
cli_needs=$(needed "$tmp/root/usr/bin/nubivex-cli")
case "$program_needs" in *libcurl*) fail "nubivex links libcurl: ${program_needs//$'\n'/ }" ;; esac
case "$program_needs" in *libQt6Network*) ;; *) fail "nubivex does not link Qt Network" ;; esac
case "$cli_needs" in *libcurl*) ;; *) fail "nubivex-cli does not link libcurl" ;; esac

echo "package:   $deb"
echo "size:      $(stat -c %s "$deb") bytes; installed $(dpkg-deb -f "$deb" Installed-Size) KiB"
echo "Depends:   $depends"
[ "$failed" -eq 0 ] || exit 1
echo "package checks passed"
