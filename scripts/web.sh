#!/usr/bin/env bash
# Builds the web page (the wasm preset) and serves its folder at
# http://127.0.0.1:8080/ (another port with PORT=...) until Ctrl+C. The
# folder, build/wasm/site, is all a static web host needs.
set -euo pipefail
cd "$(dirname "$0")/.."
port=${PORT:-8080}
cmake --preset wasm >/dev/null
cmake --build --preset wasm --target diedre-site
echo "Diedre: http://127.0.0.1:$port/ (Ctrl+C ends it)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/wasm/site
