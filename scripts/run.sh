#!/usr/bin/env bash
# Sets up and starts RAVLO on the embedded SQLite database with demo data.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${RAVLO_BUILD_DIR:-$ROOT/build}
"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/build.sh" ravlo ravloctl
echo
echo "Demo data (the demo log-ins get new passwords on every start):"
"$BUILD/ravloctl" demo
echo
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: start RAVLO from a desktop session with $BUILD/ravlo"
  exit 0
fi
exec "$BUILD/ravlo"
