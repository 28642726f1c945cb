#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the native tests
# (GoogleTest, the app under Xvfb, the network tests) through CTest, then the
# page's logic and browser tests through node's test runner. Then the native
# tests once more in sanitizer builds of their own trees: everything but the
# fuzzers (which carry their own) under AddressSanitizer with
# UndefinedBehaviorSanitizer in build-asan, and the rooms and transport with
# the network process tests under ThreadSanitizer in build-tsan. A sanitizer
# finding fails the test it happens in, and any report left behind fails the run.
#
# Two lanes run side by side, each on half the cores: the browser tests (each a
# chromium drawing in software, its GPU process about one core busy), and the
# native, logic and sanitizer stages in turn. The native lane's output is kept in
# tests/artifacts/logs/native-lane.log and printed once the browser lane is done.
#
#   SKARVEL_SANITIZERS="address thread" (the default), "address", or "" for none
set -uo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh || exit 1
bash tools/build.sh || exit 1

mkdir -p tests/artifacts/logs
status=0
failed=()   # "stage: what failed", printed again at the very end of the run

# stage <name> <command...>: runs it with its output also kept in
# tests/artifacts/logs/<name>.log, and on failure notes the stage with the names
# of its failing tests, so the last lines of a long run say what went wrong.
stage() {
  local name=$1 log="tests/artifacts/logs/$1.log"
  shift
  "$@" 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  if [ "$rc" -ne 0 ]; then
    status=1
    local which
    which=$( { sed -n '/tests FAILED:/,/^$/p' "$log" | grep -E '^[[:space:]]+[0-9]+ - '
               grep -E '^[[:space:]]*not ok [0-9]+ - ' "$log" | sed -E 's/^[[:space:]]*not ok [0-9]+ - //'
               grep -E '^[[:space:]]*✖ ' "$log" | sed -E 's/^[[:space:]]*✖ //'; } | sort -u | head -n 40)
    failed+=("$name (exit $rc)${which:+:
$(printf '%s\n' "$which" | sed 's/^[[:space:]]*/    /')}")
  fi
  return "$rc"
}

half=$(( $(nproc) / 2 )); [ "$half" -ge 1 ] || half=1

# Logic tests run side by side; browser tests each start a chromium drawing in
# software, so at most half the cores' worth of them run at once. Each stage of a
# browser test has its own bound (tests/browser/harness.js), far inside the limit per file.
mapfile -t node_tests < <(find tests tools -path '*/node_modules' -prune -o -path tests/browser -prune -o \
  \( -name '*.test.js' -o -name '*.test.mjs' \) -print | sort)
mapfile -t browser_tests < <(find tests/browser \( -name '*.test.js' -o -name '*.test.mjs' \) -print | sort)

# ---- the native lane: CTest, logic tests, the sound self-check, sanitizers ----

lane_log=tests/artifacts/logs/native-lane.log
lane_failed=tests/artifacts/logs/native-lane.failed
rm -f "$lane_failed"
(
stage ctest ctest --test-dir build --output-on-failure --parallel "$half"
if [ ${#node_tests[@]} -gt 0 ]; then
  t0=$SECONDS
  stage logic node --test --test-concurrency="$half" --test-timeout=600000 "${node_tests[@]}"
  echo "logic tests, $half at once: $((SECONDS - t0)) s"
fi


# The sound test renders offline beside other browsers; it once waited there for
# good. Eight at once, three times over, each run inside a minute.
stage sound bash tools/selfcheck-audio.sh

# ---- sanitizer builds ----

# The text of every sanitizer report a run left in the tree's report folder.
findings() {
  grep -rlE '^==[0-9]+==ERROR: [A-Za-z]+Sanitizer|^WARNING: ThreadSanitizer|^SUMMARY: [A-Za-z]+Sanitizer|: runtime error: ' \
    "$1/sanitizer-reports" 2>/dev/null
}

# sanitized <kind> <tree> <cmake options...> -- <ctest options...>
sanitized() {
  local kind=$1 tree=$2 ok=0 t0=$SECONDS reports=
  shift 2
  local configure=() tests=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do configure+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  tests=("$@")
  echo "== $kind sanitizer build in $tree"
  cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKARVEL_SANITIZE="$kind" "${configure[@]}" >/dev/null &&
    cmake --build "$tree" --parallel "$half" || ok=1
  local built=$((SECONDS - t0))
  if [ $ok -eq 0 ]; then
    rm -rf "$tree/sanitizer-reports" "$tree/ctest.log" && mkdir -p "$tree/sanitizer-reports"
    ctest --test-dir "$tree" --output-on-failure --parallel "$half" "${tests[@]}" 2>&1 | tee "$tree/ctest.log"
    [ "${PIPESTATUS[0]}" -eq 0 ] || ok=1
    # A report from a process whose status nobody looked at (a test's child, a
    # process stopped by a signal) fails the run too.
    reports=$(findings "$tree")
    if [ -n "$reports" ]; then
      ok=1
      echo "$kind sanitizer: reports in $tree/sanitizer-reports:"
      for f in $reports; do echo "--- $f"; head -n 60 "$f"; done
    fi
  fi
  if [ $ok -ne 0 ]; then
    status=1
    local which
    which=$(sed -n '/tests FAILED:/,/^$/p' "$tree/ctest.log" 2>/dev/null | grep -E '^[[:space:]]+[0-9]+ - ' | head -n 40)
    failed+=("$kind sanitizer: $([ $built -gt 0 ] && [ -f "$tree/ctest.log" ] && echo tests || echo build)${which:+:
$(printf '%s\n' "$which" | sed 's/^[[:space:]]*/    /')}${reports:+ (reports in $tree/sanitizer-reports)}")
  fi
  timings+=("$kind: built in ${built} s, tested in $((SECONDS - t0 - built)) s$([ $ok -eq 0 ] || echo ', FAILED')")
}

# ThreadSanitizer needs its runtime and an address space it can map; a
# toolchain or kernel without them is said so, not failed.
tsan_works() {
  local dir
  dir=$(mktemp -d) || return 1
  printf '#include <thread>\nint main(){int x=0;std::thread t([&]{x=1;});t.join();return x-1;}\n' >"$dir/t.cpp"
  local why
  why=$(c++ -std=c++20 -fsanitize=thread -o "$dir/t" "$dir/t.cpp" 2>&1 && "$dir/t" 2>&1) || {
    echo "ThreadSanitizer does not run here, so its build is left out: $(echo "$why" | head -n 3)"
    rm -rf "$dir"
    return 1
  }
  rm -rf "$dir"
}

timings=()
sanitizers=${SKARVEL_SANITIZERS-address thread}
t_all=$SECONDS
for kind in $sanitizers; do
  case $kind in
    address)
      # The real page's home-screen picture is compared with chromium's on
      # software rendering: a test of the page, too slow to reach the home
      # screen in an instrumented shell. The app on its real page still runs
      # here in app.start_failures. The start-up steps line on the game's page
      # waits for that home screen too; its fixture page runs here. So do the film
      # saved as a video and the squad's game, both flown on the game's page; the
      # rooms and links under them run here in app.squad_link and app.rooms_stress.
      # The picture-flip element is built uninstrumented (GStreamer loads it), so its
      # test holds no instrumented code of ours, only GStreamer and GLib, whose
      # library constructor keeps 16 KB to the end.
      sanitized address build-asan -- -E '_fuzz$|^app[.](real_page|boot_steps_game|film_video|squad_game)$|^VideoFlipPlugin[.]' ;;
    thread)
      if tsan_works; then
        # Only what has threads of its own: rooms, transport and the relay they talk to.
        sanitized thread build-tsan '-DSKARVEL_AREAS=src/room;src/net;src/relay;tests/net' -- -E '_fuzz$'
      fi ;;
    *) echo "SKARVEL_SANITIZERS: unknown sanitizer $kind"; status=1; failed+=("unknown sanitizer $kind") ;;
  esac
done
if [ -n "$sanitizers" ]; then
  echo "sanitizer builds and runs added $((SECONDS - t_all)) s:"
  printf '  %s\n' "${timings[@]}"
fi
# What failed in this lane, one entry per NUL-ended record, for the summary below.
[ ${#failed[@]} -gt 0 ] && printf '%s\0' "${failed[@]}" >"$lane_failed"
exit $status
) >"$lane_log" 2>&1 &
lane_pid=$!

# ---- the browser lane ----

if [ ${#browser_tests[@]} -gt 0 ]; then
  browsers=$half
  t0=$SECONDS
  stage browser node --test --test-concurrency="$browsers" --test-timeout=900000 "${browser_tests[@]}"
  echo "browser tests, $browsers at once: $((SECONDS - t0)) s"
fi

t0=$SECONDS
wait "$lane_pid" || status=1
echo "== the native lane (CTest, logic, sound, sanitizers), ended $((SECONDS - t0)) s after the browser lane:"
cat "$lane_log"
if [ -s "$lane_failed" ]; then
  mapfile -d '' -t lane_failures <"$lane_failed"
  failed+=("${lane_failures[@]}")
  status=1
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "== FAILED:"
  printf '  %s\n' "${failed[@]}"
else
  echo "== every stage passed"
fi
exit $status
