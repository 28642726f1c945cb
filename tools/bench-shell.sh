#!/usr/bin/env bash
# Benchmarks of the desktop shell; prints figures, asserts nothing.
#   - time from exec to the window being mapped (under a virtual display);
#   - time to serve every embedded asset once, against `brotli -d` of the same streams.
# Usage: tools/bench-shell.sh [build-dir]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -x "$build/src/main/skarvel" ] || { echo "build first: $build/src/main/skarvel is missing" >&2; exit 1; }
now_ms() { date +%s%3N; }

work=$(mktemp -d)
cleanup() { [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

# The real page once it has its entry file, the fixture page until then.
app="$build/src/main/skarvel"
[ -f page/index.html ] || app="$build/tests/app/skarvel-fixture"
echo "app: $app"

exec 3< <(Xvfb -displayfd 4 -screen 0 1920x1080x24 -nolisten tcp 4>&1 >/dev/null 2>&1 & echo "pid $!")
read -r _ xvfb <&3
read -r number <&3
export DISPLAY=":$number"
env_for_app=(HOME="$work/home" XDG_RUNTIME_DIR="$work/run" GDK_BACKEND=x11 NO_AT_BRIDGE=1 LIBGL_ALWAYS_SOFTWARE=1)
[ "$(id -u)" -eq 0 ] && env_for_app+=(WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1)
mkdir -p "$work/home" "$work/run"; chmod 700 "$work/run"

times=()
for run in 1 2 3 4 5; do
  start=$(now_ms)
  setsid env "${env_for_app[@]}" dbus-run-session -- "$app" >/dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --name '^Skarvel$' >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || { echo "the app ended before its window mapped" >&2; exit 1; }
    [ $(( $(now_ms) - start )) -lt 30000 ] || { echo "no window after 30 s" >&2; exit 1; }
    sleep 0.005
  done
  times+=($(( $(now_ms) - start )))
  kill -- -"$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
  until ! xdotool search --name '^Skarvel$' >/dev/null 2>&1; do sleep 0.01; done
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "exec to window mapped: median ${sorted[2]} ms (runs: ${times[*]} ms)"

mkdir -p "$work/streams"
"$build/src/main/skarvel-bench-assets" "$work/streams"
count=$(ls "$work/streams" | wc -l)
start=$(now_ms)
(cd "$work/streams" && brotli -d -f -k -- *.br)
one=$(( $(now_ms) - start ))
echo "brotli -d of the same $count streams, one process: $one ms"
