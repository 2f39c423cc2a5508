#!/bin/sh
# The archive a Windows user downloads: the two files and a text for its user, with the line
# ends Notepad reads everywhere, and nothing in it for builders or a picture it lacks.
set -eu
cmake=$1 archive=$2
cpack -G ZIP >/dev/null
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
(cd "$dir" && "$cmake" -E tar xf "$archive")
listing=$(cd "$dir" && ls | sort | tr '\n' ' ')
[ "$listing" = "README.txt Velloran.exe WENDREL.DLL " ] || { echo "archive holds: $listing"; exit 1; }
text=$dir/README.txt
grep -q 'Start Hook' "$text" || { echo "README.txt does not say how to use it"; exit 1; }
[ "$(grep -c "$(printf '\r')\$" "$text")" -eq "$(wc -l <"$text")" ] ||
    { echo "README.txt lines do not all end in CR LF"; exit 1; }
if grep -qiE '\.png|apt-get|cmake|scripts/' "$text"; then
    echo "README.txt speaks to builders or names a picture"
    exit 1
fi
