#!/usr/bin/env bash
# Installs what is missing, builds Gearbook and starts it. Its data folder is the folder
# "DATA" beside the program (build/DATA), made on the first start.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGB_TESTS=OFF -DGB_BENCH=OFF
cmake --build build --target gearbook gbdbf
exec build/gearbook
