#!/bin/sh
# Runs one compile and keeps a copy of the dependency file it wrote (-MF), which Ninja deletes once it has
# read it: the layers' check reads what the real compile opened, with the target's own definitions, and
# nothing is preprocessed a second time for it.
"$@" || exit $?
previous=
for argument in "$@"; do
  if [ "$previous" = "-MF" ]; then
    [ -f "$argument" ] && cp -f "$argument" "$argument.kept"
    exit 0
  fi
  previous=$argument
done
