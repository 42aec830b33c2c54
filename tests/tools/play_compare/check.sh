#!/usr/bin/env bash
# scripts/play_compare.sh against two stand-in bots whose figures are worked
# out by hand (see fake_bot.sh): the per-seed rows, the paired statistics, the
# capped and stalled counts, a seed with no game line, folders read back, and
# bad arguments.
#   check.sh ROOT SCRATCH
set -uo pipefail
root=$1
scratch=$2
tool=$root/scripts/play_compare.sh
bot="bash $root/tests/tools/play_compare/fake_bot.sh"
rm -rf "$scratch"
mkdir -p "$scratch"
failed=0
expect() {  # expect WHAT TEXT FILE: the file holds the text as a whole line
  if ! grep -qxF -- "$2" "$3"; then
    echo "FAIL: $1: no line '$2' in:" >&2
    cat "$3" >&2
    failed=1
  fi
}

"$tool" -j 2 -o "$scratch/run" 1-4 "$bot a" "$bot b" > "$scratch/out.txt" 2>&1
rc=$?
[ "$rc" = 0 ] || { echo "FAIL: exit status $rc for a full range" >&2; failed=1; }
o=$scratch/out.txt
expect "a row" "    2 |   200   190    2000  10  1 yes |  2000  1990    2000  10  1  no" "$o"
expect "shots" "shots        250.000    702.500      250.0      360.0    452.500   898.531 [-428.061,1333.061] 2/0/2" "$o"
expect "score" "score       2500.000   2500.000     2500.0     2500.0      0.000     0.000 [   0.000,   0.000] 0/4/0" "$o"
expect "continues" "continues      1.000      1.250        1.0        1.0      0.250     0.500 [  -0.240,   0.740] 1/3/0" "$o"
expect "game over" "game over      1.000      0.750        1.0        1.0     -0.250     0.500 [  -0.740,   0.240] 0/3/1" "$o"
expect "capped" "capped at 2000 shots: A 0, B 1 of 4" "$o"
expect "stalled" "stalled: A 0, B 1" "$o"

# A range of seeds a former run's folders hold is read back, not played.
"$tool" -o "$scratch/again" 3-4 "$scratch/run/a" "$scratch/run/b" > "$scratch/again.txt" 2>&1 ||
  { echo "FAIL: reading folders back" >&2; failed=1; }
expect "folders read back" "shots        350.000    360.000      350.0      360.0     10.000    28.284 [ -29.200,  49.200] 1/0/1" "$scratch/again.txt"

# A game that printed no line fails the run and is named.
"$tool" -o "$scratch/gap" 4-5 "$bot a" "$bot b" > "$scratch/gap.txt" 2>&1
rc=$?
[ "$rc" = 1 ] || { echo "FAIL: exit status $rc with a missing game, not 1" >&2; failed=1; }
grep -q "seed 5 has no game line" "$scratch/gap.txt" || { echo "FAIL: the missing game is not named" >&2; failed=1; }
expect "the rest still compared" "capped at 2000 shots: A 0, B 0 of 1" "$scratch/gap.txt"

# Bad arguments: exit 2 and a message, nothing played.
for args in "" "5-3 x y" "-j 0 1-2 x y" "1-2 /no/such/bot x"; do
  # shellcheck disable=SC2086
  "$tool" -o "$scratch/bad" $args > "$scratch/bad.txt" 2>&1
  rc=$?
  if [ "$rc" != 2 ] || [ ! -s "$scratch/bad.txt" ]; then
    echo "FAIL: '$args' gave exit status $rc" >&2
    failed=1
  fi
done
[ "$failed" = 0 ] && echo "play_compare: all checks passed"
exit "$failed"
