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
# While the browser tests run (each a chromium drawing in software), the logic
# tests and the two sanitizer builds run beside them at the lowest priority, so
# they take only what the browsers leave idle; their output is kept in
# tests/artifacts/logs/beside.log and printed after the browser tests. The
# sanitizer trees' tests run once both are done, on every core.
#
#   SKARVEL_SANITIZERS="address thread" (the default), "address", or "" for none
set -uo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh || exit 1
bash tools/build.sh || exit 1

mkdir -p tests/artifacts/logs
rm -f tests/artifacts/logs/ctest.why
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

# Why each failing CTest test of a tree failed, in a few lines: the run's last lines are
# often all that is kept of it, and the test's own output is far above them.
ctest_why() {
  local tree=$1 log="$1/Testing/Temporary/LastTest.log" name
  [ -f "$tree/Testing/Temporary/LastTestsFailed.log" ] && [ -f "$log" ] || return 0
  while IFS=: read -r _ name; do
    [ -n "$name" ] || continue
    echo "    $name:"
    awk -v n="$name" '$0 ~ ("Testing: " n "$") { on = 1; next } on && $0 ~ ("^\"" n "\" end time") { exit } on' "$log" |
      grep -E 'stage "|Error|error:|assert|[Ff]ailed|not done|[Tt]imeout|✖|^not ok' | grep -vE '^Test (Failed|time)' |
      tail -n 12 | cut -c1-400 | sed 's/^/      /'
  done <"$tree/Testing/Temporary/LastTestsFailed.log"
}

stage ctest ctest --test-dir build --output-on-failure --parallel "$(nproc)" || ctest_why build >tests/artifacts/logs/ctest.why

# The sound test renders offline beside other browsers; it once waited there for
# good. Eight at once, three times over, each run inside a minute.
stage sound bash tools/selfcheck-audio.sh

mapfile -t node_tests < <(find tests tools -path '*/node_modules' -prune -o -path tests/browser -prune -o \
  \( -name '*.test.js' -o -name '*.test.mjs' \) -print | sort)
mapfile -t browser_tests < <(find tests/browser \( -name '*.test.js' -o -name '*.test.mjs' \) -print | sort)

# The text of every sanitizer report a run left in the tree's report folder.
findings() {
  grep -rlE '^==[0-9]+==ERROR: [A-Za-z]+Sanitizer|^WARNING: ThreadSanitizer|^SUMMARY: [A-Za-z]+Sanitizer|: runtime error: ' \
    "$1/sanitizer-reports" 2>/dev/null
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

# The sanitizer trees: <kind> <tree> <cmake options...>, and the tests each runs.
sanitizers=${SKARVEL_SANITIZERS-address thread}
declare -A san_tree san_configure san_tests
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
      san_tree[address]=build-asan; san_configure[address]=''
      san_tests[address]='_fuzz$|^app[.](real_page|boot_steps_game|film_video|squad_game)$|^VideoFlipPlugin[.]' ;;
    thread)
      # Only what has threads of its own: rooms, transport and the relay they talk to.
      san_tree[thread]=build-tsan; san_configure[thread]='-DSKARVEL_AREAS=src/room;src/net;src/relay;tests/net'
      san_tests[thread]='_fuzz$' ;;
    *) echo "SKARVEL_SANITIZERS: unknown sanitizer $kind"; status=1; failed+=("unknown sanitizer $kind") ;;
  esac
done

# ---- beside the browser tests: logic tests and sanitizer builds ----

beside_log=tests/artifacts/logs/beside.log
beside_failed=tests/artifacts/logs/beside.failed
rm -f "$beside_failed"
for kind in "${!san_tree[@]}"; do rm -f "${san_tree[$kind]}/.built"; done
san_kinds=()
for kind in $sanitizers; do [ -n "${san_tree[$kind]:-}" ] && san_kinds+=("$kind"); done
(
  renice -n 19 -p "$BASHPID" >/dev/null 2>&1
  status=0 failed=()
  half=$(( $(nproc) / 2 )); [ "$half" -ge 1 ] || half=1
  if [ ${#node_tests[@]} -gt 0 ]; then
    t0=$SECONDS
    stage logic node --test --test-concurrency="$half" --test-timeout=600000 "${node_tests[@]}"
    echo "logic tests, $half at once: $((SECONDS - t0)) s"
  fi
  for kind in "${san_kinds[@]}"; do
    tree=${san_tree[$kind]}
    if [ "$kind" = thread ] && ! tsan_works; then continue; fi
    t0=$SECONDS
    echo "== $kind sanitizer build in $tree"
    configure=()
    [ -n "${san_configure[$kind]}" ] && configure=("${san_configure[$kind]}")
    if cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKARVEL_SANITIZE="$kind" "${configure[@]}" >/dev/null &&
      cmake --build "$tree" --parallel "$(nproc)"; then
      echo "ok $((SECONDS - t0))" >"$tree/.built"
    else
      echo "failed $((SECONDS - t0))" >"$tree/.built"
    fi
  done
  [ ${#failed[@]} -gt 0 ] && printf '%s\0' "${failed[@]}" >"$beside_failed"
  exit $status
) >"$beside_log" 2>&1 &
beside_pid=$!

# ---- the browser tests ----

# Browser tests each start a chromium drawing in software, so at most half the cores'
# worth of them run at once. Each stage of a browser test has its own bound
# (tests/browser/harness.js), far inside the limit per file.
if [ ${#browser_tests[@]} -gt 0 ]; then
  browsers=$(( $(nproc) / 2 )); [ "$browsers" -ge 1 ] || browsers=1
  t0=$SECONDS
  stage browser node --test --test-concurrency="$browsers" --test-timeout=900000 "${browser_tests[@]}"
  echo "browser tests, $browsers at once: $((SECONDS - t0)) s"
fi

t0=$SECONDS
wait "$beside_pid" || status=1
echo "== beside the browser tests (logic tests, sanitizer builds), done $((SECONDS - t0)) s after them:"
cat "$beside_log"
if [ -s "$beside_failed" ]; then
  mapfile -d '' -t beside_failures <"$beside_failed"
  failed+=("${beside_failures[@]}")
  status=1
fi

# ---- the sanitizer trees' tests ----

timings=()
t_all=$SECONDS
for kind in "${san_kinds[@]}"; do
  tree=${san_tree[$kind]}
  [ -f "$tree/.built" ] || continue   # ThreadSanitizer not runnable here
  read -r built_ok built_s <"$tree/.built"
  ok=0 reports= t0=$SECONDS
  if [ "$built_ok" = ok ]; then
    rm -rf "$tree/sanitizer-reports" "$tree/ctest.log" && mkdir -p "$tree/sanitizer-reports"
    ctest --test-dir "$tree" --output-on-failure --parallel "$(nproc)" -E "${san_tests[$kind]}" 2>&1 | tee "$tree/ctest.log"
    [ "${PIPESTATUS[0]}" -eq 0 ] || ok=1
    # A report from a process whose status nobody looked at (a test's child, a
    # process stopped by a signal) fails the run too.
    reports=$(findings "$tree")
    if [ -n "$reports" ]; then
      ok=1
      echo "$kind sanitizer: reports in $tree/sanitizer-reports:"
      for f in $reports; do echo "--- $f"; head -n 60 "$f"; done
    fi
  else
    ok=1
  fi
  if [ $ok -ne 0 ]; then
    status=1
    which=$(sed -n '/tests FAILED:/,/^$/p' "$tree/ctest.log" 2>/dev/null | grep -E '^[[:space:]]+[0-9]+ - ' | head -n 40)
    failed+=("$kind sanitizer: $([ "$built_ok" = ok ] && echo tests || echo build)${which:+:
$(printf '%s\n' "$which" | sed 's/^[[:space:]]*/    /')}${reports:+ (reports in $tree/sanitizer-reports)}")
  fi
  timings+=("$kind: built in ${built_s} s beside the browsers, tested in $((SECONDS - t0)) s$([ $ok -eq 0 ] || echo ', FAILED')")
done
if [ ${#timings[@]} -gt 0 ]; then
  echo "sanitizer tests added $((SECONDS - t_all)) s:"
  printf '  %s\n' "${timings[@]}"
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "== FAILED:"
  printf '  %s\n' "${failed[@]}"
  if [ -s tests/artifacts/logs/ctest.why ]; then
    echo "== why the CTest tests failed (their whole output is in tests/artifacts/logs/ctest.log):"
    cat tests/artifacts/logs/ctest.why
  fi
else
  echo "== every stage passed"
fi
exit $status
