#!/usr/bin/env bash
# The book's model-based test with fresh random seeds for as long as asked:
#   tools/soak-book.sh MINUTES [BUILD_DIR]
# A failure prints its seed and commands; GB_MODEL_SEED=n replays one seed.
set -euo pipefail
minutes="${1:-10}"
build="${2:-$(dirname "$0")/../build-test}"
export QT_QPA_PLATFORM=offscreen GB_MODEL_MINUTES="$minutes"
export QTEST_FUNCTION_TIMEOUT=$(( (minutes * 60 + 300) * 1000 ))
exec "$build/tests/tst_bookmodel" freshSeedsForAWhile
