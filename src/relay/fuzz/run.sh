#!/usr/bin/env bash
# Builds the relay's datagram fuzzer with clang into $1 and runs it for $2 seconds.
# Exit 77 (skipped) when clang's libFuzzer is not installed.
set -euo pipefail
out=$1 seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
command -v clang++ >/dev/null || { echo "clang++ not installed"; exit 77; }
cmake -S "$here" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$out" --parallel 4
mkdir -p "$out/corpus"
# Seeds, each datagram behind its sender byte and length (the first byte of a
# datagram is the wire version, 2): a lookup, a forward from endpoint 1 to
# endpoint 0's id, a hello, and refusals of a registration and of a forward.
python3 - "$out/corpus" <<'PY'
import sys
v = 2
lookup = bytes([v, 5]) + bytes(32) + bytes(range(16)) + bytes(152 - 50)
forward = bytes([v, 7]) + bytes(32) + b'\x40\x01\x02'
hello = bytes([v, 1]) + bytes([1] * 32) + bytes(range(16)) + bytes(64 - 50)
refusals = bytes([v, 9, 3, 5]) + bytes(24), bytes([v, 9, 7, 6]) + bytes(16)
def entry(who, b): return bytes([who]) + len(b).to_bytes(2, 'big') + b
open(sys.argv[1] + '/lookup', 'wb').write(entry(2, lookup))
open(sys.argv[1] + '/forward', 'wb').write(entry(1, forward) + entry(0x91, forward))
open(sys.argv[1] + '/hello', 'wb').write(entry(3, hello) + entry(3, refusals[0]) + entry(3, refusals[1]))
PY
"$out/relay_wire_fuzz" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 -artifact_prefix="$out/" "$out/corpus" 2>&1 | tail -15
