#!/usr/bin/env bash
# Set-up, build, then start the stand-in host on the demo company data file.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh build
exec build/out/TallexHost "$@"
