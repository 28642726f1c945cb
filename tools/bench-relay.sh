#!/usr/bin/env bash
# Prints the relay's figures: datagrams a second through its rules on one
# thread, and through the server's one socket on loopback, each as squads of
# four at full load that one relay core carries.
# Usage: tools/bench-relay.sh [seconds per figure]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -G Ninja -DSKARVEL_AREAS="src/relay" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench --target skarvel_relay_bench >/dev/null
exec build-bench/src/relay/skarvel_relay_bench "${1:-3}"
