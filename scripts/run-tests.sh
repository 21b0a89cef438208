#!/usr/bin/env bash
# Runs every test of a build; tests that draw get a virtual X display when none is present.
set -euo pipefail
build=$1
jobs=${2:-$(nproc)}
cmd=(ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300)
if [[ -z "${DISPLAY:-}" ]] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a "${cmd[@]}"
fi
exec "${cmd[@]}"
