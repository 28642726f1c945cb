#!/usr/bin/env bash
# Prints round trips between a squad guest and its host on loopback: over bare
# QUIC to a known address, over a direct path found through a relay, and
# through the relay all the way, the last two also as ratios to the first;
# then how many squads of four at full load one relay core carries
# (tools/bench-relay.sh).
# Usage: tools/bench-paths.sh [round trips per path] [seconds per relay figure]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench-paths -G Ninja -DSKARVEL_AREAS="src/room;src/net;src/relay" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench-paths --target skarvel_paths_bench >/dev/null
build-bench-paths/src/net/skarvel_paths_bench "${1:-500}"
echo
exec bash tools/bench-relay.sh "${2:-3}"
