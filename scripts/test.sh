#!/usr/bin/env bash
# Installs what is missing, builds, starts a private MariaDB server and runs every
# test on SQLite and on MariaDB.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${RAVLO_BUILD_DIR:-$ROOT/build}
"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/build.sh"
SERVER_DIR=$(mktemp -d /tmp/ravlo-mariadb.XXXXXX)
trap '"$ROOT/scripts/mariadb-test-server.sh" stop "$SERVER_DIR"' EXIT
eval "$("$ROOT/scripts/mariadb-test-server.sh" start "$SERVER_DIR")"
cd "$BUILD"
ctest --output-on-failure -j2 "$@"
