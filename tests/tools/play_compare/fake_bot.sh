#!/usr/bin/env bash
# Stands in for pellix_bot: `fake_bot.sh SIDE --seed N` prints a game line
# made from the seed, so the comparison's figures can be worked out by hand.
# Side b shoots 10 fewer times on odd seeds and 30 more on even ones, plays
# seed 2 out to its shot limit, continues twice on seed 3, stalls on seed 4
# and prints nothing for seed 5.
side=$1
shift
seed=0
while [ $# -gt 0 ]; do
  [ "$1" = --seed ] && seed=$2
  shift
done
shots=$((100 * seed))
continues=1
over=true
stalled=false
if [ "$side" = b ]; then
  [ "$seed" = 5 ] && exit 1
  if [ $((seed % 2)) = 1 ]; then shots=$((shots - 10)); else shots=$((shots + 30)); fi
  [ "$seed" = 2 ] && { shots=2000; over=false; }
  [ "$seed" = 3 ] && continues=2
  [ "$seed" = 4 ] && stalled=true
fi
echo "{\"seed\":$seed,\"shots\":$shots,\"merges\":$((shots - 10)),\"bestCombo\":1,\"score\":$((1000 * seed)),\"highestIndex\":10,\"prompts\":0,\"continues\":$continues,\"gameOver\":$over,\"restarted\":false,\"stalled\":$stalled,\"popups\":[],\"coins\":0,\"seconds\":1.0}"
