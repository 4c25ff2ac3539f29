#!/usr/bin/env bash
# Installs the Debian packages StockDesk needs to build, run and test (LibreOffice reads back the
# grid exports in a test, as a Chinese spreadsheet user would; Qt's Chinese translation makes its own
# file dialogs and edit menus speak Chinese; libxlsxwriter writes the .xlsx export; FreeXL and minizip read
# the .xls and .xlsx workbooks of the base-data import). Skips apt when all are present.
set -euo pipefail
PKGS=(cmake ninja-build g++ pkg-config qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql libsqlite3-dev
      libpq-dev postgresql nettle-dev xvfb xauth xdotool imagemagick poppler-utils fonts-noto-cjk
      libreoffice-calc-nogui locales qt6-translations-l10n libxlsxwriter-dev
      libfreexl-dev libminizip-dev)
missing=()
# cpack reads the Debian package's library dependencies with dpkg-shlibdeps.
PKGS+=(dpkg-dev)
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
