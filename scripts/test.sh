#!/usr/bin/env bash
# Sets up, builds and runs every test. Each test that needs a service (a private session bus,
# Xvfb, a portal) starts and stops its own, so nothing has to be running beforehand.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 300
