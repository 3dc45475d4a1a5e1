#!/bin/sh
# Builds the program and starts it from its program folder.
set -e
cd "$(dirname "$0")/.."
scripts/build.sh
# The shop's data lives in the program folder: a clean rebuild (removing build/) erases it.
echo "The shop's data (dbOffice.db, filename.ini) is kept in $(pwd)/build/program/: removing build/ erases it; back it up first." >&2
exec build/program/shopmanage
