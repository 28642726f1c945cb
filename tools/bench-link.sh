#!/usr/bin/env bash
# Prints the squad link's figures in the built app: four apps on the link
# fixture page (the desktop bridge and the squad link as shipped) meet through
# a relay on loopback; one guest's presence (28 a second, from its frame loop)
# and its events (one every 50 ms) reach another guest through the host:
# median and 99th percentile in ms, and as ratios to the bare room's say ->
# state latency between two guests (tools/bench-room.sh's figure, measured in
# this run with the same build's squad tool). Then the sending page's CPU per
# presence sent: in the link's own code, and of its whole web process.
# Prints figures, asserts nothing.
# Usage: tools/bench-link.sh [events] [bare room samples] [build dir]
set -euo pipefail
cd "$(dirname "$0")/.."
events=${1:-400} samples=${2:-1000} build=${3:-build-bench-link}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  "-DSKARVEL_AREAS=tools/pack;tools/icons;src/room;src/net;src/relay;src/main;tests/app" >/dev/null
cmake --build "$build" --target skarvel-link-fixture skarvel-relay skarvel_squad >/dev/null

bare=$(python3 tools/bench-room.py "$build/src/net/skarvel_squad" "$samples" 1)
echo "bare room (tools/bench-room.sh, QUIC on loopback):"
sed -n 's/^say -> state/  say -> state/p' <<<"$bare"
read -r bare_median bare_p99 < <(sed -n 's/^say -> state.*median \([0-9.]*\) us, p99 \([0-9.]*\) us.*/\1 \2/p' <<<"$bare")

link=$(node tests/app/link_test.mjs bench "$build/tests/app/skarvel-link-fixture" "$build/src/relay/skarvel-relay" "$events" \
  | sed -n 's/^link-bench //p')
[ -n "$link" ] || { echo "bench-link: the apps gave no figures" >&2; exit 1; }
node - "$link" "${bare_median:-0}" "${bare_p99:-0}" <<'EOF'
const [r, bm, bp] = [JSON.parse(process.argv[2]), Number(process.argv[3]) / 1000, Number(process.argv[4]) / 1000];
const ratio = (v, b) => (b > 0 ? `${(v / b).toFixed(1)}x` : 'n/a');
console.log(`apps: 4 on one relay, ${r.how}; ${r.events} events over ${r.wallS.toFixed(1)} s`);
for (const l of [r.presence, r.event]) {
  console.log(`${l.name.padEnd(8)} guest to guest: median ${l.median.toFixed(2)} ms, p99 ${l.p99.toFixed(2)} ms ` +
    `(${l.n} samples); x bare room: median ${ratio(l.median, bm)}, p99 ${ratio(l.p99, bp)}`);
}
console.log("(the web view's clock steps by 1 ms; an event waits for the next paced presence: 36 ms apart," +
  ' so every third frame, 50 ms, at 60 frames a second)');
console.log(`page CPU per send: ${r.tickUs.toFixed(1)} us in the link (tick, the bridge's presence and say), ` +
  `${r.processUs.toFixed(0)} us of the whole web process (drawing included), over ${r.sends} presences sent`);
EOF
