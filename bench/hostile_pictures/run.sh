#!/usr/bin/env bash
# Time and peak memory of both programs on decompression bombs, on headers that claim more than
# their data holds, on HEIF derived images (grid, overlay, identity) whose own data states a
# larger output than the container claims, and on pictures at the 200-megapixel size that must
# still be accepted. Results: bench/hostile_pictures/RESULTS.md.
#   bench/hostile_pictures/run.sh [BUILD_DIR]     (default build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
pixfetch=$build/pixfetch/app/pixfetch
glyphscan=$build/glyphscan/glyphscan
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 bench/hostile_pictures/make_bombs.py "$work"
cp tests/hostile/fixtures/gif_claiming_a_65535_square_frame.gif "$work/"
# Written by common/tests/fixtures/make_fixtures.py: a legitimate 2 x 2 grid and the hostile ones.
cp common/tests/fixtures/*.heic "$work/"
# A photo-sized JPEG of 200 megapixels (16320 x 12240), the largest size both must accept.
vips black "$work/black.v" 16320 12240 --bands 3
vips jpegsave "$work/black.v" "$work/photo_200mp.jpg" --Q 90
rm "$work/black.v"

measure() {  # program label, picture, command...
  local label=$1 picture=$2
  shift 2
  /usr/bin/time -o "$work/time" -f '%e %U %S %M' "$@" >"$work/stdout" 2>"$work/stderr" || true
  local output outcome
  output=$(tail -1 "$work/time")
  case $(head -c 16 "$work/stdout") in
    '{"ok":true'*) outcome="exported" ;;
    '{"ok":false'*) outcome="skipped: nothing exported" ;;
    '{"tokens":[]'*) outcome="read: no text" ;;
    '{"tokens":'*) outcome="read: $(grep -o '"text":"[^"]*"' "$work/stdout" | head -2 | tr '\n' ' ')" ;;
    *) outcome="$(head -c 60 "$work/stderr" | tr -d '\n')" ;;
  esac
  read -r seconds user system kilobytes <<<"$output"
  printf '| %-9s | %-48s | %7s | %7s | %7s | %7s | %s |\n' "$label" "$(basename "$picture")" \
    "$seconds" "$user" "$system" "$((kilobytes / 1024))" "$outcome"
}

printf '| %-9s | %-48s | %7s | %7s | %7s | %7s | %s |\n' program file "wall s" "user s" \
  "sys s" "peak MB" outcome
echo "|---|---|---|---|---|---|---|"
for file in "$work"/*.heic "$work"/*.ppm "$work"/*.tif "$work"/*.gif "$work"/*.png "$work"/*.jpg; do
  mkdir -p "$work/tmp"
  TMPDIR=$work/tmp LUMETRA_PHOTO_PICKER_TEST_FILES_JSON="[\"$file\"]" \
    measure pixfetch "$file" timeout 300 "$pixfetch"
  rm -rf "$work/tmp"
  measure glyphscan "$file" timeout 300 "$glyphscan" "$file"
done
