#!/usr/bin/env bash
# Configures and builds RAVLO into ./build (or $RAVLO_BUILD_DIR); arguments name
# the targets to build (default: everything, tests and benchmarks included).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${RAVLO_BUILD_DIR:-$ROOT/build}
# ccache, when installed, keeps rebuilds of unchanged sources (and other build folders) short.
LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${LAUNCHER[@]}" ${RAVLO_CMAKE_ARGS:-} >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$BUILD" -j"$(nproc)" --target "$@"
else
  cmake --build "$BUILD" -j"$(nproc)"
fi
