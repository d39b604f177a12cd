#!/usr/bin/env bash
# scripts/fuzz.sh SECONDS [NAME ...]: builds the libFuzzer harnesses with clang (build/fuzz) and runs each
# (or the named ones) for SECONDS. Seeds come from fuzz/corpus/NAME; what a run adds to the corpus stays in
# build/fuzz/corpus/NAME, and a crashing input is kept in build/fuzz/findings/NAME. Exits 1 on a finding.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: scripts/fuzz.sh SECONDS [NAME ...]}
shift
dir="$root/build/fuzz"
# Warnings are gcc's to judge (the normal and sanitizer builds); clang's differ.
CC=clang CXX=clang++ bash "$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGS_FUZZ=ON \
  -DGS_BUILD_TESTS=OFF -DGS_BUILD_BENCH=OFF -DGS_WARNINGS_AS_ERRORS=OFF

export UBSAN_OPTIONS="suppressions=$root/fuzz/ubsan.supp:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

# Seeds from the packed test fixture (the pack tool is part of every build): its checklist, bundle files,
# scrambled scripts and asset sources (behind the byte that picks the entry kind, see asset_document),
# and each asset tree of the fixture and the demo as the entry list of bundle_content.
# The script harness covers the descrambler and Lua's parser as the system's Lua library has them: that
# library is not built with coverage instrumentation, so the fuzzer is guided by the descrambler alone.
packed="$dir/packed/basic"
if [ ! -f "$packed/package/checklist" ] && [ -x "$dir/tools/pack/packtool" ]; then
  ASAN_OPTIONS=detect_leaks=0 "$dir/tools/pack/packtool" "$root/tests/fixtures/basic" "$packed" >/dev/null
fi
if [ -f "$packed/package/checklist" ]; then
  mkdir -p "$dir/seeds/checklist" "$dir/seeds/bundle" "$dir/seeds/script" "$dir/seeds/asset_document"
  cp "$packed/package/checklist" "$dir/seeds/checklist/"
  cp "$packed/package/bundle/"* "$dir/seeds/bundle/"
  cp "$packed/package/scripts/"* "$dir/seeds/script/"
  i=0
  while IFS= read -r source; do
    case "$source" in
      *.prefab) kind='\000' ;; *.scene) kind='\001' ;; *.png) kind='\002' ;; *.wav) kind='\003' ;;
      *.asset|*.mat|*.spriteatlas|*.sprite|*.json) kind='\004' ;; *) kind='\005' ;;
    esac
    { printf "$kind"; cat "$source"; } > "$dir/seeds/asset_document/$((i++))"
  done < <(find "$root/tests/fixtures/basic/assets" -type f)
fi

seed_entries() {  # seed_entries ASSET_ROOT SEED: the files under ASSET_ROOT as bundle_content's entry list
  local top=$1 first=1
  : > "$2"
  while IFS= read -r file; do
    [ $first -eq 1 ] || printf '\n~~entry~~\n' >> "$2"
    first=0
    { printf '%s\n' "${file#"$top"/}"; cat "$file"; } >> "$2"
  done < <(find "$top" -type f | sort)
}
mkdir -p "$dir/seeds/bundle_content"
n=0
for assets in "$root/tests/fixtures/basic/assets" "$root"/demo/*/assets "$root"/demo/game/*/assets; do
  if [ -d "$assets" ]; then seed_entries "$assets" "$dir/seeds/bundle_content/$((n++))"; fi
done

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  while IFS= read -r exe; do names+=("$(basename "$exe" _fuzzer)"); done \
    < <(find "$dir/fuzz" -maxdepth 2 -type f -name '*_fuzzer' -perm -u+x 2>/dev/null | sort)
fi
if [ ${#names[@]} -eq 0 ]; then
  echo "fuzz: no harnesses"
  exit 0
fi

failed=0
for name in "${names[@]}"; do
  exe=$(find "$dir/fuzz" -maxdepth 2 -type f -name "${name}_fuzzer" | head -n1)
  [ -n "$exe" ] || { echo "fuzz: no harness named $name" >&2; exit 2; }
  corpus="$dir/corpus/$name"
  findings="$dir/findings/$name"
  mkdir -p "$corpus" "$findings"
  seeds=()
  [ -d "$root/fuzz/corpus/$name" ] && seeds+=("$root/fuzz/corpus/$name")
  [ -d "$dir/seeds/$name" ] && seeds+=("$dir/seeds/$name")
  echo "fuzz: $name for ${seconds}s"
  if ! "$exe" "$corpus" "${seeds[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$findings/" -print_final_stats=1 > "$dir/$name.log" 2>&1; then
    echo "fuzz: $name FOUND A FAULT; input and log in $findings, $dir/$name.log" >&2
    tail -n 40 "$dir/$name.log" >&2
    failed=1
  else
    grep -E '^stat::number_of_executed_units|^Done' "$dir/$name.log" | tr '\n' ' '; echo
  fi
done
exit $failed
