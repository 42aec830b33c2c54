#!/usr/bin/env bash
# Runs the explorer over many seeds side by side: a soak of the screens.
#   scripts/explore.sh SEEDS STEPS [FIRST_SEED]
# Each seed's data, recording and (when something broke) report go under
# build/explore/, and the coverage of all seeds together goes to
# build/explore/coverage.txt; the exit status is 1 when any seed broke an
# invariant.
set -euo pipefail
cd "$(dirname "$0")/.."
seeds=${1:-8}
steps=${2:-5000}
first=${3:-1}
jobs=${JOBS:-$(nproc)}
preset=${PRESET:-release}
explore=build/$preset/tools/pellix_explore
out=build/explore
if [ ! -x "$explore" ]; then
  echo "explore: $explore is missing; run make build PRESET=$preset first" >&2
  exit 2
fi
rm -rf "$out"
mkdir -p "$out"
start=$(date +%s)
echo "explore: $seeds seeds of $steps steps from seed $first, $jobs at a time"
seq "$first" $((first + seeds - 1)) | xargs -P "$jobs" -I{} sh -c \
  "'$explore' --seed {} --steps $steps --out '$out/seed-{}' > '$out/seed-{}.txt' 2>&1; echo \$? > '$out/seed-{}.status'"
broken=0
for s in $(seq "$first" $((first + seeds - 1))); do
  status=$(cat "$out/seed-$s.status")
  if [ "$status" != 0 ]; then
    broken=$((broken + 1))
    head -2 "$out/seed-$s.txt"
    grep -E '^(report|replay):' "$out/seed-$s.txt" || true
  fi
done
tab=$(printf '\t')
awk -f scripts/explore_coverage.awk "$out"/seed-*.txt | sort -t "$tab" -k1,1n -k2,2n -k3 | cut -f3- > "$out/coverage.txt"
cat "$out/coverage.txt"
echo "explore: $((seeds - broken)) of $seeds seeds held every invariant in $(( $(date +%s) - start )) s"
[ "$broken" -eq 0 ]
