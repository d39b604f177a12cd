#!/usr/bin/env bash
# scripts/run_whole.sh BUILD_DIR: runs every test binary once as one whole process (ctest runs each test
# in a process of its own), so that a test that passes only alone shows here.
set -euo pipefail
dir=$1
jobs=$(nproc)
mapfile -t binaries < <(find "$dir/tests" -type f -executable -name '*_tests' | sort)
printf '%s\n' "${binaries[@]}" | xargs -P "$jobs" -I{} bash -c \
  'if out=$(timeout 600 "{}" 2>&1); then echo "whole process: {} passed"; else echo "$out" | grep -E "^\[  FAILED  \]" >&2; echo "whole process: {} FAILED" >&2; exit 1; fi'
echo "whole process: ${#binaries[@]} test binaries passed"
