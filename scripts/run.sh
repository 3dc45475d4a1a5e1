#!/bin/sh
# Builds the program and starts it from its program folder.
set -e
cd "$(dirname "$0")/.."
scripts/build.sh
exec build/program/shopmanage
