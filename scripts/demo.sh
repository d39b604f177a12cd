#!/usr/bin/env bash
# Sets up, builds and runs the shell on the demo content.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo
shell="$root/build/release/app/gameshell"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$shell" pack "$root/demo/hello" "$work/hello"
"$shell" run --package "$work/hello/package" --data "$work/data" "$@"
