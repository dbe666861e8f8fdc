#!/usr/bin/env bash
# Character error rate, wall time and peak memory of glyphscan against the tesseract command on
# every OCR set, both on one thread, and the two size checks (peak memory on a 4000 x 3000 photo,
# time of a 10 x 10 PNG). Prints one table.
#   bench/glyphscan/ocr_sets.sh [build directory, default build]
# Sets: the public ones in ../shared/data/ocr (docs_tesseract, docs_scribe, receipts_sroie scored
# case-folded, photos_mmocr) and our own, drawn by make_ocr_sets.py into
# <build>/bench/ocr_sets (redrawn when the script changes): screenshots_light,
# screenshots_dark, photo_pages, photo_receipts, photo_screens; and the layout sets drawn by
# make_layout_sets.py into <build>/bench/layout_sets, each in a half to tune on (*_tune) and a
# half to report (*_held): layout_screens, layout_tilted (and its upright twin layout_upright),
# layout_photos, layout_turned.
# Environment knobs: SETS (comma-separated names, default all), TOOLS (default
# "glyphscan tesseract"), SAVE (folder for every hypothesis text, <tool>/<set>/<stem>.txt),
# CHECKS=0 (skip the two size checks), SHARED (the shared folder, default ../shared).
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:-build}
glyphscan=$(realpath "$build/glyphscan/glyphscan" 2>/dev/null || true)
# The shared folder sits beside the repository (../shared), or beside the folder of worktrees.
for candidate in ${SHARED:-} ../shared ../../shared; do
  [[ -f $candidate/tools/ocr_eval.py ]] && { shared_root=$candidate; break; }
done
evaluator=${shared_root:-../shared}/tools/ocr_eval.py
shared=${shared_root:-../shared}/data/ocr
[[ -x $glyphscan ]] || { echo "no $build/glyphscan/glyphscan: build first (scripts/setup.sh)" >&2; exit 1; }
[[ -f $evaluator ]] || { echo "no $evaluator beside the repository" >&2; exit 1; }

own=$build/bench/ocr_sets
stamp=$own/.drawn-by-$(sha256sum bench/glyphscan/make_ocr_sets.py | cut -c1-16)
if [[ ! -f $stamp ]]; then
  rm -rf "$own"
  /usr/bin/python3 bench/glyphscan/make_ocr_sets.py "$own"
  touch "$stamp"
fi

layouts=$build/bench/layout_sets
stamp=$layouts/.drawn-by-$(cat bench/glyphscan/make_ocr_sets.py bench/glyphscan/make_layout_sets.py | sha256sum | cut -c1-16)
if [[ ! -f $stamp ]]; then
  rm -rf "$layouts"
  /usr/bin/python3 bench/glyphscan/make_layout_sets.py "$layouts"
  touch "$stamp"
fi

public_sets=(docs_tesseract docs_scribe receipts_sroie photos_mmocr scenes_icdar15_train)
own_sets=(screenshots_light screenshots_dark photo_pages photo_receipts photo_screens)
layout_sets=()
for kind in screens tilted upright photos turned; do
  layout_sets+=("layout_${kind}_tune" "layout_${kind}_held")
done
IFS=, read -r -a wanted <<<"${SETS:-$(IFS=,; echo "${public_sets[*]},${own_sets[*]},${layout_sets[*]}")}"
read -r -a tools <<<"${TOOLS:-glyphscan tesseract}"

declare -A goal=([docs_tesseract]='<= 0.08' [docs_scribe]='<= 0.28' [receipts_sroie]='<= 0.09'
  [photos_mmocr]='<= 0.45' [scenes_icdar15_train]='<= 0.45' [layout_screens_held]='<= 0.05'
  [layout_tilted_held]='as upright' [layout_upright_held]='-' [layout_photos_held]='<= tess/2' [layout_turned_held]='<= 0.10'
  [screenshots_light]='<= 0.07' [screenshots_dark]='<= 0.07'
  [photo_pages]='<= tess/2' [photo_receipts]='-' [photo_screens]='-')

scratch=$(mktemp -d /tmp/glyphscan-ocr-sets-XXXXXX)
trap 'rm -rf "$scratch"' EXIT

# glyphscan reads on every core it may use: one thread means one core, the first of those
# this script may use.
one_core=$(taskset -pc $$ | sed 's/.*: //; s/[,-].*//')
command_for() {  # the tool's command line, one thread
  case $1 in
    glyphscan) echo "taskset -c $one_core $glyphscan" ;;
    tesseract) echo "env OMP_THREAD_LIMIT=1 tesseract" ;;
  esac
}
arguments_for() {
  case $1 in
    glyphscan) echo "" ;;
    tesseract) echo " - -l eng" ;;
  esac
}

declare -A cer f1 wall cpu peak count
for set in "${wanted[@]}"; do
  root=$own
  [[ " ${public_sets[*]} " == *" $set "* ]] && root=$shared
  [[ " ${layout_sets[*]} " == *" $set "* ]] && root=$layouts
  options=()
  [[ $set == receipts_sroie ]] && options+=(--ignore-case)
  for tool in "${tools[@]}"; do
    measures=$scratch/$tool-$set.time
    : >"$measures"
    template="/usr/bin/time -f '%M %U %S' -a -o $measures $(command_for "$tool") {img}$(arguments_for "$tool")"
    saving=()
    [[ -n ${SAVE:-} ]] && saving=(--save "$SAVE/$tool")
    row=$(/usr/bin/python3 "$evaluator" --root "$root" --sets "$set" --quiet "${options[@]}" \
      "${saving[@]}" "$template" | grep -E "^$set ")
    key=$tool/$set
    cer[$key]=$(sed -E 's/.* CER=([0-9.]+).*/\1/' <<<"$row")
    f1[$key]=$(sed -E 's/.* BoW-F1=([0-9.]+).*/\1/' <<<"$row")
    wall[$key]=$(sed -E 's/.* seconds=([0-9.]+).*/\1/' <<<"$row")
    count[$set]=$(sed -E 's/.* n=([0-9]+).*/\1/' <<<"$row")
    failed=$(sed -E 's/.* failed=([0-9]+).*/\1/' <<<"$row")
    [[ $failed != 0 ]] && echo "warning: $tool failed on $failed pictures of $set" >&2
    read -r peak[$key] cpu[$key] < <(awk '{ if ($1 > m) m = $1; c += $2 + $3 } END { printf "%d %.2f\n", m / 1024, c }' "$measures")
  done
done

echo "machine: $(nproc --all) cores ($(nproc) for this run), load $(cut -d' ' -f1-3 /proc/loadavg), $(tesseract --version 2>&1 | head -1)"
echo "glyphscan: $glyphscan ($(git log -1 --format='%h %cd' --date=short 2>/dev/null || echo 'no git'))"
echo
header="| set | n | goal"
rule="|---|---|---"
for tool in "${tools[@]}"; do
  header+=" | $tool CER | BoW-F1 | wall s | cpu s | peak MiB"
  rule+="|---|---|---|---|---"
done
echo "$header |"
echo "$rule|"
declare -A total_wall
for set in "${wanted[@]}"; do
  line="| $set | ${count[$set]} | ${goal[$set]:--}"
  for tool in "${tools[@]}"; do
    key=$tool/$set
    line+=" | ${cer[$key]} | ${f1[$key]} | ${wall[$key]} | ${cpu[$key]} | ${peak[$key]}"
    total_wall[$tool]=$(awk -v a="${total_wall[$tool]:-0}" -v b="${wall[$key]}" 'BEGIN { printf "%.2f", a + b }')
  done
  echo "$line |"
done
echo
for tool in "${tools[@]}"; do
  echo "total wall time, $tool: ${total_wall[$tool]} s"
done
if [[ -n ${total_wall[glyphscan]:-} && -n ${total_wall[tesseract]:-} ]]; then
  ratio=$(awk -v a="${total_wall[glyphscan]}" -v b="${total_wall[tesseract]}" 'BEGIN { printf "%.3f", a / b }')
  echo "time ratio glyphscan / tesseract: $ratio (goal <= 1.5)"
fi

[[ ${CHECKS:-1} == 0 ]] && exit 0
echo
/usr/bin/python3 bench/glyphscan/make_inputs.py "$scratch/inputs"
/usr/bin/python3 -c "from PIL import Image; Image.new('RGB', (10, 10), 'white').save('$scratch/inputs/tiny.png')"
photo=$scratch/inputs/photo_4000x3000.jpg
for tool in "${tools[@]}"; do
  read -r -a run <<<"$(command_for "$tool")"
  read -r -a after <<<"$(arguments_for "$tool")"
  peak_kib=$(/usr/bin/time -f '%M' "${run[@]}" "$photo" "${after[@]}" 2>&1 >/dev/null | tail -1)
  echo "$tool peak memory on the 4000x3000 photo: $((peak_kib / 1024)) MiB (goal <= 400)"
done
# The same photo as a phone stores it (HEIC), which only glyphscan reads.
if [[ " ${tools[*]} " == *" glyphscan "* ]] && command -v heif-enc >/dev/null; then
  heif-enc -q 80 -o "$scratch/inputs/photo_4000x3000.heic" "$photo" >/dev/null
  peak_kib=$(/usr/bin/time -f '%M' "$glyphscan" "$scratch/inputs/photo_4000x3000.heic" 2>&1 >/dev/null | tail -1)
  echo "glyphscan peak memory on the 4000x3000 photo as HEIC: $((peak_kib / 1024)) MiB (goal <= 400)"
fi
for tool in "${tools[@]}"; do
  mean=$(hyperfine -N -w 2 -r 15 --export-json "$scratch/tiny-$tool.json" \
    "$(command_for "$tool") $scratch/inputs/tiny.png$(arguments_for "$tool")" >/dev/null 2>&1 &&
    /usr/bin/python3 -c "import json; r = json.load(open('$scratch/tiny-$tool.json'))['results'][0]; print('%.3f s (min %.3f)' % (r['mean'], r['min']))")
  echo "$tool on a 10x10 PNG: mean $mean (goal <= 0.3 s)"
done
