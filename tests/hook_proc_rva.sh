#!/bin/sh
# Writes a header with the place of the hook procedure in an unstripped WENDREL.DLL, relative to
# the library's base: the stripped copy that ships has the same layout, and no symbols.
set -eu
nm=$1 objdump=$2 dll=$3 out=$4
base=$("$objdump" -p "$dll" | awk '$1 == "ImageBase" {print $2}')
address=$("$nm" "$dll" | awk '$3 == "_CBTHookProc@12" {print $1}')
if [ -z "$base" ] || [ -z "$address" ]; then
    echo "no hook procedure found in $dll" >&2
    exit 1
fi
mkdir -p "$(dirname "$out")"
printf '#pragma once\n// Made by the build from %s.\ninline constexpr unsigned long kHookProcedureRva = 0x%x;\n' \
    "$(basename "$dll")" $((0x$address - 0x$base)) >"$out"
