#!/usr/bin/env bash
# The sound browser test run eight at once, three rounds over. It renders offline
# beside the other browsers, which once left a render waiting for good, so here it
# is run where that showed: none may fail or hang, and each run must end inside a
# minute. A run that overstays is stopped, so this check cannot hold CI for longer
# than its rounds' limits; a failure names the round and run and shows its output.
#
#   SKARVEL_SELFCHECK_RUNS=8 SKARVEL_SELFCHECK_ROUNDS=3 SKARVEL_SELFCHECK_LIMIT=60 (seconds)
set -uo pipefail
cd "$(dirname "$0")/.."
test_file=tests/browser/audio.test.js
runs=${SKARVEL_SELFCHECK_RUNS:-8}
rounds=${SKARVEL_SELFCHECK_ROUNDS:-3}
limit=${SKARVEL_SELFCHECK_LIMIT:-60}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

status=0 slowest=0
for round in $(seq 1 "$rounds"); do
  for run in $(seq 1 "$runs"); do
    (
      t0=$(date +%s%N)
      # Each stage's bound at a sixth or so of its usual (a load or a render in
      # 36 s), so a stuck stage fails by name before the run's own limit.
      SKARVEL_STAGE_SCALE=0.15 timeout -k 5 "$limit" \
        node --test --test-timeout=$((limit * 1000)) "$test_file" >"$out/$round-$run.log" 2>&1
      echo "$? $((($(date +%s%N) - t0) / 1000000))" >"$out/$round-$run.end"
    ) &
  done
  wait
  for run in $(seq 1 "$runs"); do
    read -r rc ms <"$out/$round-$run.end" || { rc=1 ms=0; }
    [ "$ms" -gt "$slowest" ] && slowest=$ms
    secs="$((ms / 1000)).$(((ms % 1000) / 100)) s"
    if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
      echo "sound self-check: round $round, run $run still running after ${limit} s, stopped; its output:"
    elif [ "$rc" -ne 0 ]; then
      echo "sound self-check: round $round, run $run failed (exit $rc) after $secs; its output:"
    elif [ "$ms" -gt $((limit * 1000)) ]; then
      rc=1
      echo "sound self-check: round $round, run $run took $secs, over ${limit} s; its output:"
    fi
    if [ "$rc" -ne 0 ]; then
      status=1
      grep -vE '^ *(duration_ms|type):|^ *\.\.\.$|^ *---$' "$out/$round-$run.log" | tail -n 40 | sed 's/^/  | /'
    fi
  done
done
echo "sound self-check: $rounds rounds of $runs runs at once, slowest run $((slowest / 1000)).$(((slowest % 1000) / 100)) s$([ $status -eq 0 ] || echo ', FAILED')"
exit $status
