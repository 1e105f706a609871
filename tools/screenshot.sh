#!/usr/bin/env bash
# Starts Gearbook under a virtual X server and writes a screenshot.
#   tools/screenshot.sh [PROGRAM_FOLDER] [OUT.png] [SECONDS]
# PROGRAM_FOLDER holds (or gets) the program's data folder; by default a scratch folder with
# a copy of build/src/gearbook. Needs xvfb and imagemagick.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
folder="${1:-$(mktemp -d)}"
out="${2:-screenshot.png}"
wait="${3:-4}"
mkdir -p "$folder"
for f in gearbook hints.txt; do
    [ -e "$folder/$f" ] || cp "$here/build/src/$f" "$folder/"
done
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x860x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
DISPLAY=$display "$folder/gearbook" >/dev/null 2>&1 &
app=$!
sleep "$wait"
DISPLAY=$display import -window root "$out"
kill $app 2>/dev/null || true
echo "wrote $out (program folder $folder)"
