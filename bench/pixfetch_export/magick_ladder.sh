#!/usr/bin/env bash
# The same export with ImageMagick: orient, shrink into 4096 x 4096, strip, PNG if it stays
# within 12,000,000 bytes, else JPEG at quality 92, 82, 72, 60.
set -euo pipefail
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for file in "$@"; do
  stem=$(basename "${file%.*}")
  convert "$file" -auto-orient -resize '4096x4096>' -strip "$out/$stem.png"
  if (( $(stat -c %s "$out/$stem.png") > 12000000 )); then
    rm -f "$out/$stem.png"
    for quality in 92 82 72 60; do
      convert "$file" -auto-orient -resize '4096x4096>' -strip -quality "$quality" "$out/$stem.jpg"
      (( $(stat -c %s "$out/$stem.jpg") <= 12000000 )) && break
    done
  fi
done
