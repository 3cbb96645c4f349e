#!/bin/sh
# Runs the keychain test against a real Secret Service: a private D-Bus session with gnome-keyring,
# in a temporary home; then once more with no session bus at all.
set -eu
exe="$1"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/run"
chmod 700 "$home/run"
export HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"
dbus-run-session -- sh -c '
  printf "keyring-test-password" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$0" roundTripThroughTheSecretService sessionSurvivesANewStore' "$exe"
DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-bus" "$exe" missingServiceIsAFailure
