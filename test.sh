#!/usr/bin/env bash
# Set-up, build, then every test through ctest. The exit code is the result.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh build
export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure -j"$(nproc)" --timeout 600
