#!/usr/bin/env bash
# Installs every Debian package needed to build, run and test the application.
# Non-interactive and idempotent: returns quickly when everything is present.
# `scripts/install-deps.sh thread-sanitizer-qt` also installs what building Qt with ThreadSanitizer needs
# (scripts/sanitizers.sh thread asks for it); the plain install does not.
set -euo pipefail

PACKAGES=(
  build-essential g++ cmake ninja-build ccache pkg-config git clang-format mawk
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  libqt6sql6-sqlite qt6-translations-l10n qt6-image-formats-plugins
  libqt6opengl6-dev qt6-charts-dev qt6-connectivity-dev qt6-speech-dev qt6-httpserver-dev
  qt6-declarative-dev qt6-websockets-dev qt6-svg-dev
  qcoro-qt6-dev qtkeychain-qt6-dev
  libzint-dev libzbar-dev libpoppler-qt6-dev libquazip1-qt6-dev libcups2-dev
  libsqlite3-dev libbenchmark-dev libgl-dev libxkbcommon-dev zlib1g-dev libjemalloc-dev
  speech-dispatcher espeak-ng
  dbus dbus-x11 gnome-keyring libsecret-tools
  fonts-dejavu-core xvfb xauth
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine wine64
)
if [ "${1:-}" = thread-sanitizer-qt ]; then
  # Debian's own Qt sources are fetched with curl and unpacked with dpkg-source; the rest are the libraries
  # Debian links its Qt with, named even where the plain list happens to pull them in.
  PACKAGES+=(curl dpkg-dev libdbus-1-dev libsctp-dev libicu-dev libssl-dev libglib2.0-dev libpcre2-dev
    libfontconfig-dev libfreetype-dev libjpeg-dev libpng-dev)
fi

# One dpkg-query for the whole list: a machine that has everything makes no apt call at all.
declare -A installed=()
while read -r name status; do
  [ "$status" = "installed" ] && installed[${name%%:*}]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# dpkg's sync after every unpacked file is much of a first install's time. The price: after a power cut
# during the install, the packages being unpacked must be reinstalled (apt-get install --reinstall).
$SUDO apt-get install -y -qq --no-install-recommends -o Dpkg::Options::=--force-unsafe-io "${missing[@]}"
