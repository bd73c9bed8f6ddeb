#!/usr/bin/env bash
# Starts the most complete program of the installed product.  Without a
# display it runs under a virtual X server.
set -euo pipefail
prefix=$1
# A private installation keeps its machine settings hive under its own prefix.
if [ -z "${FLEETDESK_ETC:-}" ] && [ -d "$prefix/etc/fleetdesk" ]; then
  export FLEETDESK_ETC="$prefix/etc/fleetdesk"
fi
for prog in tleframe tleditor rvlogtool; do
  if [ -x "$prefix/bin/$prog" ]; then
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
      exec xvfb-run -a "$prefix/bin/$prog"
    fi
    exec "$prefix/bin/$prog"
  fi
done
echo "no program has been built yet" >&2
exit 1
