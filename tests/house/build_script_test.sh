#!/usr/bin/env bash
# scripts/build must fail when configuring or compiling fails, and keep its log in the build
# folder. Runs the real script on a one-file project in a scratch folder.
set -uo pipefail
repo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts"
cp "$repo/scripts/build" "$work/scripts/build"
cat >"$work/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(probe CXX)
add_executable(probe main.cpp)
add_executable(other main.cpp)
CMAKE
fail() { echo "build_script_test: $*" >&2; exit 1; }

echo 'int main() { return 0; }' >"$work/main.cpp"
"$work/scripts/build" out >/dev/null 2>&1 || fail "a sound tree did not build"
[ -f "$work/out/configure.log" ] || fail "the configure log is not in the build folder"
ls "$work"/*.log >/dev/null 2>&1 && fail "a configure log was written beside the build folder"

"$work/scripts/build" part --target probe >/dev/null 2>&1 || fail "building one target failed"
[ -x "$work/part/probe" ] || fail "the named target was not built"
[ -e "$work/part/other" ] && fail "--target built a target it did not name"

echo 'this is not C++;' >>"$work/main.cpp"
"$work/scripts/build" out >/dev/null 2>&1 && fail "a compile error exited 0"

echo 'int main() { return 0; }' >"$work/main.cpp"
echo 'this_is_not_cmake(' >>"$work/CMakeLists.txt"
"$work/scripts/build" fresh >/dev/null 2>&1 && fail "a configure error exited 0"
echo "build_script_test: passed"
