#!/usr/bin/env bash
# Prints the squad room's figures: latency from a say on one guest to the
# event on another through the host (median, 99th percentile), and the host's
# CPU time while four members send 28 states a second of 3.7 KB each.
# Over real QUIC on loopback with one squad tool per member; with --memory (or
# when the QUIC transport is not built) over the in-memory transport instead.
# Usage: tools/bench-room.sh [--memory] [latency samples] [load seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
memory=0
if [ "${1:-}" = "--memory" ]; then memory=1; shift; fi
samples=${1:-1000} seconds=${2:-5}
cmake -S . -B build-bench -G Ninja -DSKARVEL_AREAS="src/room;src/net" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench --target skarvel_room_bench >/dev/null
if [ $memory = 0 ] && cmake --build build-bench --target skarvel_squad >/dev/null 2>&1; then
  exec python3 tools/bench-room.py build-bench/src/net/skarvel_squad "$samples" "$seconds"
fi
echo "(in-memory transport)"
exec build-bench/src/room/skarvel_room_bench "$samples" "$seconds"
