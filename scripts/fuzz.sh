#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for FUZZ_SECONDS (default 60),
# all at once, one core each. The seed corpora under fuzz/corpus/ are only
# read; what the fuzzer learns goes to build/fuzz/corpus/, and any input that
# breaks a target to build/fuzz/findings/<target>/ (the run then fails).
# FUZZ_TARGETS picks some of: snapshot save_data script replay ads_settings remote_config.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-60}"
targets=(${FUZZ_TARGETS:-snapshot save_data script replay ads_settings remote_config})
jobs="${JOBS:-$(nproc)}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"

out=build/fuzz
# The targets' data folders live under TMPDIR: in memory, the store's syncs
# cost nothing, and those are most of a short run's time.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$out/corpus/$t" "$out/findings/$t" "$out/logs"
  echo "fuzz: $t for ${seconds}s (log: $out/logs/$t.log)"
  # Each run gets its own data folder under TMPDIR, removed by the target's
  # process id; -rss_limit_mb covers the offscreen renderer of `shot`.
  "$out/fuzz/fuzz_$t" "$out/corpus/$t" "fuzz/corpus/$t" \
    -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=60 -print_final_stats=1 \
    -artifact_prefix="$out/findings/$t/" >"$out/logs/$t.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!pids[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/logs/$t.log" | grep -o '[0-9]*$' || true)
    echo "fuzz: $t: ${runs:-?} runs, nothing found"
  else
    echo "fuzz: $t FOUND A FAULT; see $out/logs/$t.log and $out/findings/$t/" >&2
    status=1
  fi
done
exit $status
