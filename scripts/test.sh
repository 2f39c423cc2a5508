#!/usr/bin/env bash
# Builds everything and runs every test under Wine, inside one virtual display and one
# persistent wineserver.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

prepare_headless_session
cd "$BUILD_DIR"
ctest --output-on-failure --timeout 300 "$@"
