#!/usr/bin/env bash
# Makes the manual's pictures (res/help/images/*.png) from the real windows on Qt's offscreen
# platform. Needs a configured build in build/ (scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target ui_screenshots_test cycle_window_test
mkdir -p res/help/images
QT_QPA_PLATFORM=offscreen QUORVEL_SCREENSHOT_DIR="$PWD/res/help/images" build/bin/ui_screenshots_test
# The main window after a few passes of the demo well, from the full Start -> passes -> Stop test.
QT_QPA_PLATFORM=offscreen QUORVEL_SCREENSHOT="$PWD/res/help/images/main-window-passes.png" \
  build/bin/cycle_window_test --gtest_filter='*StartPassesOnEveryTick*'
ls -l res/help/images
