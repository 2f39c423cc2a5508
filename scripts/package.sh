#!/usr/bin/env bash
# Builds the release archive a Windows user downloads: Velloran.exe, WENDREL.DLL and the README.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages
build_project
(cd "$BUILD_DIR" && cpack -G ZIP >/dev/null)
echo "Release archive: $BUILD_DIR/Velloran-1.0.0-win32.zip"
