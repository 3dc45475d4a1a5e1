#!/bin/sh
# Installs the Debian packages the program and its tests need, skipping those
# already present. Safe to run again.
set -e
PACKAGES="build-essential cmake ninja-build ccache pkg-config git
 qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-charts-dev
 libqt6serialport6-dev libqt6opengl6-dev libqt6svg6 libgl-dev qt6-multimedia-dev
 libxlsxwriter-dev libminizip-dev libzint-dev libcurl4-openssl-dev libssl-dev
 libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
 fonts-noto-cjk sqlite3 poppler-utils xdg-utils"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing:$missing"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
fi
