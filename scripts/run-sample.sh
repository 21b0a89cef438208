#!/usr/bin/env bash
# Runs the run-time on a game folder; under a virtual X display when none is
# present. Arguments after the folder go to the program (--frames, --frame-file).
set -euo pipefail
exe=$(realpath "$1")
folder=$2
shift 2
cd "$folder"
if [[ -z "${DISPLAY:-}" ]] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a "$exe" "$@"
fi
exec "$exe" "$@"
