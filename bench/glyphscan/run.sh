#!/usr/bin/env bash
# Wall time, peak memory and character error rate of glyphscan against the tesseract command
# on the same pictures. Anyone can run it after scripts/setup.sh:
#   bench/glyphscan/run.sh [build directory, default build]
# Environment knobs: RUNS (hyperfine runs, default 5), SETS (ocr_eval sets, default
# docs_tesseract,docs_scribe).
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:-build}
glyphscan=$build/glyphscan/glyphscan
runs=${RUNS:-5}
sets=${SETS:-docs_tesseract,docs_scribe}
evaluator=../shared/tools/ocr_eval.py
[[ -x $glyphscan ]] || { echo "no $glyphscan: build first (scripts/setup.sh)" >&2; exit 1; }

inputs=$(mktemp -d /tmp/glyphscan-bench-XXXXXX)
trap 'rm -rf "$inputs"' EXIT
/usr/bin/python3 bench/glyphscan/make_inputs.py "$inputs"
cp samples/screenshot.png "$inputs/small_dialog.png"

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), $(tesseract --version 2>&1 | head -1)"
for picture in small_dialog.png fullhd_editor.png photo_4000x3000.jpg; do
  path=$inputs/$picture
  echo
  echo "## $picture ($(/usr/bin/python3 -c "from PIL import Image; print('%dx%d' % Image.open('$path').size)"))"
  hyperfine -N -w 1 -r "$runs" -n glyphscan "$glyphscan $path" -n tesseract "tesseract $path - -l eng" 2>&1 |
    grep -E '^Benchmark|Time \(mean|Range|faster|±' || true
  for tool in glyphscan tesseract; do
    if [[ $tool == glyphscan ]]; then command=("$glyphscan" "$path"); else command=(tesseract "$path" - -l eng); fi
    peak=$(/usr/bin/time -v "${command[@]}" 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ {print $2}')
    echo "  $tool peak memory: $((peak / 1024)) MiB"
  done
done

if [[ -f $evaluator ]]; then
  echo
  echo "## character error rate on $sets"
  for tool in glyphscan tesseract; do
    if [[ $tool == glyphscan ]]; then template="$glyphscan {img}"; else template='tesseract {img} - -l eng'; fi
    printf '  %-10s ' "$tool"
    /usr/bin/python3 "$evaluator" --quiet --sets "$sets" "$template" | tail -1
  done
else
  echo "no $evaluator beside the repository: character error rate skipped"
fi
