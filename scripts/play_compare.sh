#!/usr/bin/env bash
# Plays the same seeds with two bots and compares how the games went.
#   scripts/play_compare.sh [-j JOBS] [-o DIR] FIRST-LAST A B [BOT ARGS...]
# A and B are each a bot command (a binary, or a command line such as
# "env NAME=1 build/ci/tools/pellix_bot"; it is split on spaces and given
# `--seed N` and BOT ARGS), or a folder a former run wrote (DIR/a or DIR/b),
# whose games are read instead of played again. Every game's line goes to
# DIR/{a,b}/seed-N.json (default DIR build/play_compare).
# Prints each seed's shots, merges, score, highest cube, continues and
# whether the game ended, for A and B; then for each figure over the range
# A's and B's mean and median, and the paired difference B - A: its mean,
# its standard deviation, the mean's 95 % interval (mean +- 1.96 sd / sqrt n)
# and on how many seeds B was above, equal to, below A. A game the bot gave
# up at its shot limit counts with that many shots; "capped" says how many,
# and "stalled" how many games the bot reported stalled.
# Exit status 1 when a game of either side could not be read, 2 on bad
# arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=4
out=build/play_compare
while getopts "j:o:" opt; do
  case $opt in
    j) jobs=$OPTARG ;;
    o) out=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ $# -lt 3 ] || ! [[ $1 =~ ^[0-9]+-[0-9]+$ ]]; then
  sed -n '2,/^set /p' "$0" | grep '^#' | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
first=${1%-*}
last=${1#*-}
a=$2
b=$3
shift 3
extra=("$@")
cap=2000
for ((i = 0; i < ${#extra[@]}; i++)); do
  [ "${extra[$i]}" = --max-shots ] && [ $((i + 1)) -lt ${#extra[@]} ] && cap=${extra[$((i + 1))]}
done
if [ "$first" -gt "$last" ]; then
  echo "play_compare: the range $first-$last is empty" >&2
  exit 2
fi
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "play_compare: -j wants a positive number of jobs, not '$jobs'" >&2
  exit 2
fi

# Plays (or reads) one side's games into $out/$2.
run_side() {
  local from=$1 side=$2 dir=$out/$2
  if [ -d "$from" ]; then
    if [ "$(cd "$from" && pwd)" != "$(mkdir -p "$dir" && cd "$dir" && pwd)" ]; then
      rm -rf "$dir"
      cp -r "$from" "$dir"
    fi
    return
  fi
  local cmd
  read -r -a cmd <<< "$from"
  if ! command -v "${cmd[0]}" > /dev/null && [ ! -x "${cmd[0]}" ]; then
    echo "play_compare: $side: cannot run '${cmd[0]}'" >&2
    exit 2
  fi
  rm -rf "$dir"
  mkdir -p "$dir"
  local s
  for s in $(seq "$first" "$last"); do echo "$s"; done |
    xargs -P "$jobs" -I{} "$BASH" -c \
      'd=$1 s=$2; shift 2; "$@" --seed "$s" > "$d/seed-$s.json" 2> "$d/seed-$s.err"; echo $? > "$d/seed-$s.status"' \
      _ "$dir" {} "${cmd[@]}" ${extra[@]+"${extra[@]}"}
}

start=$(date +%s)
run_side "$a" a
run_side "$b" b

# One line per seed and side: seed shots merges score highest continues over,
# or "missing" when the game's line cannot be read.
fields() {
  local f=$out/$1/seed-$2.json
  local line
  line=$(grep -m1 '^{"seed":' "$f" 2> /dev/null || true)
  if [ -z "$line" ]; then
    echo missing
    return
  fi
  local v k
  local row=""
  for k in shots merges score highestIndex continues; do
    v=$(sed -n "s/.*\"$k\":\([0-9-]*\).*/\1/p" <<< "$line")
    [ -n "$v" ] || { echo missing; return; }
    row="$row $v"
  done
  v=$(sed -n 's/.*"gameOver":\(true\|false\).*/\1/p' <<< "$line")
  [ -n "$v" ] || { echo missing; return; }
  [ "$v" = true ] && row="$row 1" || row="$row 0"
  echo "$row"
}

missing=0
table=$(
  for s in $(seq "$first" "$last"); do
    fa=$(fields a "$s")
    fb=$(fields b "$s")
    if [ "$fa" = missing ] || [ "$fb" = missing ]; then
      echo "missing $s $fa | $fb"
    else
      echo "$s$fa$fb"
    fi
  done
)
if grep -q '^missing' <<< "$table"; then
  missing=1
  grep '^missing' <<< "$table" | while read -r _ s rest; do
    echo "play_compare: seed $s has no game line ($rest); see $out/{a,b}/seed-$s.*" >&2
  done
fi

echo "play_compare: seeds $first-$last; A: $a; B: $b"
grep -v '^missing' <<< "$table" | awk -v cap="$cap" '
function sortn(arr, n,    i, j, t) {
  for (i = 2; i <= n; i++) {
    t = arr[i]
    for (j = i - 1; j >= 1 && arr[j] > t; j--) arr[j + 1] = arr[j]
    arr[j + 1] = t
  }
}
function median(arr, n,    c, i) {
  for (i = 1; i <= n; i++) c[i] = arr[i]
  sortn(c, n)
  return n % 2 ? c[(n + 1) / 2] : (c[n / 2] + c[n / 2 + 1]) / 2
}
BEGIN {
  split("shots merges score highest continues over", name, " ")
  printf "%5s | %5s %5s %7s %3s %2s %s | %5s %5s %7s %3s %2s %s\n", "seed",
    "shots", "merge", "score", "hi", "co", "end", "shots", "merge", "score", "hi", "co", "end"
}
{
  n++
  for (k = 1; k <= 6; k++) { A[k, n] = $(k + 1); B[k, n] = $(k + 7) }
  if ($2 >= cap) capA++
  if ($8 >= cap) capB++
  printf "%5d | %5d %5d %7d %3d %2d %3s | %5d %5d %7d %3d %2d %3s\n", $1,
    $2, $3, $4, $5, $6, $7 ? "yes" : "no", $8, $9, $10, $11, $12, $13 ? "yes" : "no"
}
END {
  if (n == 0) exit
  printf "\n%-9s %10s %10s %10s %10s %10s %9s %19s %s\n", "", "mean A", "mean B",
    "median A", "median B", "mean B-A", "sd B-A", "95% of mean B-A", "B>A/=/<"
  for (k = 1; k <= 6; k++) {
    sa = sb = sd = 0; up = eq = down = 0
    for (i = 1; i <= n; i++) {
      x[i] = A[k, i]; y[i] = B[k, i]; d[i] = y[i] - x[i]
      sa += x[i]; sb += y[i]; sd += d[i]
      if (d[i] > 0) up++; else if (d[i] < 0) down++; else eq++
    }
    md = sd / n; var = 0
    for (i = 1; i <= n; i++) var += (d[i] - md) ^ 2
    s = n > 1 ? sqrt(var / (n - 1)) : 0
    half = 1.96 * s / sqrt(n)
    label = name[k] == "over" ? "game over" : name[k]
    printf "%-9s %10.3f %10.3f %10.1f %10.1f %10.3f %9.3f [%8.3f,%8.3f] %d/%d/%d\n", label,
      sa / n, sb / n, median(x, n), median(y, n), md, s, md - half, md + half, up, eq, down
  }
  printf "capped at %d shots: A %d, B %d of %d\n", cap, capA, capB, n
}'
stalled() {
  local s n=0
  for s in $(seq "$first" "$last"); do
    grep -q '"stalled":true' "$out/$1/seed-$s.json" 2> /dev/null && n=$((n + 1))
  done
  echo "$n"
}
echo "stalled: A $(stalled a), B $(stalled b)"
echo "play_compare: $(( $(date +%s) - start )) s; games in $out"
exit "$missing"
