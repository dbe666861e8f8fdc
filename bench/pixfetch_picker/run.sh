#!/usr/bin/env bash
# Picker path figures of pixfetch:
#  1. time from process start to the portal's OpenFile call (the fake portal, private bus);
#  2. a scripted run exporting 12 photos (1800 x 1200 JPEGs from ../shared/data): wall time
#     with hyperfine, peak memory with /usr/bin/time -v.
#   bench/pixfetch_picker/run.sh [path/to/pixfetch]
set -euo pipefail
cd "$(dirname "$0")/../.."
pixfetch=$(realpath "${1:-build/pixfetch/app/pixfetch}")
photos=../shared/data/images/orientation

/usr/bin/python3 bench/pixfetch_picker/time_to_open_file.py "$pixfetch" 30

scratch=$(mktemp -d -t pixfetch-bench-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
list=$(cd "$photos" && /usr/bin/python3 -c 'import glob, json, os; print(json.dumps(
    [os.path.abspath(p) for p in sorted(glob.glob("*.jpg"))[:12]]))')
export LUMETRA_PHOTO_PICKER_TEST_FILES_JSON=$list TMPDIR=$scratch
unset DISPLAY

hyperfine --warmup 1 --runs 10 --cleanup "rm -rf '$scratch'/lumetra-photo-library-*" \
  --command-name "scripted run, 12 photos" "$pixfetch"
/usr/bin/time -v "$pixfetch" 2>&1 >/dev/null | grep -E 'Maximum resident|Elapsed'
rm -rf "$scratch"/lumetra-photo-library-*
