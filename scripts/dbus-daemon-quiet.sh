#!/usr/bin/env bash
# The session bus as dbus-run-session starts it, without its notice that it could not raise the open-files
# limit (a root shell without the right to): the bus works the same, and the notice is no news for the user.
# The filter keeps none of the bus's other descriptors open: dbus-run-session reads the address to its end.
exec dbus-daemon "$@" 2> >(
  for fd in /proc/self/fd/*; do
    n=${fd##*/}
    if [ "$n" -gt 2 ]; then eval "exec $n>&-"; fi
  done 2>/dev/null
  exec grep -v --line-buffered "Failed to set fd limit" >&2
)
