#!/usr/bin/env bash
# Installs what is missing, builds the sanitized debug flavour and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" debug
export QT_QPA_PLATFORM=offscreen
cd "$root/build/debug"
ctest --output-on-failure --parallel "$(nproc)" "$@"
