#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the application need.
# Idempotent: only missing packages are installed, and apt is not touched when none are.
set -euo pipefail

PACKAGES=(
  # build
  build-essential clang lld cmake ninja-build ccache pkg-config git ca-certificates python3
  # Qt 6 and QML modules
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools qt6-svg-dev
  qt6-httpserver-dev qt6-websockets-dev qt6-l10n-tools libqt6svg6
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-templates qml6-module-qtquick-window qml6-module-qtqml
  qml6-module-qtqml-workerscript qml6-module-qtquick-dialogs qml6-module-qtquick-shapes
  qml6-module-qt5compat-graphicaleffects qml6-module-qt-labs-platform qml6-module-qtqml-models
  qml6-module-qt-labs-folderlistmodel
  qt6-qpa-plugins libqt6network6
  # async
  qcoro-qt6-dev
  # database, crypto, text, printing, codes, secrets
  libsqlite3-dev sqlite3 libssl-dev openssl libicu-dev libcups2-dev libzint-dev libsecret-1-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev zbar-tools
  xvfb xauth x11-utils libgl1-mesa-dri dbus dbus-x11 gnome-keyring cups cups-bsd fonts-dejavu-core
  libxcb1-dev libxcb-xtest0-dev libpng-dev
  # the end-to-end test reads the window over the accessibility bus and types into it
  at-spi2-core xdotool
  # the application font; the toolkit's own texts in Russian
  fonts-inter qt6-translations-l10n
)

# A sanitized build (make ... SANITIZE=...): clang's sanitizer run-times, and the symbolizer that
# names the lines of their reports.
if [ "${1:-}" = sanitize ]; then
  PACKAGES+=(libclang-rt-dev llvm)
fi

# One query for all of them: one dpkg-query per package took seconds of every `make`.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null \
  | awk '/ install ok installed$/ { print $1 }' || true)
missing=()
for p in "${PACKAGES[@]}"; do
  [[ $'\n'"$installed"$'\n' == *$'\n'"$p"$'\n'* ]] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
