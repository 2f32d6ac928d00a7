#!/usr/bin/env bash
# The rules core depends on nothing of ours: its files include only each other and the standard
# library (no platform/, runtime/, game folder, SDL, Boost, SQLite or JSON header).
set -uo pipefail
repo=$1
bad=$(grep -Hn '^#include' "$repo"/src/rules/*.h "$repo"/src/rules/*.cpp |
  grep -v -E '#include "rules/[a-z_]+\.h"$' |
  grep -v -E '#include <[a-z_]+>$')
if [ -n "$bad" ]; then
  echo "rules_core_includes_test: the rules core includes what it must not:" >&2
  echo "$bad" >&2
  exit 1
fi
