#!/usr/bin/env bash
# The run command's build with nothing left to build (scripts/build.sh, as a start after the first runs it) must
# print nothing. Then its start (scripts/start.sh) in a home of its own, with no display and no session bus, as on
# a fresh machine: the application must start, show its sign-in screen and end, and the terminal show nothing but
# the demo's own French lines (the probe says so when the application does not run on its allocator). Debug lines
# are left out of the build the run command makes; the tests' build keeps them, so they are turned off here as
# that build has them. Given the build folder and the probe library; the demo's ports are any free ones, so that
# a demo already running is left alone.
set -uo pipefail
build_dir=$1
probe=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
out="$home/terminal.txt"

BUILD_DIR="$build_dir" BUILD_TARGETS="quarnet_mobile demo_api" "$root/scripts/build.sh" > "$out" 2>&1
status=$?
if [ "$status" -ne 0 ] || [ -s "$out" ]; then
  echo "La construction sans rien à construire a fini avec le code $status ; terminal :"
  cat "$out"
  exit 1
fi
# A sanitizer's runtime must come before every other library: in a sanitizer's build it is preloaded first.
runtime=$(ldd "$build_dir/host/quarnet_mobile" 2>/dev/null | awk '/lib(asan|tsan)\.so/ { print $3; exit }')
preload=${runtime:+$runtime:}$probe
env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR -u QT_QPA_PLATFORM \
  -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME HOME="$home" TMPDIR="$home" \
  BUILD_DIR="$build_dir" DEMO_PORT=0 DEMO_PRINTER_PORT=0 ZELVORA_APP_PRELOAD="$preload" \
  QT_LOGGING_RULES="*.debug=false" \
  timeout -k 10 280 "$root/scripts/start.sh" > "$out" 2>&1
status=$?

# The demo's own lines, and the notice of the virtual screen; nothing else.
unexpected=$(grep -v -E '^(API de démonstration sur |Compte : |Imprimante de ticket \(réseau\) : |État de la démonstration : |Aucun écran graphique : )' "$out")
if [ "$status" -ne 0 ] || [ -n "$unexpected" ]; then
  echo "La commande de lancement a fini avec le code $status ; terminal :"
  cat "$out"
  exit 1
fi
echo "Terminal du lancement :"
cat "$out"
