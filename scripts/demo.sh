#!/usr/bin/env bash
# Sets up, builds and runs the demo: packs both demo versions, serves the newer one on loopback and runs
# the shell with the older one as its application package (see "What the demo shows" in README.md).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec "$root/build/release/app/gameshell" demo "$@"
