#!/usr/bin/env bash
# Installs what is missing, builds, and shows the report of a sample login record.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
build/release/bin/vostrel-sample-report
