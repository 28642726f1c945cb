#!/usr/bin/env bash
# Builds the frame fuzzer with clang into $1 and runs it for $2 seconds.
# Exit 77 (skipped) when clang's libFuzzer is not installed.
set -euo pipefail
out=$1 seconds=$2 prefix=$3
here=$(cd "$(dirname "$0")" && pwd)
command -v clang++ >/dev/null || { echo "clang++ not installed"; exit 77; }
cmake -S "$here" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  "-DSKARVEL_SQUAD_KEY_PREFIX=$prefix" >/dev/null
cmake --build "$out" --parallel 4
mkdir -p "$out/corpus"
# Seeds: a state and a left frame, each behind its length.
printf '\x01\x00\x1a\x01\x00\x00\x00\x00\x00\x00\x00\x07\x0cbbbbbbbbbbbbhi\x00\x17\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x0cbbbbbbbbbbbb' \
  > "$out/corpus/seed"
"$out/room_frame_fuzz" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$out/corpus" 2>&1 | tail -15
