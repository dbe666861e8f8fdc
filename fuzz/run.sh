#!/usr/bin/env bash
# Builds the libFuzzer targets (clang-14, ASan + UBSan) and runs one or all of them.
#   fuzz/run.sh TARGET SECONDS   one target, e.g. fuzz/run.sh fuzz_export_naming 600
#   fuzz/run.sh all SECONDS      every target for SECONDS, four at a time
#                                (LUMETRA_FUZZ_PARALLEL sets how many)
#   fuzz/run.sh TARGET|all replay
#                                every committed input once (-runs=0 over the seed folders and
#                                fuzz/regressions/TARGET), no new inputs: what scripts/test.sh runs
# Corpora grow in build-fuzz/corpus/TARGET (seeded from the test fixtures, fuzz/seeds/TARGET and
# fuzz/regressions/TARGET), crashing inputs land in build-fuzz/findings/TARGET, logs in
# build-fuzz/logs/TARGET.log. Commit a finding, once fixed, to fuzz/regressions/TARGET/ so that
# every replay runs it again.
# Exits non-zero when a target finds a crash, a leak, a time-out or runs out of memory.
# LUMETRA_FUZZ_BUILD overrides the build directory; LUMETRA_FUZZ_NO_BUILD=1 skips the build.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: fuzz/run.sh TARGET|all SECONDS|replay" >&2
  exit 2
}
(($# == 2)) || usage
which_target=$1
seconds=$2
[[ $seconds =~ ^[0-9]+$ || $seconds == replay ]] || usage

build=${LUMETRA_FUZZ_BUILD:-build-fuzz}

# Per target: the libFuzzer options and where its seeds come from. Pictures are cut to a small
# max_len with a per-input time-out, so that one slow input shows as a finding, not a stall.
# Every target, in fuzzing and in the replay alike, runs under a 1 GB memory limit (resident
# size, and any one allocation): both programs refuse a picture over 250 megapixels from its
# headers, so an input of at most 64 KB that takes more is a memory bomb that got through.
declare -A options seeds
options[fuzz_bounded_image_data]="-max_len=65536 -timeout=10"
seeds[fuzz_bounded_image_data]="pixfetch/export/tests/fixtures pixfetch/export_io/tests/fixtures/orientation
  tests/hostile/fixtures common/tests/fixtures"
options[fuzz_export_naming]="-max_len=512 -timeout=5"
seeds[fuzz_export_naming]="fuzz/seeds/fuzz_export_naming"
options[fuzz_picker_result_read]="-max_len=4096 -timeout=5"
seeds[fuzz_picker_result_read]="fuzz/seeds/fuzz_picker_result_read"
options[fuzz_picker_files_list]="-max_len=4096 -timeout=5"
seeds[fuzz_picker_files_list]="fuzz/seeds/fuzz_picker_files_list"
options[fuzz_portal_uris]="-max_len=4096 -timeout=5"
seeds[fuzz_portal_uris]="fuzz/seeds/fuzz_portal_uris"
options[fuzz_portal_response]="-max_len=4096 -timeout=5"
seeds[fuzz_portal_response]="fuzz/seeds/fuzz_portal_response"
options[fuzz_glyphscan_decode]="-max_len=65536 -timeout=10"
seeds[fuzz_glyphscan_decode]="glyphscan/tests/fixtures pixfetch/export/tests/fixtures
  pixfetch/export_io/tests/fixtures/orientation tests/hostile/fixtures common/tests/fixtures"
options[fuzz_heif_coded_size]="-max_len=65536 -timeout=5"
seeds[fuzz_heif_coded_size]="common/tests/fixtures glyphscan/tests/fixtures pixfetch/export/tests/fixtures"
options[fuzz_recognition_result_read]="-max_len=4096 -timeout=5"
seeds[fuzz_recognition_result_read]="fuzz/seeds/fuzz_recognition_result_read"
# Inputs that once failed, kept so that every replay runs them again.
for target in "${!seeds[@]}"; do
  seeds[$target]+=" fuzz/regressions/$target"
  options[$target]+=" -rss_limit_mb=1024"
done
all_targets=(fuzz_bounded_image_data fuzz_export_naming fuzz_picker_result_read
  fuzz_picker_files_list fuzz_portal_uris fuzz_portal_response fuzz_glyphscan_decode
  fuzz_recognition_result_read fuzz_heif_coded_size)

if [[ $which_target == all ]]; then
  targets=("${all_targets[@]}")
elif [[ -n ${options[$which_target]:-} ]]; then
  targets=("$which_target")
else
  echo "fuzz/run.sh: unknown target $which_target (known: ${all_targets[*]})" >&2
  exit 2
fi

if [[ ${LUMETRA_FUZZ_NO_BUILD:-0} != 1 ]]; then
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLUMETRA_FUZZ=ON -DLUMETRA_TESTS=OFF -DLUMETRA_WARNINGS_AS_ERRORS=ON >/dev/null
  cmake --build "$build" --target "${targets[@]}"
fi

# Seeds: every regular file of the seed folders that fits the target's max_len.
prepare_corpus() {
  local target=$1 corpus=$build/corpus/$1 limit folder file
  limit=$(sed -n 's/.*-max_len=\([0-9]*\).*/\1/p' <<<"${options[$target]}")
  mkdir -p "$corpus"
  for folder in ${seeds[$target]}; do
    [[ -d $folder ]] || continue
    for file in "$folder"/*; do
      [[ -f $file && $(stat -c %s "$file") -le $limit ]] || continue
      cp -f "$file" "$corpus/seed-$(basename "$file")"
    done
  done
}

# Runs TARGET with its options and the rest of the arguments, output into LOG. Leak reports fail
# the run; library-internal one-time allocations are suppressed by name. ASan keeps 64 MB of
# freed memory to catch uses after free, not its default 256 MB: what it keeps counts towards
# the 1 GB limit (an out-of-memory report of 70 MB live and 814 MB kept). GLib's slice allocator
# is off, so that a GLib or libvips object that leaks is a block of its own that LeakSanitizer
# sees, with where it was made, instead of a piece of a slab.
run_fuzzer() {
  local target=$1 log=$2
  shift 2
  G_SLICE=always-malloc ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:quarantine_size_mb=64 \
    LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/$target" ${options[$target]} "$@" >"$log" 2>&1
}

run_target() {
  local target=$1 findings=$build/findings/$1
  mkdir -p "$findings" "$build/logs"
  run_fuzzer "$target" "$build/logs/$target.log" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$findings/" "$build/corpus/$target"
}

# Every committed input of the target once; a scratch folder comes first because libFuzzer
# writes into its first corpus folder, and the committed ones must stay as they are.
replay_target() {
  local target=$1 scratch folders=() folder
  scratch=$(mktemp -d)
  for folder in ${seeds[$target]}; do
    [[ -d $folder ]] && folders+=("$folder")
  done
  local status=0
  run_fuzzer "$target" "$build/logs/$target.replay.log" -runs=0 -artifact_prefix="$scratch/" \
    "$scratch" "${folders[@]}" || status=$?
  rm -rf "$scratch"
  return "$status"
}

# Prints a target's line with its verdict and, when it failed, the first lines of the report
# (libFuzzer's, a sanitizer's or a runtime error's, from its first line on) and where the input
# was written.
report() {
  local status=$1 line=$2 log=$3 first
  if ((status == 0)); then
    echo "$line ok"
    return 0
  fi
  echo "$line FAILED"
  first=$(grep -n -m1 -E '^==[0-9]+== ?ERROR|^ERROR: libFuzzer|runtime error|^SUMMARY' "$log" |
    cut -d: -f1 || true)
  if [[ -n $first ]]; then
    tail -n +"$first" "$log" | head -n 20 | sed 's/^/fuzz:   /' >&2
  else
    echo "fuzz:   (no report in the log; its last lines:)" >&2
    tail -n 10 "$log" | sed 's/^/fuzz:   /' >&2
  fi
  grep -m1 -E 'Test unit written|^artifact_prefix' "$log" | sed 's/^/fuzz:   /' >&2 || true
  echo "fuzz: see $log" >&2
  return 1
}

for target in "${targets[@]}"; do
  [[ -x $build/fuzz/$target ]] || { echo "fuzz/run.sh: $build/fuzz/$target was not built" >&2; exit 1; }
done
mkdir -p "$build/logs"
failed=0

if [[ $seconds == replay ]]; then
  for target in "${targets[@]}"; do
    log=$build/logs/$target.replay.log
    status=0
    replay_target "$target" || status=$?
    inputs=$(sed -n 's/^INFO: seed corpus: files: \([0-9]*\).*/\1/p' "$log" | tail -1)
    report "$status" "fuzz replay: $target inputs=${inputs:-?}" "$log" || failed=1
  done
  exit "$failed"
fi

# At most LUMETRA_FUZZ_PARALLEL targets (4 unless set) run at once, each on one core.
parallel=${LUMETRA_FUZZ_PARALLEL:-4}
for ((first = 0; first < ${#targets[@]}; first += parallel)); do
  wave=("${targets[@]:first:parallel}")
  declare -A pids=()
  for target in "${wave[@]}"; do
    prepare_corpus "$target"
    run_target "$target" &
    pids[$target]=$!
  done
  for target in "${wave[@]}"; do
    log=$build/logs/$target.log
    status=0
    wait "${pids[$target]}" || status=$?
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    coverage=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -1 | sed -n 's/.* cov: \([0-9]*\) ft: \([0-9]*\).*/cov=\1 ft=\2/p')
    report "$status" \
      "fuzz: $target ${seconds}s executions=${executions:-?} ${coverage:-cov=?} corpus=$(ls "$build/corpus/$target" | wc -l)" \
      "$log" || failed=1
  done
done
exit "$failed"
