#!/usr/bin/env bash
# Installs what is missing, builds Gearbook and starts it. The program is build/src/gearbook;
# its data folder is build/src/DATA, made on the first start. Arguments go to the program
# (--quit-after-start: start, show the first page and end; for scripts and CI).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGB_TESTS=OFF -DGB_BENCH=OFF >/dev/null
cmake --build build --target gearbook
exec build/src/gearbook "$@"
