#!/usr/bin/env bash
# Makes the manual's pictures (res/help/images/*.png) from the real windows on Qt's offscreen
# platform. Needs a configured build in build/ (scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target ui_screenshots_test
mkdir -p res/help/images
QT_QPA_PLATFORM=offscreen QUORVEL_SCREENSHOT_DIR="$PWD/res/help/images" build/bin/ui_screenshots_test
ls -l res/help/images
