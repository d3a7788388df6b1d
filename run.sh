#!/usr/bin/env bash
# Set-up, build, then start the stand-in host on the demo company data file, reached through the
# host's data source "TALLEX2" (registered on the demo file when it is missing). Extra arguments go
# to the host, for example: ./run.sh --snap host.png   or   ./run.sh --call GetFieldValue SysInfo Name_E ""
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh build
PRODUCT="$PWD/build/out/product"
exec build/out/TallexHost --dsn TALLEX2 --fallback "$PRODUCT/Files/DEMO.MDB" --product "$PRODUCT" "$@"
