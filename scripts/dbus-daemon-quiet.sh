#!/usr/bin/env bash
# The session bus as dbus-run-session starts it, without its notice that it could not raise the open-files
# limit (a root shell without the right to): the bus works the same, and the notice is no news for the user.
exec dbus-daemon "$@" 2> >(grep -v --line-buffered "Failed to set fd limit" >&2)
