#!/usr/bin/env bash
# The long crash-kill run: the game saving in a loop is killed (SIGKILL) at random moments,
# 1,000 times by default, and after every kill the three save files must load with the last
# completed save. Prints the figures written in docs/reliability.md.
#   tools/crash_kill.sh [kills]      (needs a release build: cmake --build --preset release)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tests="$root/build/release/mergefront-tests-e2e"
if [[ ! -x "$tests" ]]; then
  echo "crash_kill: $tests is missing; build first: cmake --preset release && cmake --build --preset release" >&2
  exit 2
fi
kills="${1:-1000}"
if ! [[ "$kills" =~ ^[1-9][0-9]{0,6}$ ]]; then
  echo "crash_kill: expected a number of kills from 1 to 9999999, got '$kills'" >&2
  exit 2
fi
start=$(date +%s)
MERGEFRONT_KILLS="$kills" "$tests" --gtest_filter='CrashKill.*' --gtest_brief=1 | grep -E '^crash-kill:|FAILED|Failure' || true
status=${PIPESTATUS[0]}
echo "crash_kill: $(( $(date +%s) - start )) s on $(nproc) cores, exit $status"
exit "$status"
