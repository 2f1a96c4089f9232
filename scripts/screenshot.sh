#!/usr/bin/env bash
# Renders the main window and the about box to docs/window.png and
# docs/about.png. Needs no display: Qt draws off screen.
#   scripts/screenshot.sh [BUILD_DIR]     (BUILD_DIR defaults to build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

scripts/install-packages.sh
cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target orrindale-screenshot --parallel "$(nproc)"
mkdir -p docs
QT_QPA_PLATFORM=offscreen "$build/app/orrindale-screenshot" docs/window.png docs/about.png
echo "Wrote $(pwd)/docs/window.png and $(pwd)/docs/about.png"
