# Folds the coverage tables of many explorer runs into one: a screen or button
# counts as reached when any run reached it, outcomes are the union, and the
# invariant checks add up. Input: the explorer's printed reports, one per file.
# Each output line leads with "section<TAB>rank<TAB>" so that `sort` gives the
# same table whatever order awk keeps its arrays in; explore.sh strips them.
function flush_file() {
  if (file == "") return
  for (k in file_missing_screen) screen_missing_runs[k]++
  for (k in file_missing_button) button_missing_runs[k]++
  delete file_missing_screen
  delete file_missing_button
}
FNR == 1 { flush_file(); file = FILENAME; runs++; section = "" }
/^screens entered: / {
  screens_total = $5
  if (match($0, /\(not: [^)]*\)/)) {
    n = split(substr($0, RSTART + 6, RLENGTH - 7), names, " ")
    for (i = 1; i <= n; i++) file_missing_screen[names[i]] = 1
  }
  section = ""; next
}
/^buttons tapped: / { buttons_total = $5; section = "buttons"; next }
/^advert outcomes met: / { section = "adverts"; next }
/^invariants checked:/ { section = "invariants"; next }
/^[^ ]/ { section = ""; next }
/^    / {
  line = substr($0, 5)
  if (section == "buttons") file_missing_button[line] = 1
  else if (section == "adverts") outcomes[line] = 1
  else if (section == "invariants") {
    n = split(line, parts, ": ")
    checks[parts[1]] += parts[n]
  }
}
END {
  flush_file()
  if (runs == 0) { print "explore: no reports to fold" > "/dev/stderr"; exit 2 }
  never = ""; nscreens = 0
  for (k in screen_missing_runs) if (screen_missing_runs[k] == runs) { never = never " " k; nscreens++ }
  printf "0\t0\tover %d runs:\n", runs
  printf "1\t0\tscreens entered: %d of %d%s\n", screens_total - nscreens, screens_total, nscreens ? " (never:" never ")" : ""
  nbuttons = 0
  for (k in button_missing_runs) if (button_missing_runs[k] == runs) { printf "2\t1\t    %s\n", k; nbuttons++ }
  printf "2\t0\tbuttons tapped: %d of %d%s\n", buttons_total - nbuttons, buttons_total, nbuttons ? ", never tapped:" : ""
  nout = 0
  for (k in outcomes) { printf "3\t1\t    %s\n", k; nout++ }
  printf "3\t0\tadvert outcomes met: %d\n", nout
  print "4\t0\tinvariants checked:"
  for (k in checks) printf "4\t1\t    %s: %d\n", k, checks[k]
}
