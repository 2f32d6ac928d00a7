#!/usr/bin/env bash
# tarn-engine from the outside: perft's lines, local against online counts; the arena's line, the
# same matches from the same seed on any number of threads; bench's lines; --help; and exit
# status 2 with a message for every kind of bad argument.
set -uo pipefail
engine=$1
fail() { echo "tarn_engine_test: $*" >&2; exit 1; }

out=$("$engine" perft --rules sixteen --layout 0 --depth 3) || fail "perft failed"
[ "$(echo "$out" | head -3)" = $'depth 1: 9\ndepth 2: 69\ndepth 3: 783' ] || fail "wrong counts: $out"
echo "$out" | tail -1 | grep -Eq '^leaves per second: [0-9]+ \(861 leaves in [0-9.]+ s\)$' ||
  fail "no rate line: $out"
# The grid with the tiger: the sixth turn is the first where chains change the count.
local6=$("$engine" perft --rules tiger-goat --layout 1 --depth 6 | grep 'depth 6')
online6=$("$engine" perft --rules tiger-goat --layout 1 --depth 6 --online | grep 'depth 6')
[ "$local6" = "depth 6: 199979" ] || fail "local: $local6"
[ "$online6" = "depth 6: 200121" ] || fail "online: $online6"

arena() { "$engine" arena --rules sixteen --layout 2 --games 12 --nodes 300 "$@" 2>/dev/null; }
line=$(arena --a hard --b easy --seed 3) || fail "arena failed"
echo "$line" | grep -Eq '^A wins [0-9]+, B wins [0-9]+, draws [0-9]+$' || fail "arena said: $line"
total=$(( $(echo "$line" | grep -Eo "[0-9]+" | paste -sd+) ))
[ "$total" -eq 12 ] || fail "arena played $total matches of 12: $line"
[ "$(arena --a hard --b easy --seed 3 --threads 4)" = "$line" ] || fail "threads changed the matches"
[ "$(arena --a easy --b easy --seed 3)" = "$(arena --a easy --b easy --seed 3)" ] ||
  fail "the same seed played different matches"
bench=$("$engine" bench --nodes 1000) || fail "bench failed"
[ "$(echo "$bench" | grep -Ec '^(sixteen|tiger-goat) +layout [0-2]: +[0-9]+ nodes/s')" -eq 6 ] ||
  fail "bench said: $bench"
echo "$bench" | grep -Eq '^baseline perft walk: [0-9]+ leaves/s' || fail "no baseline: $bench"

# A small table: solved, checked, written, and read back whole by the arena's Perfect.
tables=$(mktemp -d)
trap 'rm -rf "$tables"' EXIT
solved=$("$engine" solve --rules sixteen --layout 2 --pieces 2 --out "$tables/sixteen-2.tarnsolve" 2>/dev/null) ||
  fail "solve failed"
echo "$solved" | grep -Eq '^solved sixteen layout 2, 1 to 2 pieces a side: 18632 positions' ||
  fail "solve said: $solved"
echo "$solved" | grep -q '^checked every position against its successors' || fail "no check: $solved"
[ "$(stat -c %s "$tables/sixteen-2.tarnsolve")" -eq $((18632 + 64)) ] || fail "wrong table size"
kept=$("$engine" arena --a perfect --b hard --rules sixteen --layout 2 --games 16 --nodes 300 \
  --tables "$tables" --random-starts 2>&1 >/dev/null | grep '^Perfect')
[ "$kept" = "Perfect ended below its table's result of the start in 0 of 16 matches" ] ||
  fail "arena with a table said: $kept"

for command in perft arena bench solve tune; do
  "$engine" --help | grep -q "$command" || fail "--help does not list $command"
done
"$engine" perft --help | grep -q -- '--online' || fail "perft --help does not explain --online"

while IFS='|' read -r args message; do
  # shellcheck disable=SC2086
  err=$("$engine" $args 2>&1 >/dev/null)
  status=$?
  [ "$status" -eq 2 ] || fail "'$args' exited $status"
  echo "$err" | grep -qF -- "$message" || fail "'$args' said: $err"
done <<'CASES'
|usage: tarn-engine
solver|no command "solver"
perft --layout 0 --depth 2|--rules is missing
perft --rules chess --layout 0 --depth 2|--rules is sixteen or tiger-goat, not "chess"
perft --rules sixteen --layout 3 --depth 2|--layout is 0, 1 or 2, not "3"
perft --rules sixteen --layout 0 --depth 0|--depth is a number from 1 to 30, not "0"
perft --rules sixteen --layout 0 --depth 2x|--depth is a number from 1 to 30, not "2x"
perft --rules sixteen --layout 0 --depth|--depth needs a value
perft --rules sixteen --layout 0 --depth 2 --fast|unknown option --fast
perft sixteen|unexpected argument sixteen
arena --a expert --b easy --rules sixteen --layout 2 --games 2|--a is easy, medium, hard or perfect, not "expert"
arena --a easy --b easy --rules sixteen --layout 2|--games is missing
arena --a easy --b easy --rules sixteen --layout 2 --games 0|--games is a number from 1 to
arena --a easy --b hard --rules sixteen --layout 2 --games 2 --nodes 5 --time|--nodes and --time do not go together
arena --a easy --b hard --rules go --layout 2 --games 2|--rules is sixteen or tiger-goat, not "go"
bench --nodes 5|--nodes is a number from 1000
solve --rules sixteen --layout 2|--out is missing
arena --a perfect --b easy --rules sixteen --layout 2 --games 2 --random-starts|--random-starts needs --tables
arena --a perfect --b easy --rules sixteen --layout 2 --games 2 --tables /nonexistent|cannot open /nonexistent/sixteen-2.tarnsolve
solve --rules sixteen --layout 2 --pieces 9 --out x|--pieces is a number from 1 to 8
solve --rules sixteen --layout 0 --out x|too many to solve here
tune --rules go --games 8|--rules is sixteen or tiger-goat, not "go"
tune --rules sixteen|--games is missing
CASES
