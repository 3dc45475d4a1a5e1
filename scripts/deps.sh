#!/bin/sh
# Installs the Debian packages the program and its tests need, skipping those
# already present: a second run makes no apt-get call at all. Safe to run again.
#
# Every name below must be a real package, not a name another package provides
# (apt-get accepts those, but dpkg never lists them as installed, so every run
# would install again); the check after the install refuses such a name.
set -e
PACKAGES="build-essential cmake ninja-build ccache pkg-config git
 qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-charts-dev
 qt6-serialport-dev libqt6opengl6-dev libqt6svg6 libgl-dev qt6-translations-l10n qt6-multimedia-dev
 libxlsxwriter-dev libminizip-dev libfreexl-dev libzint-dev libcurl4-openssl-dev libssl-dev
 libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
 fonts-noto-cjk fonts-wqy-microhei sqlite3 poppler-utils xdg-utils"

missing_packages() {
  for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || printf ' %s' "$p"
  done
}

missing=$(missing_packages)
if [ -n "$missing" ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing:$missing"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
  still=$(missing_packages)
  if [ -n "$still" ]; then
    echo "scripts/deps.sh: still not installed after apt-get:$still" >&2
    echo "  (a name that only another package provides? list the real package instead)" >&2
    exit 1
  fi
fi
