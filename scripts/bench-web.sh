#!/usr/bin/env bash
# Measures the web page in headless Chromium (no GPU): per frame cost over
# the whole game's replay at 550 x 450 and 1920 x 1080, the first frame with
# a cold cache, the site's gzipped size and its memory. A benchmark, not a
# test: it reports figures and fails only when it cannot run.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${1:-}" = --no-build ] || bash scripts/web.sh build
export PUPPETEER_SKIP_DOWNLOAD=1
(cd web/test && npm ci --no-audit --no-fund --loglevel=error)
node web/test/bench.mjs
