#!/usr/bin/env bash
# The README's results of the solved variants against the solver's: every "start, …" line of a
# solve report must be in the README as "RULES layout L: start, …".
# Usage: solved_results.sh README REPORT
#        solved_results.sh README --solve TARN_ENGINE RULES LAYOUT   (solves it first)
set -uo pipefail
readme=$1
fail() { echo "solved_results: $*" >&2; exit 1; }
if [ "$2" = --solve ]; then
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' EXIT
  report="$dir/report.txt"
  "$3" solve --rules "$4" --layout "$5" --out "$dir/table" >"$report" 2>/dev/null ||
    fail "tarn-engine solve --rules $4 --layout $5 failed"
else
  report=$2
fi
variant=$(sed -nE 's/^solved ([a-z-]+ layout [0-2]), .*/\1/p' "$report")
[ -n "$variant" ] || fail "$report is no solve report"
starts=$(grep '^start, ' "$report")
[ "$(echo "$starts" | wc -l)" -ge 2 ] || fail "$report has no results of the start"
while IFS= read -r line; do
  grep -qxF -- "$variant: $line" "$readme" || fail "the README does not say \"$variant: $line\""
done <<<"$starts"
