#!/usr/bin/env bash
# Sets up, builds and runs every test twice: a normal build and an AddressSanitizer/UBSan build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
jobs=$(nproc)

bash "$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo
python3 "$root/scripts/check_includes.py" "$root/build/release"
(cd "$root/build/release" && ctest --output-on-failure -j"$jobs")
# No test may depend on running alone: every binary passes run whole, too.
bash "$root/scripts/run_whole.sh" "$root/build/release"

bash "$root/scripts/build.sh" "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug -DGS_SANITIZE=ON -DGS_BUILD_BENCH=OFF
(cd "$root/build/asan" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs")

# Each fuzzing harness for a short fixed time (scripts/fuzz.sh SECONDS runs longer).
bash "$root/scripts/fuzz.sh" "${GS_FUZZ_SECONDS:-10}"
