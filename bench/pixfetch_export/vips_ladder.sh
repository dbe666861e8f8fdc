#!/usr/bin/env bash
# The same export with the vips command-line tools: shrink into 4096 x 4096, strip, PNG if it
# stays within 12,000,000 bytes, else JPEG at Q 92, 82, 72, 60 (no early abort on the PNG).
set -euo pipefail
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for file in "$@"; do
  stem=$(basename "${file%.*}")
  vipsthumbnail "$file" --size '4096x4096>' -o "$out/$stem.v"
  vips copy "$out/$stem.v" "$out/$stem.png[strip]"
  if (( $(stat -c %s "$out/$stem.png") > 12000000 )); then
    rm -f "$out/$stem.png"
    for quality in 92 82 72 60; do
      vips copy "$out/$stem.v" "$out/$stem.jpg[Q=$quality,strip]"
      (( $(stat -c %s "$out/$stem.jpg") <= 12000000 )) && break
    done
  fi
  rm -f "$out/$stem.v"
done
