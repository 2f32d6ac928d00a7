#!/usr/bin/env bash
# The arena table of docs/performance.md: every pairing of the computer levels on both rule sets
# and every layout, GAMES matches each, as markdown rows with the share of decided matches the
# stronger level won. With a table folder, Perfect also plays the solved variants.
# Usage: bench/rules/arenas.sh TARN_ENGINE [GAMES] [THREADS] [TABLES_DIR]
set -euo pipefail
engine=$1
games=${2:-1000}
threads=${3:-8}
tables=${4:-}

row() {  # rules layout a b [extra options...]
  local rules=$1 layout=$2 a=$3 b=$4
  shift 4
  local line detail
  detail=$(mktemp)
  line=$("$engine" arena --a "$a" --b "$b" --rules "$rules" --layout "$layout" --games "$games" \
    --threads "$threads" "$@" 2>"$detail")
  read -r aw bw dr < <(echo "$line" | grep -Eo '[0-9]+' | paste -sd' ')
  local decided=$((aw + bw)) share="—"
  [ "$decided" -gt 0 ] && share=$(awk -v w="$aw" -v d="$decided" 'BEGIN { printf "%.1f %%", 100 * w / d }')
  printf '| %s | %s | %s – %s | %s | %s | %s | %s | %s |\n' "$rules" "$layout" "$a" "$b" "$aw" "$bw" \
    "$dr" "$share" "$(tr '\n' ' ' <"$detail" | sed 's/ *$//')"
  rm -f "$detail"
}

echo "| rules | layout | A – B | A wins | B wins | draws | A's share of decided | details |"
echo "|---|---|---|---|---|---|---|---|"
for rules in sixteen tiger-goat; do
  for layout in 0 1 2; do
    row "$rules" "$layout" medium easy
    row "$rules" "$layout" hard medium
    row "$rules" "$layout" hard easy
  done
done
if [ -n "$tables" ]; then
  for variant in "tiger-goat 1" "tiger-goat 2" "sixteen 2"; do
    read -r rules layout <<<"$variant"
    [ -f "$tables/$rules-$layout.tarnsolve" ] || continue
    for b in hard medium easy; do row "$rules" "$layout" perfect "$b" --tables "$tables"; done
  done
fi
