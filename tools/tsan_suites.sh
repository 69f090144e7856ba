#!/usr/bin/env bash
# Runs test suites of a ThreadSanitizer build, JOBS of them at a time, each
# into a log of its own that is shown when the suite fails; a data race ends
# its suite at once (halt_on_error). Called by `make tsan`.
#
#   tools/tsan_suites.sh BUILD_DIR JOBS SUITE[=FILTER]...
#
# A SUITE=FILTER runs only the tests the gtest filter names: the importer's
# and the masks' suites in-process, where their sampling runs on the pool
# (their runs of the programs are the release suite's and ASan's).
set -euo pipefail

if [ $# -lt 3 ]; then
  echo "usage: $0 BUILD_DIR JOBS SUITE..." >&2
  exit 2
fi
build=$1
jobs=$2
shift 2
work=$(mktemp -d "${TMPDIR:-/tmp}/icecomp-tsan-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Leaves the suite's exit status in its .status file, never fails itself,
# so that waiting for it does not end this script.
run_suite() {
  local suite=${1%%=*}
  local filter="*"
  [[ "$1" == *=* ]] && filter=${1#*=}
  local options=halt_on_error=1
  # The sampling layer's threads over GDAL data: GDAL takes its own mutexes
  # in an order ThreadSanitizer calls inverted (in one thread, inside GDAL),
  # so the lock-order check is off there; data races are still reported.
  if [[ "$suite" == geodata_tests || "$suite" == import_tests || "$suite" == regions_tests ]]; then
    options+=" detect_deadlocks=0"
  fi
  local status=0
  TSAN_OPTIONS="$options" "$build/tests/$suite" --gtest_brief=1 --gtest_filter="$filter" >"$work/$suite.log" 2>&1 || status=$?
  echo "$status" >"$work/$suite.status"
}

running=0
for suite in "$@"; do
  if ((running >= jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
  run_suite "$suite" &
  running=$((running + 1))
done
wait

status=0
for entry in "$@"; do
  suite=${entry%%=*}
  if [[ "$(cat "$work/$suite.status" 2>/dev/null)" == 0 ]]; then
    echo "$suite: $(grep -m1 'tests from' "$work/$suite.log" || echo 'passed')"
  else
    echo "$suite: FAILED" >&2
    tail -n 80 "$work/$suite.log" >&2
    status=1
  fi
done
exit $status
