#!/usr/bin/env bash
# Installs what the browser tests drive Debian's chromium with (puppeteer-core, from the npm registry,
# at the versions tests/web/package-lock.json pins) into the folder given, once per change of the lock.
# No browser is downloaded: puppeteer-core has none, and the tests name /usr/bin/chromium.
set -euo pipefail
dest=${1:?usage: web-test-deps.sh FOLDER}
here=$(cd "$(dirname "$0")/.." && pwd)
command -v npm >/dev/null || { echo "web-test-deps: npm is missing: run scripts/install-deps.sh" >&2; exit 1; }
mkdir -p "$dest"
if [ -d "$dest/node_modules/puppeteer-core" ] && cmp -s "$here/tests/web/package-lock.json" "$dest/package-lock.json"; then
  exit 0
fi
echo "web-test-deps: installing puppeteer-core into $dest" >&2
cp "$here/tests/web/package.json" "$here/tests/web/package-lock.json" "$dest/"
(cd "$dest" && npm ci --no-audit --no-fund --loglevel=error >&2)
