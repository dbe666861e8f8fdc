#!/usr/bin/env bash
# The export side by side with the vips command-line tools doing the same ladder, on inputs made
# here (bench/pixfetch_export/make_inputs.sh): 12 phone-like grid HEICs of 4032 x 3024, 12 such
# HEICs of 8064 x 6048, 12 JPEGs of 6000 x 4000 and 12 screenshots of 1920 x 1080.
#   bench/pixfetch_export/run.sh [build-dir]      (default: build; PIXFETCH_BENCH_RUNS=3,
#                                                  PIXFETCH_BENCH_SETS="heic heic48 photos screenshots")
# For each set: what the export wrote; wall time (hyperfine) of pixfetch's scripted run
# (LUMETRA_PHOTO_PICKER_TEST_FILES_JSON), of the same export one picture after another
# (pixfetch_export_driver --one-after-another) and of the vips tools, all in one hyperfine run,
# with the ratio to the vips tools (the 48-megapixel set: pixfetch alone); peak RSS
# (/usr/bin/time -v) of each; the export's threads (pixfetch_export_driver --threads: the most
# alive and runnable at once); whether every file is byte for byte that of the one after another
# run; the same held to two cores (taskset -c 0,1); and the time of each stage for the set's
# first picture.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=${1:-$repo/build}
runs=${PIXFETCH_BENCH_RUNS:-3}
sets=${PIXFETCH_BENCH_SETS:-heic heic48 photos screenshots}

cmake --build "$build" --target pixfetch pixfetch_export_driver pixfetch_export_stages >/dev/null
pixfetch="$build/pixfetch/app/pixfetch"
driver="$build/pixfetch/export_io/tests/pixfetch_export_driver"
stages="$build/pixfetch/export_io/tests/pixfetch_export_stages"
inputs=${PIXFETCH_BENCH_INPUTS:-}
made_inputs=
if [[ -z $inputs ]]; then
  inputs=$("$here/make_inputs.sh")
  made_inputs=$inputs
fi
scratch=$(mktemp -d)
trap 'rm -rf ${made_inputs:+"$made_inputs"} "$scratch"' EXIT
export TMPDIR=$scratch

load() { echo "== load: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min) on $(nproc) cores"; }
peak_mb() {  # command...
  local kilobytes
  kilobytes=$( { /usr/bin/time -v "$@" >/dev/null; } 2>&1 | awk -F': ' '/Maximum resident/ {print $2}')
  rm -rf "$scratch"/lumetra-photo-library-*
  echo $((kilobytes * 1024 / 1000000))  # /usr/bin/time counts KiB; MB here are 10^6 bytes
}
mean_of() {  # hyperfine-json name
  python3 -c 'import json, sys
for result in json.load(open(sys.argv[1]))["results"]:
    if result["command"] == sys.argv[2]: print(result["mean"])' "$1" "$2"
}

# Every file of the export against the same export one picture after another, by content.
same_files() {  # files...
  local all one
  all=$(mktemp -d "$scratch/all-XXXXXX"); one=$(mktemp -d "$scratch/one-XXXXXX")
  TMPDIR=$all "$driver" "$@" >/dev/null
  TMPDIR=$one "$driver" --one-after-another "$@" >/dev/null
  if diff -r "$all"/lumetra-photo-library-* "$one"/lumetra-photo-library-* >/dev/null; then
    echo "   every file byte for byte that of one after another"
  else
    echo "   FILES DIFFER from one after another"
  fi
  rm -rf "$all" "$one"
}

load
for set in $sets; do
  files=("$inputs/$set"/*)
  list=$(python3 -c 'import json, sys; print(json.dumps(sys.argv[1:]))' "${files[@]}")
  scripted="env LUMETRA_PHOTO_PICKER_TEST_FILES_JSON='$list' $pixfetch"
  one_after_another="$driver --one-after-another ${files[*]}"
  vips_tools="$here/vips_ladder.sh ${files[*]}"

  echo "== $set ($(du -sh "$inputs/$set" | cut -f1)): what pixfetch wrote"
  env LUMETRA_PHOTO_PICKER_TEST_FILES_JSON="$list" "$pixfetch" | python3 -c '
import json, sys
document = json.load(sys.stdin)
kinds = {}
for picture in document["pictures"]:
    key = (picture["mimeType"], picture["widthPx"], picture["heightPx"])
    kinds.setdefault(key, []).append(picture["byteCount"])
for (mime, width, height), sizes in sorted(kinds.items()):
    print(f"   {len(sizes)} x {mime} {width}x{height}, {min(sizes)}..{max(sizes)} bytes")
'
  rm -rf "$scratch"/lumetra-photo-library-*

  echo "== $set: stages of ${files[0]##*/}"
  "$stages" "${files[0]}"

  same_files "${files[@]}"
  echo "   $("$driver" --threads "${files[@]}" 2>&1 >/dev/null)"
  rm -rf "$scratch"/lumetra-photo-library-*

  if [[ $set == heic48 ]]; then
    echo "== $set: wall time and peak RSS, all cores (pixfetch alone)"
    hyperfine --runs "$runs" --style basic --prepare "rm -rf $scratch/lumetra-photo-library-*" \
      -n pixfetch "$scripted"
    echo "   peak RSS: pixfetch $(peak_mb env LUMETRA_PHOTO_PICKER_TEST_FILES_JSON="$list" "$pixfetch") MB"
    load
    continue
  fi

  echo "== $set: wall time, all cores"
  hyperfine --runs "$runs" --style basic --export-json "$scratch/all.json" \
    --prepare "rm -rf $scratch/lumetra-photo-library-*" \
    -n pixfetch "$scripted" -n one-after-another "$one_after_another" -n vips-tools "$vips_tools"
  python3 -c 'import sys; p, s, v = map(float, sys.argv[1:]); print(f"   ratio to the vips tools: pixfetch {p / v:.3f}, one after another {s / v:.3f}; pixfetch / one after another {p / s:.3f}")' \
    "$(mean_of "$scratch/all.json" pixfetch)" "$(mean_of "$scratch/all.json" one-after-another)" \
    "$(mean_of "$scratch/all.json" vips-tools)"
  echo "   peak RSS: pixfetch $(peak_mb env LUMETRA_PHOTO_PICKER_TEST_FILES_JSON="$list" "$pixfetch") MB," \
    "one after another $(peak_mb "$driver" --one-after-another "${files[@]}") MB," \
    "vips tools $(peak_mb "$here/vips_ladder.sh" "${files[@]}") MB"

  echo "== $set: wall time, held to two cores (taskset -c 0,1)"
  hyperfine --runs "$runs" --style basic --export-json "$scratch/two.json" \
    --prepare "rm -rf $scratch/lumetra-photo-library-*" \
    -n pixfetch "taskset -c 0,1 $scripted" -n one-after-another "taskset -c 0,1 $one_after_another"
  python3 -c 'import sys; p, s = map(float, sys.argv[1:]); print(f"   pixfetch / one after another on two cores: {p / s:.3f}")' \
    "$(mean_of "$scratch/two.json" pixfetch)" "$(mean_of "$scratch/two.json" one-after-another)"
  echo "   peak RSS on two cores: pixfetch $(peak_mb taskset -c 0,1 env LUMETRA_PHOTO_PICKER_TEST_FILES_JSON="$list" "$pixfetch") MB"
  load
done
