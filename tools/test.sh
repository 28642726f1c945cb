#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the native tests
# (GoogleTest, the app under Xvfb, the network tests) through CTest, then the
# page's logic and browser tests through node's test runner.
set -uo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh || exit 1
bash tools/build.sh || exit 1

mkdir -p tests/artifacts
status=0
ctest --test-dir build --output-on-failure --parallel "$(nproc)" || status=1

mapfile -t node_tests < <(find tests tools -path '*/node_modules' -prune -o \
  \( -name '*.test.js' -o -name '*.test.mjs' \) -print | sort)
if [ ${#node_tests[@]} -gt 0 ]; then
  node --test "${node_tests[@]}" || status=1
fi
exit $status
