#!/usr/bin/env bash
# Starts the demo API on loopback and the application built in $BUILD_DIR against it: the run command's second
# half, once its build is done (account and password are printed at start).
# Without a running Secret Service, one is started for the application: a private D-Bus session with
# gnome-keyring, unlocked with a password generated on first use and kept in a file only you can read.
# ZELVORA_APP_PRELOAD, when set, is loaded into the application alone (the run command's own test).
set -euo pipefail
cd "$(dirname "$0")/.."
DEMO_PORT=${DEMO_PORT:-8765}
DEMO_PRINTER_PORT=${DEMO_PRINTER_PORT:-9100}
BUILD_DIR=${BUILD_DIR:-build-demo}

if [ "${1:-}" != "--in-session" ]; then
  # The folder of this user's runtime files, which Qt and the session bus expect: made when the system gave
  # none, as Qt itself would, so that neither says so on the terminal.
  if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR="${TMPDIR:-/tmp}/runtime-$(id -u)"
    mkdir -p -m 700 "$XDG_RUNTIME_DIR" 2>/dev/null || true
    # A folder of that name that is a link or someone else's is never used: the session's sockets would be
    # theirs to reach.
    if [ -L "$XDG_RUNTIME_DIR" ] || [ ! -d "$XDG_RUNTIME_DIR" ] || [ ! -O "$XDG_RUNTIME_DIR" ]; then
      XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/runtime-XXXXXX")
    fi
    chmod 700 "$XDG_RUNTIME_DIR"
    export XDG_RUNTIME_DIR
  fi
  if ! scripts/secret-service-running.sh; then
    exec dbus-run-session --dbus-daemon="$PWD/scripts/dbus-daemon-quiet.sh" -- "$PWD/scripts/start.sh" --in-session
  fi
else
  secrets_dir="${XDG_DATA_HOME:-$HOME/.local/share}/zelvora"
  password_file="$secrets_dir/keyring-password"
  (umask 077 && mkdir -p "$secrets_dir" && [ -s "$password_file" ] || head -c 32 /dev/urandom | base64 > "$password_file")
  chmod 600 "$password_file"
  gnome-keyring-daemon --unlock --components=secrets < "$password_file" > /dev/null
fi

"$BUILD_DIR/tools/demo_api" "$DEMO_PORT" "$DEMO_PRINTER_PORT" &
demo_pid=$!
trap 'kill $demo_pid 2>/dev/null || true' EXIT
sleep 0.5

app=("$BUILD_DIR/host/quarnet_mobile")
if [ -n "${ZELVORA_APP_PRELOAD:-}" ]; then
  app=(env LD_PRELOAD="$ZELVORA_APP_PRELOAD" "${app[@]}")
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Aucun écran graphique : l'application démarre sur un écran virtuel (Xvfb)."
  xvfb-run -a "${app[@]}"
else
  "${app[@]}"
fi
