#!/bin/sh
# Builds the program and runs every test (offscreen; no display needed).
set -e
cd "$(dirname "$0")/.."
scripts/build.sh
cd build
QT_QPA_PLATFORM=offscreen ctest -j"$(nproc)" --output-on-failure --timeout 600
