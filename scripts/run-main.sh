#!/usr/bin/env bash
# Starts the most complete program of the installed product.  Without a
# display it runs under a virtual X server.
set -euo pipefail
prefix=$1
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
