#!/usr/bin/env bash
# Configures and builds one flavour: "release" (the program) or "debug" (tests,
# with AddressSanitizer and UndefinedBehaviorSanitizer).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
flavour="${1:-release}"
shift || true
build="$root/build/$flavour"

case "$flavour" in
  release) args=(-DCMAKE_BUILD_TYPE=Release -DZANDREL_SANITIZE=OFF -DZANDREL_TESTS=OFF) ;;
  # Benchmarks time the release flavour only.
  debug)   args=(-DCMAKE_BUILD_TYPE=Debug -DZANDREL_SANITIZE=ON -DZANDREL_BENCH=OFF) ;;
  *) echo "unknown flavour: $flavour" >&2; exit 2 ;;
esac

export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
# Units built with a precompiled header are cached only with these.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja "${args[@]}" "$@"
fi
cmake --build "$build" --parallel "$(nproc)"
