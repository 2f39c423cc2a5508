#!/usr/bin/env bash
# Builds everything and runs the benchmarks and soak tests under the same virtual display and
# wineserver as the tests; prints one table of figures (medians of three runs), then the soak
# figures. `bash scripts/bench.sh quick` takes one run per figure.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

prepare_headless_session
wine "$BIN_DIR/bench_driver.exe" "$@" 2>/dev/null | sed -u 's/\r$//'
