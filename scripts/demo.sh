#!/usr/bin/env bash
# Sets up and builds, then recognises the text of the bundled sample picture and prints the
# document that glyphscan writes.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh >&2
build/glyphscan/glyphscan samples/screenshot.png
echo
