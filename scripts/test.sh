#!/usr/bin/env bash
# Installs what is missing, builds, starts a private MariaDB server and runs every
# test on SQLite and on MariaDB. With --sanitize (first argument) the same suite
# runs once more, built with AddressSanitizer and UndefinedBehaviorSanitizer in a
# build folder of its own ($BUILD-sanitize).
set -euo pipefail
SANITIZE=0
if [ "${1:-}" = "--sanitize" ]; then
  SANITIZE=1
  shift
fi
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${RAVLO_BUILD_DIR:-$ROOT/build}
"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/build.sh"
SERVER_DIR=$(mktemp -d /tmp/ravlo-mariadb.XXXXXX)
trap '"$ROOT/scripts/mariadb-test-server.sh" stop "$SERVER_DIR"' EXIT
eval "$("$ROOT/scripts/mariadb-test-server.sh" start "$SERVER_DIR")"
(cd "$BUILD" && ctest --output-on-failure -j2 "$@")

if [ "$SANITIZE" = 1 ]; then
  echo "== Once more under AddressSanitizer and UndefinedBehaviorSanitizer"
  RAVLO_BUILD_DIR="$BUILD-sanitize" RAVLO_CMAKE_ARGS="-DRAVLO_SANITIZE=ON -DRAVLO_BENCH=OFF" "$ROOT/scripts/build.sh"
  # Leaks are not checked: Qt, fontconfig and libmariadb keep allocations for the
  # life of the process by design. Any other report fails the test it happens in.
  export ASAN_OPTIONS=detect_leaks=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  (cd "$BUILD-sanitize" && ctest --output-on-failure -j2 "$@")
fi
