#!/usr/bin/env bash
# Runs one Windows program under Wine in the project's prefix (the cross build's test emulator).
source "$(dirname "$0")/wine-env.sh"
exec wine "$@"
