#!/usr/bin/env bash
# Runs every fuzz target of a fuzzing build (build-fuzz/fuzz/<name>_fuzz) for a number of
# seconds on its seeds (fuzz/corpus/<name>/), several targets at once, and fails when any target
# finds a crash, a failed check, undefined behaviour, a leak, an input that runs longer than
# 10 s or one that needs more than 2 GiB.
#
#   scripts/fuzz.sh BUILD_DIR SECONDS [PARALLEL]
#
# New inputs that reach new code go to BUILD_DIR/fuzz-corpus/<name>/ (the seeds stay as they
# are); an input that fails is kept as BUILD_DIR/fuzz-failures/<name>/crash-..., leak-...,
# timeout-... or oom-..., and the target's report is printed. Rerun one by hand with
#   scripts/with-sanitizers.sh BUILD_DIR/fuzz/<name>_fuzz <that file>
set -u

if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD_DIR SECONDS [PARALLEL]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)  # absolute: some targets change their working directory
seconds=$2
parallel=${3:-$(nproc)}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")

targets=("$build"/fuzz/*_fuzz)
if [ ! -x "${targets[0]}" ]; then
  echo "fuzz: no fuzz targets in $build/fuzz" >&2
  exit 1
fi

run_target() {
  local exe=$1 name
  name=$(basename "$exe" _fuzz)
  local seeds=$source_dir/fuzz/corpus/$name corpus=$build/fuzz-corpus/$name failures=$build/fuzz-failures/$name
  local log=$build/fuzz-logs/$name.log
  mkdir -p "$corpus" "$failures" "$(dirname "$log")"
  [ -d "$seeds" ] || { echo "fuzz: $name has no seeds in fuzz/corpus/$name" >"$log"; return 1; }
  # stdout (the engine's log lines) is closed; libFuzzer and the sanitizers report on stderr.
  "$here/with-sanitizers.sh" "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
    -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$failures/" "$corpus" "$seeds" >"$log" 2>&1
}

pids=()
names=()
for exe in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n; done
  run_target "$exe" &
  pids+=($!)
  names+=("$(basename "$exe" _fuzz)")
done

failed=0
for i in "${!pids[@]}"; do
  name=${names[$i]}
  log=$build/fuzz-logs/$name.log
  if wait "${pids[$i]}"; then
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    echo "fuzz: $name: ${execs:-?} inputs in ${seconds} s, no failure"
  else
    failed=1
    echo "fuzz: $name FAILED; report ($log):"
    tail -n 60 "$log"
    ls "$build/fuzz-failures/$name"/* 2>/dev/null | sed 's/^/fuzz: failing input: /'
  fi
done
exit $failed
