#!/usr/bin/env bash
# Succeeds when a Secret Service (GNOME Keyring, KWallet…) already runs on the session bus.
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || exit 1
dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"
