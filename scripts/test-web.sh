#!/usr/bin/env bash
# Builds the web site and runs the browser tests in headless Chromium against
# it, comparing with the native headless player (build/murkvale, built when
# missing). puppeteer-core comes from npm at the version of the lock file and
# never downloads a browser: Debian's chromium is used.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/web.sh build
if [ -z "${MURKVALE_BIN:-}" ]; then
  if [ ! -x build/murkvale ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j"$(nproc)" --target murkvale
  fi
  export MURKVALE_BIN="$PWD/build/murkvale"
fi
export PUPPETEER_SKIP_DOWNLOAD=1
(cd web/test && npm ci --no-audit --no-fund --loglevel=error)
# One group at a time: each starts its own browser, and the machine may
# have only two cores.
status=0
for t in web/test/*.test.mjs; do
  echo "== $t"
  node --test "$t" || status=1
done
[ "$status" -eq 0 ] && echo "browser tests passed"
exit "$status"
