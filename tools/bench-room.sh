#!/usr/bin/env bash
# Prints the squad room's figures: latency from room_say on one guest to the
# event on another through the host (median, 99th percentile), and CPU time
# while four members send 28 states a second of 3.7 KB each.
# Usage: tools/bench-room.sh [latency samples] [load seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -G Ninja -DSKARVEL_AREAS="src/room" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench --target skarvel_room_bench >/dev/null
exec build-bench/src/room/skarvel_room_bench "${1:-2000}" "${2:-5}"
