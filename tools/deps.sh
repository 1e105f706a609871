#!/usr/bin/env bash
# Installs the Debian 12 packages Gearbook needs that are not installed yet.
#   tools/deps.sh          what building and running the program needs
#   tools/deps.sh --test   and what the test suite needs besides
set -euo pipefail

pkgs=(build-essential cmake ninja-build pkg-config
      qt6-base-dev qt6-charts-dev qt6-svg-dev libqt6opengl6-dev libgl-dev
      qt6-qpa-plugins fonts-liberation libgraphicsmagick++1-dev libssl-dev libxxhash-dev)
if [ "${1:-}" = "--test" ]; then
    # independent dBASE readers the tests compare against, and the benchmark's reference
    # and poppler-utils (pdftotext, pdfinfo) to read back the PDF files of reports, and
    # graphicsmagick (gm identify) to read back the picture files written, and linkchecker to
    # follow every link of the HTML report sites written, and xxhash (xxh128sum) to read back
    # the checksum list of a backup
    pkgs+=(python3 python3-dbfread libdbd-xbase-perl sqlite3 xvfb xauth clang libclang-rt-14-dev poppler-utils
           graphicsmagick linkchecker xxhash)
fi

missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
