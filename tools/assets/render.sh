#!/usr/bin/env bash
# Renders the hand-written SVG sources in assets/src/ into the PNG files the program compiles in.
# Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert; the build itself does not: the rendered files
# are committed. Run from anywhere: tools/assets/render.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
src=$root/assets/src
out=$root/assets
command -v rsvg-convert >/dev/null || { echo "rsvg-convert missing (apt-get install librsvg2-bin)" >&2; exit 1; }
command -v convert >/dev/null || { echo "convert missing (apt-get install imagemagick)" >&2; exit 1; }
mkdir -p "$out/weather" "$out/tray" "$out/icons" "$out/loading" "$out/ui"

render() {  # render SVG WIDTH HEIGHT OUT
  rsvg-convert -w "$2" -h "$3" "$1" -o "$4"
}

# Weather pictures (128 px) and the tray icons paired with them (32 and 16 px), from the same drawings.
for name in sunny cloudy wind rain fog snow haze; do
  render "$src/$name.svg" 128 128 "$out/weather/$name.png"
  render "$src/$name.svg" 32 32 "$out/tray/$name-32.png"
  render "$src/$name.svg" 16 16 "$out/tray/$name-16.png"
done

# Program icon in every size the desktop asks for (256 only for the installed icon theme), plus a multi-size
# .ico for platforms that want one.
for size in 16 24 32 48 64 128 256; do
  render "$src/nubivex.svg" "$size" "$size" "$out/icons/nubivex-$size.png"
done
convert "$out/icons/nubivex-16.png" "$out/icons/nubivex-24.png" "$out/icons/nubivex-32.png" \
  "$out/icons/nubivex-48.png" "$out/icons/nubivex-64.png" "$out/icons/nubivex.ico"

# Loading animation: twelve frames; the sun turns a little and the three dots pulse one after another.
frames=12
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for ((f = 0; f < frames; f++)); do
  vals=$(awk -v f="$f" -v n="$frames" 'BEGIN {
    pi = atan2(0, -1); out = sprintf("%.2f", f * 45.0 / n);
    for (i = 0; i < 3; i++) {
      ph = 2 * pi * (f / n - i / 3.0); c = cos(ph); if (c < 0) c = 0; c = c * c;
      out = out sprintf(" %.3f %.2f", 0.25 + 0.75 * c, 5 + 2.5 * c);
    }
    print out }')
  read -r rot o0 r0 o1 r1 o2 r2 <<<"$vals"
  sed -e "s/@ROT@/$rot/" -e "s/@O0@/$o0/" -e "s/@R0@/$r0/" -e "s/@O1@/$o1/" -e "s/@R1@/$r1/" \
    -e "s/@O2@/$o2/" -e "s/@R2@/$r2/" "$src/loading.svg.in" >"$tmp/frame.svg"
  render "$tmp/frame.svg" 128 104 "$out/loading/$(printf 'frame-%02d.png' "$f")"
done

render "$src/search.svg" 64 64 "$out/ui/search.png"
# The alert sound is synthesised, not drawn.
python3 "$root/tools/assets/make_alert_sound.py" "$out/sound/alert.wav" >/dev/null
echo "rendered into $out"
