#!/usr/bin/env bash
# Installs what building and running glyphscan needs, builds glyphscan alone, then recognises the
# text of the bundled sample picture and prints the document that glyphscan writes.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --glyphscan >&2
build/glyphscan/glyphscan samples/screenshot.png
echo
