#!/usr/bin/env bash
# Fuzzes the built-in picture's path (record reader and JPEG decoder) with libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer: `scripts/fuzz.sh [SECONDS]`, 600 by default.
# New inputs that reach new code are merged into fuzz/corpus, which the test command replays.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}

missing=()
for p in clang-14 libclang-rt-14-dev libjpeg62-turbo-dev; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

out=build/fuzz
mkdir -p "$out/found"
clang++-14 -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -Isrc fuzz/picture_fuzzer.cpp src/platform/asset_record.cpp src/platform/x11/jpeg_decoder.cpp \
  -ljpeg -o "$out/picture_fuzzer"
"$out/picture_fuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  "$out/found" fuzz/corpus
"$out/picture_fuzzer" -merge=1 fuzz/corpus "$out/found"
