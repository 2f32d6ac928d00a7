#!/usr/bin/env bash
# tarn-engine perft from the outside: its lines, local against online counts, --help, and exit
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

"$engine" --help | grep -q perft || fail "--help does not list perft"
"$engine" perft --help | grep -q -- '--online' || fail "perft --help does not explain --online"

while IFS='|' read -r args message; do
  # shellcheck disable=SC2086
  err=$("$engine" $args 2>&1 >/dev/null)
  status=$?
  [ "$status" -eq 2 ] || fail "'$args' exited $status"
  echo "$err" | grep -qF -- "$message" || fail "'$args' said: $err"
done <<'CASES'
|usage: tarn-engine
solve|no command "solve"
perft --layout 0 --depth 2|--rules is missing
perft --rules chess --layout 0 --depth 2|--rules is sixteen or tiger-goat, not "chess"
perft --rules sixteen --layout 3 --depth 2|--layout is 0, 1 or 2, not "3"
perft --rules sixteen --layout 0 --depth 0|--depth is a number from 1 to 30, not "0"
perft --rules sixteen --layout 0 --depth 2x|--depth is a number from 1 to 30, not "2x"
perft --rules sixteen --layout 0 --depth|--depth needs a value
perft --rules sixteen --layout 0 --depth 2 --fast|unknown option --fast
perft sixteen|unexpected argument sixteen
CASES
