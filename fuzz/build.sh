#!/usr/bin/env bash
# Builds the save-file fuzzer with libFuzzer and AddressSanitizer (not part of the main build).
#   fuzz/build.sh                 -> build/fuzz/save_fuzz
#   mkdir -p build/fuzz/work && cp fuzz/corpus/* build/fuzz/work/
#   build/fuzz/save_fuzz -max_total_time=180 build/fuzz/work   (keeps the seed corpus small)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build/fuzz"
mkdir -p "$out"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -DGLM_FORCE_RADIANS -I"$root" \
  "$root/fuzz/save_fuzz.cpp" \
  "$root/game/core/nrbf.cpp" "$root/game/core/save_files.cpp" "$root/game/core/records.cpp" \
  "$root/engine/content/assets.cpp" "$root/engine/core/math.cpp" \
  -lfmt -o "$out/save_fuzz"
echo "built $out/save_fuzz"
