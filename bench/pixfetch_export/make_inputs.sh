#!/usr/bin/env bash
# Makes the benchmark's inputs in the directory given (default: a fresh one under /tmp):
# 12 photo-like JPEGs of 6000 x 4000 (a plasma fractal enlarged, with sensor-like noise),
# 12 phone-like HEICs of 4032 x 3024 stored as phones store them (the same clouds, lighter grain,
# tagged Display P3; a grid of 8 x 6 HEVC tiles of 512 x 512, x265 at quality 50, with an Exif
# block, a thumbnail, a depth map and a gain map; every other one turned a quarter by irot),
# 12 such HEICs of 8064 x 6048 (48 megapixels, 16 x 12 tiles; three pictures, four copies of
# each) and 12 screenshot-like PNGs of 1920 x 1080 (flat panels and text). The HEICs are written
# by scripts/make_phone_pictures.py. Prints the directory.
set -euo pipefail
out=${1:-$(mktemp -d /tmp/pixfetch-bench-XXXXXX)}
mkdir -p "$out/photos" "$out/heic" "$out/heic48" "$out/screenshots"
make_phone=$(cd "$(dirname "$0")/../.." && pwd)/scripts/make_phone_pictures.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Soft colour clouds with fine grain, as random as a photo to the encoders; the seed keeps it
# the same on every run.
photo=$work/base.jpg
convert -seed 7 -size 1800x1200 plasma:'#6a8caf-#d9c8a0' -blur 0x1 -quality 90 "$photo"

vips resize "$photo" "$work/base.v" 3.3334 --kernel lanczos3
vips extract_area "$work/base.v" "$work/base6000.v" 0 0 6000 4000
vips resize "$photo" "$work/phone.v" 2.52 --kernel lanczos3
vips extract_area "$work/phone.v" "$work/phone4032.v" 0 0 4032 3024
noisy() {  # base width height sigma seed output
  vips gaussnoise "$work/noise-$5.v" "$2" "$3" --sigma "$4" --mean 0 --seed "$5"
  vips bandjoin "$work/noise-$5.v $work/noise-$5.v $work/noise-$5.v" "$work/noise3-$5.v"
  vips add "$1" "$work/noise3-$5.v" "$work/noisy-$5.v"
  vips cast "$work/noisy-$5.v" "$6" uchar
  rm -f "$work"/noise-"$5".v "$work"/noise3-"$5".v "$work"/noisy-"$5".v
}
for index in $(seq 1 12); do
  name=$(printf %02d "$index")
  noisy "$work/base6000.v" 6000 4000 7 "$index" "$out/photos/photo_$name.jpg[Q=90]"
  noisy "$work/phone4032.v" 4032 3024 4 "$index" "$work/phone_$name.v"
  vips icc_transform "$work/phone_$name.v" "$work/phone_$name.png" p3 --input-profile srgb \
    --embedded
  rm -f "$work/phone_$name.v"
done
# x265 is the slow part; six tile encoders at a time.
for index in $(seq 1 12); do
  name=$(printf %02d "$index")
  turn=(); (( index % 2 == 0 )) && turn=(--rotate 3)
  "$make_phone" grid "$work/phone_$name.png" "$out/heic/phone_$name.heic" --tile 512 \
    --quality 50 --jobs 6 "${turn[@]}" --exif-orientation 6 --thumbnail 320 --depth --gain-map
  rm -f "$work/phone_$name.png"
done
vips resize "$photo" "$work/large.v" 5.04 --kernel lanczos3
vips extract_area "$work/large.v" "$work/large8064.v" 0 0 8064 6048
for index in 1 2 3; do
  noisy "$work/large8064.v" 8064 6048 4 "$((index + 20))" "$work/large_$index.v"
  vips icc_transform "$work/large_$index.v" "$work/large_$index.png" p3 --input-profile srgb \
    --embedded
  rm -f "$work/large_$index.v"
  "$make_phone" grid "$work/large_$index.png" "$work/large_$index.heic" --tile 512 --quality 50 \
    --jobs 6 --exif-orientation 1 --thumbnail 320 --depth --gain-map
  rm -f "$work/large_$index.png"
  for copy in 0 1 2 3; do
    cp "$work/large_$index.heic" "$out/heic48/large_$(printf %02d $((index + 3 * copy))).heic"
  done
done

for index in $(seq 1 12); do
  convert -size 1920x1080 xc:'#f4f5f7' \
    -fill '#2d3e50' -draw 'rectangle 0,0 1920,56' \
    -fill '#ffffff' -draw 'rectangle 260,90 1880,1040' \
    -fill '#e1e4e8' -draw 'rectangle 0,56 240,1080' \
    -font DejaVu-Sans -pointsize 22 -fill '#24292e' \
    -annotate +300+150 "Window $index: quarterly report, draft $index" \
    -annotate +300+200 "$(seq -s ' ' $((index * 7)) $((index * 7 + 40)))" \
    -annotate +300+250 "The quick brown fox jumps over the lazy dog $index times." \
    -fill "#$(printf '%02x' $((index * 20)))7fbf" -draw "rectangle 300,320 $((900 + index * 40)),700" \
    "$out/screenshots/screen_$(printf %02d "$index").png"
done
echo "$out"
